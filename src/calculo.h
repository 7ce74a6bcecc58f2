// The price calculation: six field texts in, the two amount texts, the
// validity of the run and its trace lines out.
#pragma once

#include "numeros.h"

#include <string>
#include <vector>

namespace kovlix {

struct Entradas {
    Texto costokw;         // energy price per kWh
    Texto costo_insumo;    // material price per kg
    Texto horas;           // print time, whole hours
    Texto minutos;         // print time, minutes
    Texto peso;            // weight of the piece in grams
    Texto cantidad_piezas; // number of pieces produced
};

struct Resultado {
    bool valido = false;
    // Amount texts of the cost and of the suggested price; meaningful only
    // for a valid run (an invalid one shows "0" in both).
    std::string costo_pieza;
    std::string costo_sugerido;
    // Trace lines in the order written, ending in "salio bien" or "dio error".
    std::vector<std::string> traza;
};

Resultado calcular_precio(const Entradas &entradas);

// The trace line that marks a run whose results were both computed.
void funcion_inutil(std::vector<std::string> &traza);

// Surcharge percentage of the cost for 1 to 100 pieces.
constexpr int switcher(int piezas) { return 202 - 2 * piezas; }

} // namespace kovlix
