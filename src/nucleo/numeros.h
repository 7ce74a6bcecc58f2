// Reading and writing of the numbers that the price calculation works with.
//
// Pure C++, no toolkit and no locale: texts are sequences of Unicode code
// points, decimals are read and written with std::from_chars/std::to_chars,
// whole numbers of any length are GMP integers.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>

namespace kovlix {

// One element per Unicode code point.
using Texto = std::u32string;

// True for the characters with the Unicode White_Space property.
bool es_espacio(char32_t c);

// The value 0-9 of a decimal digit (general category Nd), or -1.
int valor_digito(char32_t c);

// Replaces every character other than an ASCII letter or digit, a space, a
// line feed or a period by one period.
Texto normalizar(const Texto &texto);

// The nearest double to a decimal numeral, or "inf", "infinity", "nan" in any
// case, with optional sign and surrounding white space. Numerals beyond the
// range of doubles read as infinity, those below it as zero.
std::optional<double> leer_decimal(const Texto &texto);

// A whole number of any length with optional sign and surrounding white space.
std::optional<mpz_class> leer_entero(const Texto &texto);

// The double nearest to n (ties to even), or nothing when n rounds beyond the
// largest finite double.
std::optional<double> entero_a_double(const mpz_class &n);

// Shortest text that reads back as x: positional for decimal exponents from
// -4 to 15 ("65.0", "0.0001"), scientific otherwise ("1e+16", "1e-05"), and
// "nan", "inf", "-inf", "-0.0".
std::string formato_numero(double x);

// x rounded to the nearest hundredth on its exact binary value, ties to even,
// keeping the sign of x (a small negative amount becomes -0.0).
double redondear_centesimos(double x);

// The display text of an amount: formato_numero(redondear_centesimos(x)).
std::string texto_importe(double x);

} // namespace kovlix
