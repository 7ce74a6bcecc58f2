#include "marcas.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kovlix {
namespace {

// The theme's own field background with a sixth of red mixed in: 255,214,214
// on white, a dark red on a dark theme, so that the theme's text colour
// still reads on it.
QColor tenido(const QColor &base) {
    auto mezcla = [](int canal, int rojo) { return (canal * 84 + rojo * 16 + 50) / 100; };
    return QColor(mezcla(base.red(), 255), mezcla(base.green(), 0), mezcla(base.blue(), 0));
}

// Relative luminance and contrast ratio of two colours, as WCAG reckons them.
double luminancia(const QColor &color) {
    auto lineal = [](double canal) {
        return canal <= 0.04045 ? canal / 12.92 : std::pow((canal + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineal(color.redF()) + 0.7152 * lineal(color.greenF()) +
           0.0722 * lineal(color.blueF());
}
double contraste(const QColor &uno, const QColor &otro) {
    const double a = luminancia(uno), b = luminancia(otro);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The text colour of a tinted field: the theme's own, or, where the tint
// would make it read worse than it does on the untinted backgrounds, that
// colour taken towards black (or white, on a dark theme) until it reads as
// well on each tint. A disabled field's text is the faintest the theme has,
// and the tint, which darkens a light background and lightens a dark one,
// would otherwise leave the field the user has to correct the hardest of
// all to read.
QColor texto_legible(const QColor &texto, std::initializer_list<QColor> fondos,
                     std::initializer_list<QColor> tintes) {
    double meta = 0;
    for (const QColor &fondo : fondos) meta = std::max(meta, contraste(texto, fondo));
    auto peor = [&](const QColor &color) {
        double minimo = 21;
        for (const QColor &tinte : tintes) minimo = std::min(minimo, contraste(color, tinte));
        return minimo;
    };
    const int extremo = luminancia(texto) < luminancia(*tintes.begin()) ? 0 : 255;
    QColor resultado = texto;
    for (int paso = 1; paso <= 32 && peor(resultado) < meta; ++paso) {
        auto hacia = [&](int canal) { return (canal * (32 - paso) + extremo * paso + 16) / 32; };
        resultado = QColor(hacia(texto.red()), hacia(texto.green()), hacia(texto.blue()));
    }
    return resultado;
}

} // namespace

void marcar(QLineEdit *campo, const QString &motivo) {
    // From the palette the field has unmarked: marking it again does not
    // tint it twice.
    campo->setPalette(QPalette());
    const QPalette original = campo->palette();
    QPalette paleta = original;
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = original.color(grupo, QPalette::Base);
        paleta.setColor(grupo, QPalette::Base, tenido(base));
        paleta.setColor(
            grupo, QPalette::Text,
            texto_legible(original.color(grupo, QPalette::Text), {base}, {tenido(base)}));
    }
    // A locked window's fields are disabled, and some styles (Adwaita) draw
    // a disabled field's background in the window colour, not the field's.
    const QColor ventana = original.color(QPalette::Disabled, QPalette::Window);
    const QColor base = original.color(QPalette::Disabled, QPalette::Base);
    paleta.setColor(QPalette::Disabled, QPalette::Window, tenido(ventana));
    // Its text as legible on either tint as on either untinted colour.
    paleta.setColor(QPalette::Disabled, QPalette::Text,
                    texto_legible(original.color(QPalette::Disabled, QPalette::Text),
                                  {base, ventana}, {tenido(base), tenido(ventana)}));
    campo->setPalette(paleta);
    if (campo->actions().isEmpty())
        campo->addAction(campo->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                         QLineEdit::TrailingPosition);
    // The sign is a button of the field's own; a screen reader names it by
    // the action's text.
    campo->actions().first()->setText(motivo);
    campo->actions().first()->setToolTip(motivo);
    campo->setToolTip(motivo);
    campo->setAccessibleDescription(motivo);
}

void desmarcar(QLineEdit *campo) {
    campo->setPalette(QPalette()); // the window's palette again
    for (QAction *senal : campo->actions()) {
        campo->removeAction(senal);
        delete senal;
    }
    campo->setToolTip(QString());
    campo->setAccessibleDescription(QString());
}

} // namespace kovlix
