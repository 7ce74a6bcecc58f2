#include "numeros.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace kovlix {

namespace {

constexpr std::array<char32_t, 66> ceros_nd = {
#include "digitos_unicode.inc"
};

bool es_letra_ascii(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

char32_t minuscula_ascii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c; }

// Case-insensitive comparison of [p, fin) with a lower-case ASCII word.
bool es_palabra(const char32_t *p, const char32_t *fin, std::string_view palabra) {
    if (static_cast<std::size_t>(fin - p) != palabra.size()) return false;
    for (char letra : palabra)
        if (minuscula_ascii(*p++) != static_cast<char32_t>(letra)) return false;
    return true;
}

// Bounds [p, fin) to the text without its leading and trailing white space.
void recortar(const char32_t *&p, const char32_t *&fin) {
    while (p != fin && es_espacio(*p)) ++p;
    while (fin != p && es_espacio(fin[-1])) --fin;
}

// Exponents past this are out of the range of doubles whatever the digits;
// clamping keeps the arithmetic on them far from overflow.
constexpr std::int64_t limite_exponente = 1'000'000'000;

} // namespace

bool es_espacio(char32_t c) {
    // The White_Space list, as the Unicode data gives it.
    // clang-format off
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
    // clang-format on
}

int valor_digito(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c < 0x660) return -1;
    auto siguiente = std::upper_bound(ceros_nd.begin(), ceros_nd.end(), c);
    char32_t cero = *std::prev(siguiente);
    return c - cero < 10 ? static_cast<int>(c - cero) : -1;
}

Texto normalizar(const Texto &texto) {
    Texto resultado(texto);
    for (char32_t &c : resultado) {
        bool se_queda =
            es_letra_ascii(c) || (c >= U'0' && c <= U'9') || c == U' ' || c == U'\n' || c == U'.';
        if (!se_queda) c = U'.';
    }
    return resultado;
}

std::optional<double> leer_decimal(const Texto &texto) {
    const char32_t *p = texto.data();
    const char32_t *fin = p + texto.size();
    recortar(p, fin);
    bool negativo = false;
    if (p != fin && (*p == U'+' || *p == U'-')) negativo = *p++ == U'-';
    if (p == fin) return std::nullopt;

    if (es_letra_ascii(*p)) {
        if (es_palabra(p, fin, "inf") || es_palabra(p, fin, "infinity"))
            return negativo ? -HUGE_VAL : HUGE_VAL;
        if (es_palabra(p, fin, "nan")) return std::copysign(std::nan(""), negativo ? -1.0 : 1.0);
        return std::nullopt;
    }

    // Significant digits, without leading zeros, and the power of ten that
    // scales them: value = digitos x 10^exponente.
    std::string digitos;
    std::int64_t exponente = 0;
    bool hay_digito = false, hay_punto = false;
    for (; p != fin; ++p) {
        if (*p == U'.') {
            if (hay_punto) return std::nullopt;
            hay_punto = true;
            continue;
        }
        int d = valor_digito(*p);
        if (d < 0) break;
        hay_digito = true;
        if (hay_punto) --exponente;
        if (d != 0 || !digitos.empty()) digitos.push_back(static_cast<char>('0' + d));
    }
    if (!hay_digito) return std::nullopt;

    if (p != fin) {
        if (*p != U'e' && *p != U'E') return std::nullopt;
        ++p;
        bool exponente_negativo = false;
        if (p != fin && (*p == U'+' || *p == U'-')) exponente_negativo = *p++ == U'-';
        if (p == fin) return std::nullopt;
        std::int64_t escrito = 0;
        for (; p != fin; ++p) {
            int d = valor_digito(*p);
            if (d < 0) return std::nullopt;
            escrito = std::min(escrito * 10 + d, limite_exponente);
        }
        exponente += exponente_negativo ? -escrito : escrito;
    }

    double signo = negativo ? -1.0 : 1.0;
    while (!digitos.empty() && digitos.back() == '0') {
        digitos.pop_back();
        ++exponente;
    }
    if (digitos.empty()) return signo * 0.0;

    // The value lies in [10^(orden-1), 10^orden).
    std::int64_t orden = static_cast<std::int64_t>(digitos.size()) + exponente;
    if (orden > 400) return signo * HUGE_VAL;
    if (orden < -400) return signo * 0.0;

    digitos.push_back('e');
    char buffer[24];
    auto escrito = std::to_chars(buffer, buffer + sizeof buffer, exponente);
    digitos.append(buffer, escrito.ptr);
    double valor = 0;
    auto leido = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    if (leido.ec == std::errc::result_out_of_range) valor = orden > 0 ? HUGE_VAL : 0.0;
    return signo * valor;
}

std::optional<mpz_class> leer_entero(const Texto &texto) {
    const char32_t *p = texto.data();
    const char32_t *fin = p + texto.size();
    recortar(p, fin);
    bool negativo = false;
    if (p != fin && (*p == U'+' || *p == U'-')) negativo = *p++ == U'-';
    if (p == fin) return std::nullopt;

    std::string digitos;
    digitos.reserve(static_cast<std::size_t>(fin - p) + 1);
    if (negativo) digitos.push_back('-');
    for (; p != fin; ++p) {
        int d = valor_digito(*p);
        if (d < 0) return std::nullopt;
        digitos.push_back(static_cast<char>('0' + d));
    }
    return mpz_class(digitos, 10);
}

std::optional<double> entero_a_double(const mpz_class &n) {
    // Past 1024 bits n is beyond the largest double whatever its digits;
    // the bound also spares writing out the digits of a huge number.
    if (mpz_sizeinbase(n.get_mpz_t(), 2) > 1024) return std::nullopt;
    std::string digitos = n.get_str(10);
    double valor = 0;
    auto leido = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    if (leido.ec != std::errc()) return std::nullopt; // rounds beyond the largest double
    return valor;
}

std::string formato_numero(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    std::string texto = std::signbit(x) ? "-" : "";
    x = std::fabs(x);
    if (x == 0) return texto + "0.0";

    // Shortest round-trip digits as d.ddde±XX.
    char buffer[32];
    auto escrito = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const char *e = std::find(buffer, escrito.ptr, 'e');
    std::string digitos(1, buffer[0]);
    if (buffer + 1 != e) digitos.append(buffer + 2, static_cast<std::size_t>(e - (buffer + 2)));
    const char *inicio_exponente = e + 1;
    if (*inicio_exponente == '+') ++inicio_exponente;
    int p = 0;
    std::from_chars(inicio_exponente, escrito.ptr, p);

    int n = static_cast<int>(digitos.size());
    if (p >= -4 && p < 16) {
        if (p < 0) {
            texto += "0.";
            texto.append(static_cast<std::size_t>(-p - 1), '0');
            texto += digitos;
        } else if (n <= p + 1) {
            texto += digitos;
            texto.append(static_cast<std::size_t>(p + 1 - n), '0');
            texto += ".0";
        } else {
            texto.append(digitos, 0, static_cast<std::size_t>(p + 1));
            texto += '.';
            texto.append(digitos, static_cast<std::size_t>(p + 1));
        }
        return texto;
    }
    texto += digitos[0];
    if (n > 1) {
        texto += '.';
        texto.append(digitos, 1);
    }
    texto += p < 0 ? "e-" : "e+";
    int magnitud = std::abs(p);
    if (magnitud < 10) texto += '0';
    texto += std::to_string(magnitud);
    return texto;
}

double redondear_centesimos(double x) {
    if (!std::isfinite(x)) return x;
    // The fixed form rounds the exact binary value, ties to even; reading
    // it back gives the double nearest to that hundredth. The largest
    // double has 309 integer digits.
    char buffer[std::numeric_limits<double>::max_exponent10 + 8];
    auto escrito = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 2);
    double redondeado = 0;
    std::from_chars(buffer, escrito.ptr, redondeado);
    // A negative amount that rounds to zero stays negative: -0.0.
    return std::copysign(redondeado, x);
}

std::string texto_importe(double x) { return formato_numero(redondear_centesimos(x)); }

} // namespace kovlix
