// Speed of the number layer and of whole calculations through the core.
// Baselines in the same run: std::from_chars / std::to_chars on plain ASCII,
// which the number layer builds on.
#include "calculo.h"
#include "numeros.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

using namespace kovlix;

namespace {
// Copies byte by byte, one element per char, which keeps the text intact because every literal
// passed here is ASCII.
Texto t(const std::string &s) { return Texto(s.begin(), s.end()); }

void base_from_chars(benchmark::State &estado) {
    const std::string s = "1800.25";
    for (auto _ : estado) {
        double v;
        std::from_chars(s.data(), s.data() + s.size(), v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(base_from_chars);

// Passing x through DoNotOptimize on each pass stops the compiler from working out the digits
// once. The shortest form of a double takes at most 24 characters, so 32 bytes suffice, and no
// terminator is written.
void base_to_chars(benchmark::State &estado) {
    char buffer[32];
    double x = 444.56;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(x);
        auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
        benchmark::DoNotOptimize(r.ptr);
    }
}
BENCHMARK(base_to_chars);

void decimal(benchmark::State &estado) {
    Texto s = t("1800.25");
    for (auto _ : estado) benchmark::DoNotOptimize(leer_decimal(s));
}
BENCHMARK(decimal);

// The time covers both normalizar and the parse of its result. The input is shorter than the one
// in decimal, so the difference between the two is not the cost of normalizar alone.
void decimal_normalizado(benchmark::State &estado) {
    Texto s = t("0,15");
    for (auto _ : estado) benchmark::DoNotOptimize(leer_decimal(normalizar(s)));
}
BENCHMARK(decimal_normalizado);

void entero(benchmark::State &estado) {
    Texto s = t("30");
    for (auto _ : estado) benchmark::DoNotOptimize(leer_entero(s));
}
BENCHMARK(entero);

void formato(benchmark::State &estado) {
    double x = 444.561;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(formato_numero(x));
    }
}
BENCHMARK(formato);

void importe(benchmark::State &estado) {
    double x = 444.561;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(texto_importe(x));
    }
}
BENCHMARK(importe);

// The fields are built before the loop and reused by each pass, so only calcular_precio is timed,
// even with very long texts.
void calculo(benchmark::State &estado, Entradas e) {
    for (auto _ : estado) benchmark::DoNotOptimize(calcular_precio(e));
}

const int limite = 32767;
BENCHMARK_CAPTURE(calculo, tipico, Entradas{t("10"), t("900"), t("2"), t("30"), t("50"), t("1")});
BENCHMARK_CAPTURE(calculo, invalido, Entradas{t("10"), t("900"), t("0"), t("0"), t("50"), t("0")});
// Six fields of 32767 digits each, far beyond the range of a double, which ends near 1.8e308.
BENCHMARK_CAPTURE(calculo, digitos_al_limite,
                  Entradas{t(std::string(limite, '7')), t(std::string(limite, '8')),
                           t(std::string(limite, '9')), t(std::string(limite, '6')),
                           t(std::string(limite, '5')), t(std::string(limite, '4'))})
    ->Unit(benchmark::kMillisecond);
// Each field is still exactly limite characters: "1e" plus 32765 digits makes 32767. The third is
// all zeros, while the fourth and sixth are 1 behind 32766 leading zeros, so a small value also
// needs a full scan.
BENCHMARK_CAPTURE(calculo, exponentes_al_limite,
                  Entradas{
                      t("1e" + std::string(limite - 2, '1')),
                      t("1e" + std::string(limite - 2, '2')), t("0" + std::string(limite - 1, '0')),
                      t(std::string(limite - 1, '0') + "1"), t("1e" + std::string(limite - 2, '3')),
                      t(std::string(limite - 1, '0') + "1")})
    ->Unit(benchmark::kMillisecond);
} // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
