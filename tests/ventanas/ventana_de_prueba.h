// A main window built by the program's own start-up wiring, with its trace
// collected in memory.
#pragma once

#include "prueba1.h"
#include "traduccion_qt.h"
#include "ventana1.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <array>
#include <memory>

struct VentanaDePrueba {
    // The font is chosen before the window exists, as the program does: Qt 6
    // hands a new application font to windows that already exist only from
    // the event loop.
    struct FuenteElegida {
        FuenteElegida() { elegir_fuente(); }
    } fuente;
    QDialog trust;
    Ui_trust ui;
    QStringList traza;

    VentanaDePrueba() {
        kovlix::traducir_textos_de_qt();
        ui.traza = [this](std::string_view linea) {
            traza << QString::fromUtf8(linea.data(), static_cast<int>(linea.size()));
        };
        montar_ventana_principal(trust, ui);
    }

    // The six fields in input order: energy, material, hours, minutes,
    // weight, pieces.
    std::array<QLineEdit *, 6> campos() const {
        return {ui.txtbox_costokw, ui.txtbox_costo_insumo, ui.txtbox_horas,
                ui.txtbox_minutos, ui.txtbox_peso,         ui.txtbox_cantidad_piezas};
    }

    void escribir(const QStringList &textos) {
        for (int i = 0; i < 6; ++i) campos()[i]->setText(textos[i]);
    }
};

// Why the fixed text of `w` (a label or a button) would not show whole in the
// font it resolves, or "" when it fits: the layout is drawn for Liberation
// Sans.
inline QString texto_cortado(const QWidget *w) {
    const QString nombre = w->objectName();
    const QString familia = QFontInfo(w->font()).family();
    if (familia != QLatin1String("Liberation Sans"))
        return QStringLiteral("%1 is drawn in %2").arg(nombre, familia);
    QString texto;
    if (auto *l = qobject_cast<const QLabel *>(w)) texto = l->text();
    if (auto *b = qobject_cast<const QPushButton *>(w)) texto = b->text();
    if (texto.isEmpty()) return QStringLiteral("%1 has no text").arg(nombre);
    const QFontMetrics medidas = w->fontMetrics();
    const int ancho =
        qMax(medidas.horizontalAdvance(texto), medidas.boundingRect(texto).right() + 1);
    if (ancho > w->contentsRect().width())
        return QStringLiteral("%1: %2 px of text in %3 px").arg(nombre).arg(ancho).arg(w->width());
    if (w->sizeHint().width() > w->width())
        return QStringLiteral("%1 needs %2 px, has %3")
            .arg(nombre)
            .arg(w->sizeHint().width())
            .arg(w->width());
    if (medidas.height() > w->height())
        return QStringLiteral("%1: text %2 px high in %3 px")
            .arg(nombre)
            .arg(medidas.height())
            .arg(w->height());
    return QString();
}
