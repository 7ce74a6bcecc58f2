// The price calculation: six field texts in, the two amount texts, the
// validity of the run and what its stages reached out.
#pragma once

#include "numeros.h"

#include <cstddef>
#include <optional>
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

// The inputs that make a run invalid, each read as the calculation reads it.
// A run is invalid exactly when at least one of them is set.
struct CamposInvalidos {
    bool costokw = false;         // no decimal after normalisation
    bool costo_insumo = false;    // no decimal after normalisation
    bool horas = false;           // no integer (or no decimal), or tiempo_total
    bool minutos = false;         // no integer, or tiempo_total
    bool peso = false;            // no decimal after normalisation
    bool cantidad_piezas = false; // no integer, or fewer than 1
    // Hours and minutes both read, but 60 * hours + minutes is zero or too
    // large for a double; both time fields are set then.
    bool tiempo_total = false;

    bool alguno() const {
        return costokw || costo_insumo || horas || minutos || peso || cantidad_piezas;
    }
};

struct Resultado {
    bool valido = false;
    // Amount texts of the cost and of the suggested price; meaningful only
    // for a valid run (an invalid one shows "0" in both).
    std::string costo_pieza;
    std::string costo_sugerido;
    // The stages' own trace lines, in order: the number of pieces as read,
    // and "hola" for fewer than one piece.
    std::vector<std::string> traza;
    // Whether the results stage computed both amounts; it then runs the
    // holder's funcion_inutil. Also true for some invalid runs.
    bool resultados_calculados = false;
    // The fields that made the run invalid, drawn from the same readings the
    // stages consumed; none for a valid run.
    CamposInvalidos invalidos;
};

Resultado calcular_precio(const Entradas &entradas);

// The six fields read once, each in every way the calculation reads it. The
// stages consume these readings and the marks are drawn from them, so no
// field is read twice the same way.
struct Lecturas {
    std::optional<double> costokw;      // decimal, normalised
    std::optional<double> costo_insumo; // decimal, normalised (price per kg)
    std::optional<double> peso;         // decimal, normalised
    std::optional<double> horas;        // decimal (the energy term)
    std::optional<mpz_class> horas_enteras;
    std::optional<mpz_class> minutos;
    // 60 * hours + minutes, when both read as integers.
    std::optional<mpz_class> tiempo_en_minutos;
    std::optional<double> cantidad_piezas; // decimal (the trace)
    std::optional<mpz_class> piezas;       // integer (the surcharge)
};

Lecturas leer_campos(const Entradas &entradas);

// The marks drawn from one reading of the fields: also those fields that a
// failed stage of the calculation never reached.
CamposInvalidos campos_invalidos(const Lecturas &lecturas);

// Surcharge percentage of the cost for 1 to 100 pieces.
constexpr int switcher(int piezas) { return 202 - 2 * piezas; }

} // namespace kovlix
