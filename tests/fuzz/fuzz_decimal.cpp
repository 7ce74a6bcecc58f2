// Decimal reading: whatever reads back from its own layout is the same
// double, and plain ASCII numerals agree with std::from_chars.
#include "apoyo_fuzz.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano) {
    kovlix::Texto texto = texto_de_bytes(datos, tamano);
    std::optional<double> leido = kovlix::leer_decimal(texto);
    kovlix::leer_decimal(kovlix::normalizar(texto));
    if (!leido) return 0;
    std::string escrito = kovlix::formato_numero(*leido);
    std::optional<double> otra_vez =
        kovlix::leer_decimal(kovlix::Texto(escrito.begin(), escrito.end()));
    EXIGIR(otra_vez.has_value());
    if (std::isnan(*leido))
        EXIGIR(std::isnan(*otra_vez));
    else
        EXIGIR(std::memcmp(&*leido, &*otra_vez, sizeof(double)) == 0);

    // A short ASCII numeral without sign or spaces: the standard reader's
    // correctly rounded value must be the same.
    bool simple = !texto.empty() && texto.size() < 300;
    for (char32_t c : texto)
        simple = simple && ((c >= U'0' && c <= U'9') || c == U'.' || c == U'e' || c == U'E' ||
                            c == U'-' || c == U'+');
    if (simple && texto[0] != U'+' && texto[0] != U'-') {
        std::string ascii(texto.begin(), texto.end());
        double estandar = 0;
        auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), estandar);
        if (r.ec == std::errc() && r.ptr == ascii.data() + ascii.size())
            EXIGIR(std::memcmp(&*leido, &estandar, sizeof(double)) == 0);
    }
    return 0;
}
