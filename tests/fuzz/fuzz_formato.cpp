// Layout and amount text of any double: the layout reads back as the same
// double, and the amount is within half a hundredth of the value.
#include "apoyo_fuzz.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano) {
    if (tamano < sizeof(double)) return 0;
    double x;
    std::memcpy(&x, datos, sizeof x);
    std::string escrito = kovlix::formato_numero(x);
    std::optional<double> leido =
        kovlix::leer_decimal(kovlix::Texto(escrito.begin(), escrito.end()));
    EXIGIR(leido.has_value());
    if (std::isnan(x)) {
        EXIGIR(escrito == "nan");
        return 0;
    }
    EXIGIR(std::memcmp(&x, &*leido, sizeof x) == 0);

    std::string importe = kovlix::texto_importe(x);
    std::optional<double> y = kovlix::leer_decimal(kovlix::Texto(importe.begin(), importe.end()));
    EXIGIR(y.has_value());
    EXIGIR(std::signbit(*y) == std::signbit(x));
    if (!std::isfinite(x)) {
        EXIGIR(*y == x);
        return 0;
    }
    // |y - x| <= 1/200 + half an ulp of y (y is the double nearest the hundredth).
    double arriba = std::nextafter(std::fabs(*y), HUGE_VAL);
    double ulp = std::isfinite(arriba) ? arriba - std::fabs(*y)
                                       : std::fabs(*y) - std::nextafter(std::fabs(*y), 0.0);
    mpq_class cota = mpq_class(1, 200) + mpq_class(ulp) / 2;
    EXIGIR(abs(mpq_class(*y) - mpq_class(x)) <= cota);
    return 0;
}
