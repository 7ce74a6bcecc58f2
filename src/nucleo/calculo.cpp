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

// Each stage returns false when one of its steps fails; the steps before the
// failing one keep what they produced.

bool etapa_cantidad(const Entradas &e, Valores &v, Resultado &r) {
    v.cantpiezas = leer_decimal(e.cantidad_piezas);
    if (!v.cantpiezas) return false;
    r.traza.push_back(formato_numero(*v.cantpiezas));
    return true;
}

bool etapa_energia(const Entradas &e, Valores &v) {
    v.kwh = leer_decimal(normalizar(e.costokw));
    return v.kwh.has_value();
}

bool etapa_costo_y_tiempo(const Entradas &e, Valores &v) {
    auto precio_kg = leer_decimal(normalizar(e.costo_insumo));
    if (!precio_kg) return false;
    v.costokg = *precio_kg / gramos_por_kg;
    v.peso = leer_decimal(normalizar(e.peso));
    if (!v.peso) return false;
    auto horas = leer_decimal(e.horas);
    if (!v.kwh || !horas) return false;
    v.costepieza = *v.kwh * *horas + *v.costokg * *v.peso;
    v.ganancia = v.costepieza * porcentaje / 100 - v.costepieza;
    auto horas_enteras = leer_entero(e.horas);
    if (!horas_enteras) return false;
    auto minutos = leer_entero(e.minutos);
    if (!minutos) return false;
    v.tiempoenmin = *horas_enteras * minutos_por_hora + *minutos;
    return sgn(*v.tiempoenmin) != 0 && entero_a_double(*v.tiempoenmin).has_value();
}

bool etapa_cargo_por_tiempo(Valores &v) {
    if (!v.tiempoenmin) return false;
    auto minutos = entero_a_double(*v.tiempoenmin);
    if (!minutos) return false;
    v.valoragregadoporminuto = *minutos * VARIABLE;
    return true;
}

bool etapa_recargo(const Entradas &e, Valores &v, Resultado &r) {
    auto piezas = leer_entero(e.cantidad_piezas);
    if (!piezas) return false;
    if (*piezas < 1) {
        r.traza.emplace_back("hola");
        return false;
    }
    if (*piezas > 100)
        v.recargocantpieza = recargo_mas_de_cien;
    else
        v.recargocantpieza = v.costepieza * switcher(static_cast<int>(piezas->get_si())) / 100;
    return true;
}

bool etapa_total(Valores &v) {
    if (!v.valoragregadoporminuto) return false;
    v.totalfinal = v.costepieza + v.recargocantpieza + v.ganancia + *v.valoragregadoporminuto;
    return true;
}

bool etapa_resultados(Valores &v, Resultado &r) {
    r.costo_pieza = texto_importe(v.costepieza);
    if (!v.totalfinal) return false;
    r.costo_sugerido = texto_importe(*v.totalfinal);
    funcion_inutil(r.traza);
    return true;
}

} // namespace

void funcion_inutil(std::vector<std::string> &traza) { traza.emplace_back("no hago nada"); }

Resultado calcular_precio(const Entradas &entradas) {
    Resultado r;
    Valores v;
    // Every stage runs, whatever the earlier ones gave.
    bool error = false;
    error |= !etapa_cantidad(entradas, v, r);
    error |= !etapa_energia(entradas, v);
    error |= !etapa_costo_y_tiempo(entradas, v);
    error |= !etapa_cargo_por_tiempo(v);
    error |= !etapa_recargo(entradas, v, r);
    error |= !etapa_total(v);
    error |= !etapa_resultados(v, r);
    r.valido = !error;
    r.traza.emplace_back(error ? "dio error" : "salio bien");
    return r;
}

CamposInvalidos campos_invalidos(const Entradas &e) {
    CamposInvalidos c;
    c.costokw = !leer_decimal(normalizar(e.costokw));
    c.costo_insumo = !leer_decimal(normalizar(e.costo_insumo));
    c.peso = !leer_decimal(normalizar(e.peso));
    auto horas = leer_entero(e.horas);
    auto minutos = leer_entero(e.minutos);
    c.horas = !horas || !leer_decimal(e.horas);
    c.minutos = !minutos;
    if (horas && minutos) {
        mpz_class total = *horas * minutos_por_hora + *minutos;
        c.tiempo_total = sgn(total) == 0 || !entero_a_double(total);
    }
    c.horas |= c.tiempo_total;
    c.minutos |= c.tiempo_total;
    auto piezas = leer_entero(e.cantidad_piezas);
    c.cantidad_piezas = !piezas || *piezas < 1 || !leer_decimal(e.cantidad_piezas);
    return c;
}

} // namespace kovlix
