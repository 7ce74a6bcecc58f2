// Integer reading and its conversion to the nearest double.
#include "apoyo_fuzz.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano) {
    kovlix::Texto texto = texto_de_bytes(datos, tamano);
    std::optional<mpz_class> leido = kovlix::leer_entero(texto);
    if (!leido) return 0;
    // Every integer text is also a decimal text.
    EXIGIR(kovlix::leer_decimal(texto).has_value());

    mpz_class n = *leido * 60 + (tamano % 7) - 3;
    std::optional<double> d = kovlix::entero_a_double(n);
    if (!d) {
        // Only beyond the largest double.
        EXIGIR(mpz_sizeinbase(n.get_mpz_t(), 2) >= 1024);
        return 0;
    }
    EXIGIR(std::isfinite(*d));
    // Nearest: no neighbour of d is closer to n.
    mpq_class exacto(n), valor(*d);
    mpq_class distancia = abs(valor - exacto);
    for (double vecino : {std::nextafter(*d, HUGE_VAL), std::nextafter(*d, -HUGE_VAL)}) {
        if (!std::isfinite(vecino)) continue;
        EXIGIR(abs(mpq_class(vecino) - exacto) >= distancia);
    }
    return 0;
}
