// The whole calculation on six arbitrary field texts: a valid result or the
// error, with a trace that says which, and marks on the wrong fields exactly
// when the run is invalid.
#include "apoyo_fuzz.h"
#include "calculo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano) {
    // Fields are separated by 0xFF bytes.
    kovlix::Texto campos[6];
    std::size_t inicio = 0;
    int campo = 0;
    for (std::size_t i = 0; i <= tamano && campo < 6; ++i) {
        if (i == tamano || datos[i] == 0xFF) {
            campos[campo++] = texto_de_bytes(datos + inicio, i - inicio);
            inicio = i + 1;
        }
    }
    const kovlix::Entradas entradas{campos[0], campos[1], campos[2],
                                    campos[3], campos[4], campos[5]};
    kovlix::Resultado r = kovlix::calcular_precio(entradas);
    const kovlix::CamposInvalidos marcas = kovlix::campos_invalidos(entradas);
    EXIGIR(r.valido == !marcas.alguno());
    // The result carries the same marks, drawn from the readings it used.
    const kovlix::CamposInvalidos &propias = r.invalidos;
    EXIGIR(propias.costokw == marcas.costokw && propias.costo_insumo == marcas.costo_insumo &&
           propias.horas == marcas.horas && propias.minutos == marcas.minutos &&
           propias.peso == marcas.peso && propias.cantidad_piezas == marcas.cantidad_piezas &&
           propias.tiempo_total == marcas.tiempo_total);
    // Both time fields are marked together when their total is what fails.
    EXIGIR(!marcas.tiempo_total || (marcas.horas && marcas.minutos));
    // The window writes "no hago nada" itself, where the core recorded it.
    if (r.linea_de_funcion_inutil)
        EXIGIR(*r.linea_de_funcion_inutil + 1 < r.traza.size() &&
               r.traza[*r.linea_de_funcion_inutil] == "no hago nada");
    for (std::size_t i = 0; i < r.traza.size(); ++i)
        EXIGIR((r.traza[i] == "no hago nada") == (r.linea_de_funcion_inutil == i));
    EXIGIR(!r.traza.empty());
    EXIGIR(r.traza.back() == (r.valido ? "salio bien" : "dio error"));
    if (r.valido) {
        EXIGIR(r.traza.size() == 3 && r.traza[1] == "no hago nada");
        for (const std::string &s : {r.costo_pieza, r.costo_sugerido})
            EXIGIR(kovlix::leer_decimal(kovlix::Texto(s.begin(), s.end())).has_value());
    }
    return 0;
}
