// png_enorme FILE WIDTH HEIGHT: writes a cheap all-black PNG of that size.
#include "png_enorme.h"

#include <charconv>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 4) return 2;
    std::uint32_t lados[2];
    for (int i = 0; i < 2; ++i) {
        const char *texto = argv[2 + i];
        auto r = std::from_chars(texto, texto + std::strlen(texto), lados[i]);
        if (r.ec != std::errc()) return 2;
    }
    return png_enorme::escribir(argv[1], lados[0], lados[1]) ? 0 : 1;
}
