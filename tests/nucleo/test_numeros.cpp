// Reading, rounding and writing of numbers, independent of the windows.
#include "apoyo.h"
#include "numeros.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

using namespace kovlix;

namespace {
// Expected value for rows whose numeral is too large for a double. The decimal reader is held to
// returning an infinity there, while entero_a_double has to return no value.
constexpr double inf = std::numeric_limits<double>::infinity();
// DBL_MAX written out as the integer it is, 2^1024 - 2^971. The quoted pieces join into a single
// literal with no separators, so a digit lost at a seam would change the value under test. It
// serves both the decimal and the integer conversion tables.
const char *const dbl_max_entero =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276"
    "68781715404589535143824642343213268894641827684675467035375169860499105765512820762454900903893"
    "28944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299"
    "881250404026184124858368";
// The point halfway between DBL_MAX and 2^1024, that is 2^1024 - 2^970. A tie goes to the even
// significand, which here means up and out of range, so this is the smallest positive integer that
// overflows. One less still rounds to DBL_MAX.
const char *const dbl_max_mas_media_ulp =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758"
    "72070963302864166928879109465555478519404026306574886715058206819089020007083836762738548458177"
    "11531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508"
    "093042880177904174497792";
} // namespace

class TestNumeros : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void espacios_y_digitos();
    void normalizacion_data();
    void normalizacion();
    void decimal_data();
    void decimal();
    void decimal_nan();
    void decimal_mal_formado_data();
    void decimal_mal_formado();
    void entero_data();
    void entero();
    void entero_a_double_data();
    void entero_a_double();
    void formato_data();
    void formato();
    void importe_data();
    void importe();
    void lectura_de_su_propio_formato();
    void redondeo_contra_racional_exacto();
};

// QtTest runs this before the other slots and skips them if it fails. Under a requested es_ES
// locale, the tables below therefore also prove that reading and writing keep the period while the
// C library uses a comma.
void TestNumeros::initTestCase() { exigir_locale_pedida(); }

// Scans whole code point ranges instead of sampling, so a character wrongly added to either class
// shows up in a total even if nobody thought to list it.
void TestNumeros::espacios_y_digitos() {
    // White_Space exactly: the 25 characters and nothing else below U+10000.
    const char32_t espacios[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                 0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                 0x2029, 0x202F, 0x205F, 0x3000};
    // The total and the list work together: 25 matches overall, with each of the 25 distinct
    // listed characters matching, leave no room for an unlisted one.
    int contados = 0;
    for (char32_t c = 0; c < 0x10000; ++c) contados += es_espacio(c);
    QCOMPARE(contados, 25);
    for (char32_t c : espacios) QVERIFY2(es_espacio(c), qPrintable(QString::number(c, 16)));
    // Look-alikes that are not White_Space.
    QVERIFY(!es_espacio(0x200B)); // zero width space
    QVERIFY(!es_espacio(0x180E)); // Mongolian vowel separator
    QVERIFY(!es_espacio(0xFEFF));

    // Nd: 660 digits, each run of ten with values 0 to 9.
    int digitos = 0;
    // Goes up to the last code point, since some decimal digits lie outside the BMP. Zero is a
    // valid digit value, hence the test for >= 0 and not for a nonzero result.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) digitos += valor_digito(c) >= 0;
    QCOMPARE(digitos, 660);
    QCOMPARE(valor_digito(U'7'), 7);
    QCOMPARE(valor_digito(0x0669), 9);  // Arabic-Indic nine
    QCOMPARE(valor_digito(0xFF15), 5);  // full-width five
    QCOMPARE(valor_digito(0x1D7CE), 0); // mathematical bold zero, outside the BMP
    QCOMPARE(valor_digito(0x1D7FF), 9); // last of the mathematical digits
    QCOMPARE(valor_digito(0x00B2), -1); // superscript two: No, not Nd
    QCOMPARE(valor_digito(0x2460), -1); // circled one
    QCOMPARE(valor_digito(0x216B), -1); // Roman numeral twelve: Nl
    QCOMPARE(valor_digito(0x0F2A), -1); // Tibetan half one: No
    QCOMPARE(valor_digito(U'/'), -1);
    QCOMPARE(valor_digito(U':'), -1);
}

// Rows show what survives: ASCII letters and digits, space, newline and period. Other characters
// become one period each, so the length in code points does not change.
void TestNumeros::normalizacion_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("decimal comma") << "0,15"
                                   << "0.15";
    QTest::newRow("minus sign") << "-5"
                                << ".5";
    QTest::newRow("currency before") << "$10"
                                     << ".10";
    QTest::newRow("currency after") << "10$"
                                    << "10.";
    QTest::newRow("accented letter") << "10é"
                                     << "10.";
    QTest::newRow("letters digits space newline period kept") << "Ab 9.z\nE"
                                                              << "Ab 9.z\nE";
    // Newline is kept, but tab and carriage return are not, although leer_decimal would accept all
    // three around a number.
    QTest::newRow("tab and carriage return") << "1\t2\r"
                                             << "1.2.";
    QTest::newRow("underscore") << "1_000"
                                << "1.000";
    // Normalizing is narrower than reading: valor_digito gives 5 for this character and
    // leer_decimal accepts full-width digits, yet here it turns into a period.
    QTest::newRow("full-width digit") << u(0xFF15) << ".";
    QTest::newRow("no-break space") << u(0xA0) + "5"
                                    << ".5";
    // In the QString this character is a surrogate pair. The helper texto converts to code points
    // first, so one period is expected and not two.
    QTest::newRow("outside the BMP is one character") << "1" + u(0x1F600) + "2"
                                                      << "1.2";
    QTest::newRow("empty") << ""
                           << "";
}

void TestNumeros::normalizacion() {
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);
    QCOMPARE(desde_texto(normalizar(texto(entrada))), esperado);
}

// Covers accepted spellings first, then rounding at the edges of the double range, then exponents
// and digit runs of extreme length. Values out of range still count as read: they give an infinity
// or a signed zero, not an empty result.
void TestNumeros::decimal_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<double>("esperado");
    QTest::newRow("integer") << "5" << 5.0;
    QTest::newRow("trailing period") << "5." << 5.0;
    QTest::newRow("leading period") << ".5" << 0.5;
    QTest::newRow("fraction") << "5.25" << 5.25;
    QTest::newRow("nearest to 0.1") << "0.1" << 0.1;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("minus sign") << "-7.5" << -7.5;
    QTest::newRow("negative zero") << "-0" << -0.0;
    QTest::newRow("leading zeros") << "000012.50" << 12.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("upper exponent with sign") << "2.5E+2" << 250.0;
    QTest::newRow("negative exponent") << "15e-1" << 1.5;
    QTest::newRow("surrounding spaces") << "  42  " << 42.0;
    QTest::newRow("tab, line feed, vertical tab, form feed, CR") << "\t\n\v\f\r3\r\n" << 3.0;
    QTest::newRow("unicode white space") << u(0x3000) + u(0x2007) + "8" + u(0x85) + u(0xA0) << 8.0;
    QTest::newRow("full-width digits") << u(0xFF11) + u(0xFF12) << 12.0;
    QTest::newRow("arabic-indic with period") << u(0x0663) + "." + u(0x0665) << 3.5;
    QTest::newRow("devanagari exponent digit") << "1e" + u(0x0968) << 100.0;
    QTest::newRow("digit outside the BMP") << u(0x1D7CF) + u(0x1D7CE) << 10.0;
    QTest::newRow("inf") << "inf" << inf;
    QTest::newRow("mixed-case infinity") << "InFiNiTy" << inf;
    QTest::newRow("negative inf") << "-INF" << -inf;
    QTest::newRow("inf with spaces") << " inf " << inf;
    QTest::newRow("overflow") << "1e309" << inf;
    QTest::newRow("negative overflow") << "-1e400" << -inf;
    // This numeral is above DBL_MAX (1.79769313486231570...e308) but below the halfway point
    // (1.79769313486231580...e308), so the nearest double is still DBL_MAX.
    QTest::newRow("just below overflow rounds to max") << "1.7976931348623158e308" << DBL_MAX;
    QTest::newRow("half ulp above max overflows") << QString(dbl_max_mas_media_ulp) << inf;
    QTest::newRow("max written in full") << QString(dbl_max_entero) << DBL_MAX;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    QTest::newRow("negative underflow") << "-1e-400" << -0.0;
    QTest::newRow("smallest subnormal") << "4.9406564584124654e-324" << 5e-324;
    // Half the smallest subnormal is about 2.47032822920623272e-324. The text is slightly larger,
    // so it must round up to 5e-324; at or below the half it would give zero.
    QTest::newRow("above half the smallest subnormal") << "2.4703282292062328e-324" << 5e-324;
    // 2^53 + 1 lies midway between the doubles ending in 992 and 994, and the even significand
    // belongs to 992. The next row adds a 1 in the eighteenth decimal place, which is enough to
    // break the tie upwards, so digits beyond a double's precision cannot simply be dropped.
    QTest::newRow("tie rounds to even") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("just above tie rounds up")
        << "9007199254740993.000000000000000001" << 9007199254740994.0;
    QTest::newRow("huge exponent") << "1e99999999999999999999999999" << inf;
    QTest::newRow("huge negative exponent") << "1e-99999999999999999999999999" << 0.0;
    // A zero mantissa wins over any exponent. Scaling by an infinite power of ten would give NaN
    // instead.
    QTest::newRow("zero with huge exponent") << "0e99999999999999999999" << 0.0;
    // The exponent is 2 despite its 30001 digits, so its size has to be judged by value and not by
    // length.
    QTest::newRow("many leading zeros in exponent") << "1e" + QString(30000, '0') + "2" << 100.0;
    // The 1 stands in decimal place 32001, and the exponent moves it back by exactly that many
    // places, giving 1. Judging overflow by the written exponent alone would give infinity.
    QTest::newRow("many fraction zeros") << "0." + QString(32000, '0') + "1e32001" << 1.0;
    // Far longer than a field takes: an exponent of ten million is still
    // added up exactly, and one clamped against overflow is still far past
    // what the digits can make up for, either way.
    QTest::newRow("fraction zeros past ten million")
        << "0." + QString(10'000'000, '0') + "1e10000001" << 1.0;
    QTest::newRow("ten million digits under a clamped negative exponent")
        << "1" + QString(10'000'000, '0') + "e-99999999999" << 0.0;
    QTest::newRow("ten million fraction zeros under a clamped exponent")
        << "0." + QString(10'000'000, '0') + "1e99999999999" << inf;
    QTest::newRow("long mantissa") << QString(32767, '9') << inf;
    // The digits alone stand for 1e400, beyond a double, so they cannot be converted first and
    // scaled afterwards.
    QTest::newRow("long mantissa scaled back") << "1" + QString(400, '0') + "e-400" << 1.0;
}

// Comparing bits is what tells -0.0 from 0.0 and a result one unit off in the last place from the
// right one. QVERIFY leaves the test on failure, so the optional is not dereferenced when empty.
void TestNumeros::decimal() {
    QFETCH(QString, entrada);
    QFETCH(double, esperado);
    std::optional<double> leido = leer_decimal(texto(entrada));
    QVERIFY(leido.has_value());
    QCOMPARE(bits(*leido), bits(esperado));
}

// NaN has its own test because many bit patterns are NaN and it never equals itself, so the
// table's comparison does not fit. A sign, mixed case and surrounding white space are accepted.
void TestNumeros::decimal_nan() {
    for (const char *s : {"nan", "NaN", "-nan", " NAN\n", "+nan"}) {
        std::optional<double> leido = leer_decimal(texto(QString(s)));
        QVERIFY2(leido && std::isnan(*leido), s);
    }
}

// The whole text between the outer white space has to be one numeral. A valid beginning such as
// "5" in "5x" is not enough, and both the mantissa and a started exponent need at least one digit.
void TestNumeros::decimal_mal_formado_data() {
    QTest::addColumn<QString>("entrada");
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("only sign") << "-";
    QTest::newRow("only period") << ".";
    QTest::newRow("space inside") << "1 000";
    QTest::newRow("second period") << "1.234.5";
    // The reader takes only a period. A comma becomes one in normalizar, so "0,5" is readable only
    // after that step.
    QTest::newRow("decimal comma") << "0,5";
    QTest::newRow("hexadecimal") << "0x1A";
    QTest::newRow("underscore") << "1_000";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("exponent sign without digits") << "1e+";
    QTest::newRow("exponent without mantissa") << "e5";
    QTest::newRow("fractional exponent") << "1e1.5";
    QTest::newRow("exponent period") << "1e.3";
    QTest::newRow("two signs") << "--5";
    QTest::newRow("space after sign") << "- 5";
    QTest::newRow("sign after") << "5-";
    QTest::newRow("superscript two") << u(0xB2);
    QTest::newRow("circled one") << u(0x2460);
    QTest::newRow("zero width space is not white space") << "5" + u(0x200B);
    QTest::newRow("nan with payload") << "nan(1)";
    QTest::newRow("truncated infinity") << "infin";
    QTest::newRow("inf followed by digits") << "inf5";
    QTest::newRow("word") << "cinco";
    QTest::newRow("trailing letter") << "5x";
}

void TestNumeros::decimal_mal_formado() {
    QFETCH(QString, entrada);
    QVERIFY(!leer_decimal(texto(entrada)).has_value());
}

// When valido is false, esperado is a filler that the test does not look at.
void TestNumeros::entero_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("zero") << "0" << true << "0";
    QTest::newRow("leading zeros") << "007" << true << "7";
    QTest::newRow("negative") << "-3" << true << "-3";
    QTest::newRow("plus") << "+4" << true << "4";
    QTest::newRow("spaces") << u(0x2003) + " 12\t" << true << "12";
    QTest::newRow("beyond 64 bits")
        << "123456789012345678901234567890" << true << "123456789012345678901234567890";
    QTest::newRow("full-width five") << u(0xFF15) << true << "5";
    QTest::newRow("thai digits") << u(0x0E51) + u(0x0E50) << true << "10";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("fraction") << "1.5" << false << "";
    // Rejection goes by the spelling and not the value: "5.0" and "1e2" are whole numbers, yet a
    // period or an exponent is not part of an integer.
    QTest::newRow("decimal zero") << "5.0" << false << "";
    QTest::newRow("exponent") << "1e2" << false << "";
    QTest::newRow("inf") << "inf" << false << "";
    QTest::newRow("two signs") << "+-1" << false << "";
    QTest::newRow("space inside") << "1 2" << false << "";
    QTest::newRow("superscript") << u(0xB2) << false << "";
    QTest::newRow("only sign") << "+" << false << "";
}

// The result is compared as text because it may exceed any built-in integer type. get_str writes
// no plus sign and no leading zeros, which is why "007" is expected back as "7".
void TestNumeros::entero() {
    QFETCH(QString, entrada);
    QFETCH(bool, valido);
    QFETCH(QString, esperado);
    std::optional<mpz_class> leido = leer_entero(texto(entrada));
    QCOMPARE(leido.has_value(), valido);
    if (valido) QCOMPARE(QString::fromStdString(leido->get_str()), esperado);
}

// Conversion must round to nearest with ties to even, whereas GMP's own mpz to double conversion
// truncates. Rows with cabe false expect an empty result, and their 0.0 is not compared.
void TestNumeros::entero_a_double_data() {
    QTest::addColumn<QString>("entero");
    QTest::addColumn<bool>("cabe");
    QTest::addColumn<double>("esperado");
    QTest::newRow("small") << "600" << true << 600.0;
    QTest::newRow("negative") << "-61" << true << -61.0;
    QTest::newRow("2^53 exact") << "9007199254740992" << true << 9007199254740992.0;
    QTest::newRow("2^53+1 tie to even down") << "9007199254740993" << true << 9007199254740992.0;
    // The neighbours end in 994 and 996, both 1 away. Halved to their significands they are odd
    // and even respectively, so the tie goes up here, while it goes down for 2^53 + 1.
    QTest::newRow("2^53+3 tie to even up") << "9007199254740995" << true << 9007199254740996.0;
    QTest::newRow("negative tie") << "-9007199254740993" << true << -9007199254740992.0;
    // Doubles are 4 apart at this size, so the candidates end in 984 and 988. The value is 3 above
    // one and 1 below the other; truncating would pick the wrong one.
    QTest::newRow("2^54+3 nearest above") << "18014398509481987" << true << 18014398509481988.0;
    QTest::newRow("6e26 exact in minutes") << "600000000000000000000000000" << true << 6e26;
    QTest::newRow("largest double") << QString(dbl_max_entero) << true << DBL_MAX;
    // Replacing the final digit 2 with 1 gives the halfway integer minus one, the largest integer
    // that still rounds to DBL_MAX.
    QTest::newRow("just below the overflow tie")
        << QString(dbl_max_mas_media_ulp).chopped(1) + "1" << true << DBL_MAX;
    QTest::newRow("overflow tie") << QString(dbl_max_mas_media_ulp) << false << 0.0;
    QTest::newRow("far too large") << "1" + QString(400, '0') << false << 0.0;
    QTest::newRow("negative far too large") << "-1" + QString(400, '0') << false << 0.0;
}

void TestNumeros::entero_a_double() {
    QFETCH(QString, entero);
    QFETCH(bool, cabe);
    QFETCH(double, esperado);
    // The namespace must be spelled out: inside this class the plain name finds the test slot
    // entero_a_double, which hides the function being tested.
    std::optional<double> convertido = kovlix::entero_a_double(mpz_class(entero.toStdString()));
    QCOMPARE(convertido.has_value(), cabe);
    if (cabe) QCOMPARE(bits(*convertido), bits(esperado));
}

// The layout uses the fewest digits that read back as the same double. Positional form holds from
// 0.0001 up to just below 10^16 and always shows a decimal part, as in "65.0". Outside that range
// the form is scientific, with a signed exponent of at least two digits and no added ".0".
void TestNumeros::formato_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("whole") << 65.0 << "65.0";
    QTest::newRow("hundredths") << 76.05 << "76.05";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("one tenth") << 0.1 << "0.1";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("hundred") << 100.0 << "100.0";
    QTest::newRow("smallest positional") << 0.0001 << "0.0001";
    QTest::newRow("positional with digits") << 0.00012 << "0.00012";
    QTest::newRow("first scientific below") << 1e-5 << "1e-05";
    QTest::newRow("scientific below with digits") << 1.2e-5 << "1.2e-05";
    QTest::newRow("two-digit exponent not padded") << 1e-10 << "1e-10";
    QTest::newRow("last padded exponent") << 1.5e-9 << "1.5e-09";
    QTest::newRow("10^15 positional") << 1e15 << "1000000000000000.0";
    QTest::newRow("just below 10^16 positional") << 9999999999999998.0 << "9999999999999998.0";
    QTest::newRow("10^16 scientific") << 1e16 << "1e+16";
    QTest::newRow("long mantissa scientific") << 5.000000000000024e16 << "5.000000000000024e+16";
    QTest::newRow("three digit exponent") << 1e100 << "1e+100";
    QTest::newRow("largest double") << DBL_MAX << "1.7976931348623157e+308";
    QTest::newRow("smallest subnormal") << 5e-324 << "5e-324";
    QTest::newRow("shortest of 0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("inf") << inf << "inf";
    QTest::newRow("negative inf") << -inf << "-inf";
    QTest::newRow("nan") << std::nan("") << "nan";
    // The sign of a NaN is dropped, unlike that of zero or infinity.
    QTest::newRow("negative nan") << -std::nan("") << "nan";
}

void TestNumeros::formato() {
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(QString::fromStdString(formato_numero(valor)), esperado);
}

// Amounts are rounded to hundredths from the exact binary value of the double, then written in the
// same layout as formato_numero. Trailing zeros are therefore not padded: 12.5 stays "12.5".
void TestNumeros::importe_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("no trailing zero") << 12.5 << "12.5";
    QTest::newRow("whole") << 65.0 << "65.0";
    // 0.125 is exact in binary, so it is a true tie between 12 and 13 hundredths and goes to the
    // even 12. In the next row 37.5 hundredths goes to 38 by the same rule.
    QTest::newRow("exact tie to even down") << 0.125 << "0.12";
    QTest::newRow("exact tie to even up") << 0.375 << "0.38";
    QTest::newRow("negative exact tie") << -0.125 << "-0.12";
    // The stored double is about 2.67499999999999982, below the tie, so it rounds down.
    // Multiplying by 100 in double arithmetic could round to 267.5 and lose that difference.
    QTest::newRow("binary just below tie") << 2.675 << "2.67";
    QTest::newRow("binary just above tie") << 0.005 << "0.01";
    QTest::newRow("1.005 is below its tie") << 1.005 << "1.0";
    // The sign survives rounding to zero, so small negative amounts show as "-0.0".
    QTest::newRow("negative rounds to negative zero") << -0.004 << "-0.0";
    QTest::newRow("tiny negative") << -1e-300 << "-0.0";
    QTest::newRow("tiny positive") << 5e-324 << "0.0";
    QTest::newRow("rounded sum") << 1.388 << "1.39";
    // Below 2^52 doubles are 0.5 apart, so this fraction is exact and must stay. Multiplied by 100
    // the value would pass 2^53, where doubles can no longer hold every integer.
    QTest::newRow("just below 2^52 keeps its half") << 4503599627370495.5 << "4503599627370495.5";
    QTest::newRow("hundredths beyond 2^53") << 123456789012345.67 << "123456789012345.67";
    QTest::newRow("large stays") << 1e16 << "1e+16";
    QTest::newRow("inf") << inf << "inf";
    QTest::newRow("nan") << std::nan("") << "nan";
}

void TestNumeros::importe() {
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(QString::fromStdString(texto_importe(valor)), esperado);
}

// Random bit patterns spread the cases over the whole exponent range, subnormals and infinities
// included, where random decimal values would cluster. The fixed seed makes a failure repeatable.
void TestNumeros::lectura_de_su_propio_formato() {
    QRandomGenerator azar(20261220);
    for (int i = 0; i < 200000; ++i) {
        quint64 b = azar.generate64();
        double x;
        std::memcpy(&x, &b, sizeof x);
        // The layout writes a plain "nan", so a NaN's sign and payload cannot come back and its
        // bits could not match.
        if (std::isnan(x)) continue;
        std::string escrito = formato_numero(x);
        std::optional<double> leido = leer_decimal(Texto(escrito.begin(), escrito.end()));
        QVERIFY2(leido && bits(*leido) == bits(x), escrito.c_str());
    }
}

// Checks redondear_centesimos against a second calculation in exact rationals, so the two do not
// share floating-point rounding errors.
void TestNumeros::redondeo_contra_racional_exacto() {
    // Reference: the exact rational value of x, rounded to hundredths with
    // GMP, read back as a decimal.
    auto referencia = [](double x) {
        // Building a rational from a double is exact, so what follows works on the value actually
        // stored. For 0.125, cientos is 25/2, piso is 12 and resto is 1/2; 12 is even, so it stays
        // and the text becomes "12e-2".
        mpq_class exacto(x);
        mpq_class cientos = abs(exacto) * 100;
        // Integer division truncates towards zero, which equals rounding down only because the
        // absolute value was taken first.
        mpz_class piso = cientos.get_num() / cientos.get_den();
        mpq_class resto = cientos - mpq_class(piso);
        if (resto > mpq_class(1, 2) || (resto == mpq_class(1, 2) && mpz_odd_p(piso.get_mpz_t())))
            ++piso;
        std::string s = piso.get_str() + "e-2";
        double r = 0;
        // Picks the double nearest to the decimal hundredths and ignores the locale, so a decimal
        // comma does not disturb the reference.
        std::from_chars(s.data(), s.data() + s.size(), r);
        // Restores the sign removed by abs, also when the result is zero: -0.004 must give -0.0
        // for the bit comparison to hold.
        return std::copysign(r, x);
    };
    QRandomGenerator azar(7);
    for (int i = 0; i < 100000; ++i) {
        // Magnitudes from 1e-6 to 1e17, and exact ties k/200 + small offsets.
        double x = std::ldexp(azar.generateDouble(), static_cast<int>(azar.bounded(-20, 58)));
        // One case in three is a number of eighths. An odd k gives 12.5 * k hundredths, always an
        // exact tie, which the random magnitudes would seldom hit.
        if (i % 3 == 0) x = static_cast<double>(azar.bounded(1, 2000000)) / 8.0;
        // The sign alternates with i while eighths come every third turn, so both kinds of value
        // are tried with both signs.
        if (i % 2) x = -x;
        QVERIFY2(bits(redondear_centesimos(x)) == bits(referencia(x)), formato_numero(x).c_str());
    }
}

// Supplies main without a GUI application, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestNumeros)
#include "test_numeros.moc"
