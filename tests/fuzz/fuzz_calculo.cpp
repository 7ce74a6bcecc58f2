// The whole calculation on six arbitrary field texts: a valid result or the
// error, with a trace that says which.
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
    kovlix::Resultado r =
        kovlix::calcular_precio({campos[0], campos[1], campos[2], campos[3], campos[4], campos[5]});
    EXIGIR(!r.traza.empty());
    EXIGIR(r.traza.back() == (r.valido ? "salio bien" : "dio error"));
    if (r.valido) {
        EXIGIR(r.traza.size() == 3 && r.traza[1] == "no hago nada");
        for (const std::string &s : {r.costo_pieza, r.costo_sugerido})
            EXIGIR(kovlix::leer_decimal(kovlix::Texto(s.begin(), s.end())).has_value());
    }
    return 0;
}
