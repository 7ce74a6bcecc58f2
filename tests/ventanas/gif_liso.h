// A GIF of one colour, for tests that need a GIF of a given size: the
// toolkit reads GIFs but does not write them. Written without compression:
// a clear code before every two pixels keeps every code 3 bits wide.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

inline QByteArray gif_liso(QSize tamano, QColor color) {
    QByteArray gif("GIF89a");
    auto dos_bytes = [&](int v) {
        gif.append(static_cast<char>(v & 0xff));
        gif.append(static_cast<char>((v >> 8) & 0xff));
    };
    dos_bytes(tamano.width());
    dos_bytes(tamano.height());
    gif.append(static_cast<char>(0x81)); // a colour table of 4 entries
    gif.append('\0');
    gif.append('\0');
    const char tabla[12] = {static_cast<char>(color.red()), static_cast<char>(color.green()),
                            static_cast<char>(color.blue())};
    gif.append(tabla, sizeof tabla);
    gif.append(static_cast<char>(0x2C)); // the picture, at 0, 0, the whole size
    dos_bytes(0);
    dos_bytes(0);
    dos_bytes(tamano.width());
    dos_bytes(tamano.height());
    gif.append('\0');
    gif.append(static_cast<char>(2)); // the code size: clear is 4, end 5

    QByteArray datos;
    unsigned acumulado = 0;
    int bits = 0;
    auto codigo = [&](unsigned c) {
        acumulado |= c << bits;
        bits += 3;
        while (bits >= 8) {
            datos.append(static_cast<char>(acumulado & 0xff));
            acumulado >>= 8;
            bits -= 8;
        }
    };
    const qint64 pixeles = qint64(tamano.width()) * tamano.height();
    for (qint64 i = 0; i < pixeles; ++i) {
        if (i % 2 == 0) codigo(4);
        codigo(0);
    }
    codigo(5);
    if (bits > 0) datos.append(static_cast<char>(acumulado & 0xff));
    for (int i = 0; i < datos.size(); i += 255) {
        const QByteArray bloque = datos.mid(i, 255);
        gif.append(static_cast<char>(bloque.size()));
        gif.append(bloque);
    }
    gif.append('\0');
    gif.append(static_cast<char>(0x3B));
    return gif;
}
