// Turning fuzzer bytes into texts that reach every branch of the readers:
// mostly ASCII, with white space, Nd digits and other code points mixed in.
#pragma once

#include "numeros.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The byte's range picks the rule: below 0x80 it stands for itself, up to 0xBF its remainder picks
// one of the 16 entries (0x85 gives 0x0660), and from 0xC0 it leads two more bytes.
inline kovlix::Texto texto_de_bytes(const std::uint8_t *datos, std::size_t tamano) {
    static const char32_t especiales[] = {0x00A0, 0x2003,   0x3000,  0x0085, 0x200B, 0x0660,
                                          0x0669, 0xFF15,   0x1D7CE, 0x00B2, 0x00E9, 0x1F600,
                                          0xD800, 0x10FFFF, 0x2460,  0x0E50};
    kovlix::Texto texto;
    for (std::size_t i = 0; i < tamano; ++i) {
        std::uint8_t b = datos[i];
        if (b < 0x80)
            texto.push_back(b);
        else if (b < 0xC0)
            texto.push_back(especiales[b % (sizeof especiales / sizeof *especiales)]);
        else if (i + 2 < tamano) {
            // The low four bits of the lead byte go above the 16 bits of the next two: C1 F6 00
            // gives 0x1F600. A lead byte without two followers adds nothing.
            texto.push_back((static_cast<char32_t>(datos[i + 1]) << 8 | datos[i + 2]) +
                            (static_cast<char32_t>(b & 0x0F) << 16));
            i += 2;
        }
    }
    return texto;
}

// The do/while makes the macro one statement, so it can stand unbraced between if and else.
#define EXIGIR(condicion)                                                                          \
    do {                                                                                           \
        if (!(condicion)) {                                                                        \
            __builtin_printf("property failed: %s\n", #condicion);                                 \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
