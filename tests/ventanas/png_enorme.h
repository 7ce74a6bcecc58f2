// Writes a PNG of any size cheaply: one bit per pixel, all black, so that a
// 20000 x 20000 picture is a file of some 50 KB (and 50 MB once decoded, far
// more as a screen pixmap).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace png_enorme {

inline void poner_32(std::string &s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void trozo(std::string &png, const char *tipo, const std::string &datos) {
    poner_32(png, static_cast<std::uint32_t>(datos.size()));
    std::string con_tipo = std::string(tipo, 4) + datos;
    png += con_tipo;
    poner_32(png,
             static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(con_tipo.data()),
                                              static_cast<uInt>(con_tipo.size()))));
}

inline bool escribir(const char *ruta, std::uint32_t ancho, std::uint32_t alto) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string cabecera;
    poner_32(cabecera, ancho);
    poner_32(cabecera, alto);
    cabecera +=
        std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, grey, deflate, no filter, no interlace
    trozo(png, "IHDR", cabecera);

    z_stream z = {};
    if (deflateInit(&z, 9) != Z_OK) return false;
    std::vector<unsigned char> fila(1 + (ancho + 7) / 8, 0); // filter byte 0, then the pixels
    std::string comprimido;
    unsigned char salida[65536];
    for (std::uint32_t y = 0; y <= alto; ++y) {
        const bool ultima = y == alto;
        z.next_in = ultima ? nullptr : fila.data();
        z.avail_in = ultima ? 0 : static_cast<uInt>(fila.size());
        int r;
        do {
            z.next_out = salida;
            z.avail_out = sizeof salida;
            r = deflate(&z, ultima ? Z_FINISH : Z_NO_FLUSH);
            comprimido.append(reinterpret_cast<char *>(salida), sizeof salida - z.avail_out);
        } while (z.avail_out == 0 || (ultima && r != Z_STREAM_END));
    }
    deflateEnd(&z);
    trozo(png, "IDAT", comprimido);
    trozo(png, "IEND", "");

    std::FILE *f = std::fopen(ruta, "wb");
    if (!f) return false;
    bool bien = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && bien;
}

} // namespace png_enorme
