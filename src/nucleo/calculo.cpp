/*
 * Turns the six field texts into the cost and the suggested price by reading them once into
 * Lecturas and passing those readings through seven stages that share one Valores. The stage order
 * matters, because the time charge, the surcharge and the total build on what earlier stages left
 * there. A failed stage makes the run invalid without stopping the later ones, which work on
 * whatever was stored.
 */
#include "calculo.h"

#include <optional>

namespace kovlix {

namespace {

constexpr double porcentaje = 300;
constexpr double gramos_por_kg = 1000;
constexpr int minutos_por_hora = 60;
constexpr double VARIABLE = 0.4; // charge per minute of print time
constexpr double recargo_mas_de_cien = 1;

// The working values of one run. An empty optional is a value that no step
// has produced; a step that needs one fails.
struct Valores {
    double costepieza = 0;
    double ganancia = 0;
    double recargocantpieza = 0;
    std::optional<mpz_class> tiempoenmin;
    std::optional<double> valoragregadoporminuto;
    std::optional<double> totalfinal;
    std::optional<double> kwh, costokg, peso, cantpiezas;
};

// A print time the calculation can go on with: not zero and within the
// range of a double.
bool tiempo_aceptable(const mpz_class &minutos) {
    // A negative total passes: 1 hour and -90 minutes give -30.
    return sgn(minutos) != 0 && entero_a_double(minutos).has_value();
}

// Each stage returns false when one of its steps fails; the steps before the
// failing one keep what they produced.

bool etapa_cantidad(const Lecturas &l, Valores &v, Resultado &r) {
    // The trace needs only a decimal: "2.5" is traced here and fails later, in etapa_recargo,
    // which needs an integer.
    v.cantpiezas = l.cantidad_piezas;
    if (!v.cantpiezas) return false;
    r.traza.push_back(formato_numero(*v.cantpiezas));
    return true;
}

bool etapa_energia(const Lecturas &l, Valores &v) {
    v.kwh = l.costokw;
    return v.kwh.has_value();
}

bool etapa_costo_y_tiempo(const Lecturas &l, Valores &v) {
    if (!l.costo_insumo) return false;
    v.costokg = *l.costo_insumo / gramos_por_kg;
    v.peso = l.peso;
    if (!v.peso) return false;
    if (!v.kwh || !l.horas) return false;
    v.costepieza = *v.kwh * *l.horas + *v.costokg * *v.peso;
    // Taking the cost off again leaves a gain of twice the cost: a cost of 2 gives 6 - 2 = 4.
    v.ganancia = v.costepieza * porcentaje / 100 - v.costepieza;
    // Hours of "1.5" pass as a decimal but stop here: cost and gain stay set, while the empty time
    // makes the charge and the total fail too.
    if (!l.horas_enteras || !l.minutos) return false;
    // Stored before the check, so a time of zero fails this stage yet still yields a charge of 0.
    v.tiempoenmin = *l.tiempo_en_minutos;
    return tiempo_aceptable(*v.tiempoenmin);
}

bool etapa_cargo_por_tiempo(Valores &v) {
    if (!v.tiempoenmin) return false;
    auto minutos = entero_a_double(*v.tiempoenmin);
    if (!minutos) return false;
    v.valoragregadoporminuto = *minutos * VARIABLE;
    return true;
}

bool etapa_recargo(const Lecturas &l, Valores &v, Resultado &r) {
    if (!l.piezas) return false;
    const mpz_class &piezas = *l.piezas;
    if (piezas < 1) {
        r.traza.emplace_back("hola");
        return false;
    }
    // Up to 100 pieces the surcharge is a share of the cost, from 200% for one piece down to 2%
    // for 100. The bounds also let the value fit the int cast.
    if (piezas > 100)
        v.recargocantpieza = recargo_mas_de_cien;
    else
        v.recargocantpieza = v.costepieza * switcher(static_cast<int>(piezas.get_si())) / 100;
    return true;
}

bool etapa_total(Valores &v) {
    if (!v.valoragregadoporminuto) return false;
    // Cost 2, one piece and 300 minutes give 2 + 4 + 4 + 120 = 130.
    v.totalfinal = v.costepieza + v.recargocantpieza + v.ganancia + *v.valoragregadoporminuto;
    return true;
}

bool etapa_resultados(Valores &v, Resultado &r) {
    r.costo_pieza = texto_importe(v.costepieza);
    if (!v.totalfinal) return false;
    r.costo_sugerido = texto_importe(*v.totalfinal);
    r.resultados_calculados = true;
    return true;
}

} // namespace

Lecturas leer_campos(const Entradas &e) {
    Lecturas l;
    // Normalising turns a comma into a period, so "2,5" reads as 2.5; hours, minutes and pieces
    // are read as typed.
    l.costokw = leer_decimal(normalizar(e.costokw));
    l.costo_insumo = leer_decimal(normalizar(e.costo_insumo));
    l.peso = leer_decimal(normalizar(e.peso));
    l.horas = leer_decimal(e.horas);
    l.horas_enteras = leer_entero(e.horas);
    l.minutos = leer_entero(e.minutos);
    if (l.horas_enteras && l.minutos)
        l.tiempo_en_minutos = *l.horas_enteras * minutos_por_hora + *l.minutos;
    l.cantidad_piezas = leer_decimal(e.cantidad_piezas);
    l.piezas = leer_entero(e.cantidad_piezas);
    return l;
}

Resultado calcular_precio(const Entradas &entradas) {
    Resultado r;
    Valores v;
    const Lecturas l = leer_campos(entradas);
    // Every stage runs, whatever the earlier ones gave.
    bool error = false;
    error |= !etapa_cantidad(l, v, r);
    error |= !etapa_energia(l, v);
    error |= !etapa_costo_y_tiempo(l, v);
    error |= !etapa_cargo_por_tiempo(v);
    error |= !etapa_recargo(l, v, r);
    error |= !etapa_total(v);
    error |= !etapa_resultados(v, r);
    r.valido = !error;
    if (error) r.invalidos = campos_invalidos(l);
    return r;
}

// These conditions mirror the failures of the stages, so a change to either must be made in both.
CamposInvalidos campos_invalidos(const Lecturas &l) {
    CamposInvalidos c;
    c.costokw = !l.costokw;
    c.costo_insumo = !l.costo_insumo;
    c.peso = !l.peso;
    c.horas = !l.horas_enteras || !l.horas;
    c.minutos = !l.minutos;
    c.tiempo_total = l.tiempo_en_minutos && !tiempo_aceptable(*l.tiempo_en_minutos);
    c.horas |= c.tiempo_total;
    c.minutos |= c.tiempo_total;
    c.cantidad_piezas = !l.piezas || *l.piezas < 1 || !l.cantidad_piezas;
    return c;
}

} // namespace kovlix
