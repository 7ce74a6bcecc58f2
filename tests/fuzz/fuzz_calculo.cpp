// The whole calculation on six arbitrary field texts: a valid result or the
// error, with the stages' trace lines, and marks on the wrong fields exactly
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
    const kovlix::CamposInvalidos marcas = kovlix::campos_invalidos(kovlix::leer_campos(entradas));
    EXIGIR(r.valido == !marcas.alguno());
    // The result carries the same marks, drawn from the readings it used.
    const kovlix::CamposInvalidos &propias = r.invalidos;
    EXIGIR(propias.costokw == marcas.costokw && propias.costo_insumo == marcas.costo_insumo &&
           propias.horas == marcas.horas && propias.minutos == marcas.minutos &&
           propias.peso == marcas.peso && propias.cantidad_piezas == marcas.cantidad_piezas &&
           propias.tiempo_total == marcas.tiempo_total);
    // Both time fields are marked together when their total is what fails.
    EXIGIR(!marcas.tiempo_total || (marcas.horas && marcas.minutos));
    // The stages' own lines: the number of pieces when it read as a decimal,
    // then "hola" for fewer than one piece.
    EXIGIR(r.traza.size() <= 2);
    for (const std::string &linea : r.traza) EXIGIR(linea != "no hago nada");
    EXIGIR(r.traza.empty() || r.traza.back() != "hola" || !r.valido);
    if (r.valido) {
        EXIGIR(r.traza.size() == 1 && r.resultados_calculados);
        for (const std::string &s : {r.costo_pieza, r.costo_sugerido})
            EXIGIR(kovlix::leer_decimal(kovlix::Texto(s.begin(), s.end())).has_value());
    }
    return 0;
}
