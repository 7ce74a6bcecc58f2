// A main window built by the program's own start-up wiring, with its trace
// collected in memory.
#pragma once

#include "prueba1.h"
#include "ventana1.h"

#include <QDialog>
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
