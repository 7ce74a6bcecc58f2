#!/usr/bin/env python3
"""Writes an RGBA picture as a palette PNG (8-bit indices, with a tRNS chunk
that keeps every alpha level), which Qt reads as an indexed image and draws
without a conversion pass on its thread pool.
Usage: paleta_png.py WIDTH HEIGHT OUT.png < RAW_RGBA
Where the picture has more than 256 colours, the colour nearest to another
(compared premultiplied, as it is drawn) is merged into it, the rarer into
the more frequent, until 256 are left; the count of pixels that changed is
printed."""
import struct
import sys
import zlib
from collections import Counter


def premultiplicado(c):
    a = c[3] / 255
    return (c[0] * a, c[1] * a, c[2] * a, c[3])


def distancia(p, q):
    return sum((x - y) ** 2 for x, y in zip(p, q))


def main():
    ancho, alto, salida = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    datos = sys.stdin.buffer.read()
    if len(datos) != ancho * alto * 4:
        sys.exit("paleta_png.py: expected %d bytes of RGBA" % (ancho * alto * 4))
    pixeles = [tuple(datos[i:i + 4]) for i in range(0, len(datos), 4)]
    # Fully transparent pixels are one colour, whatever their RGB.
    pixeles = [(0, 0, 0, 0) if p[3] == 0 else p for p in pixeles]
    cuentas = Counter(pixeles)
    destino = {c: c for c in cuentas}
    vivos = dict(cuentas)
    while len(vivos) > 256:
        lista = list(vivos)
        pm = {c: premultiplicado(c) for c in lista}
        _, quitar, hacia = min(
            (distancia(pm[c], pm[o]), c, o) if vivos[c] <= vivos[o] else (distancia(pm[c], pm[o]), o, c)
            for i, c in enumerate(lista) for o in lista[i + 1:])
        vivos[hacia] += vivos.pop(quitar)
        for c, d in destino.items():
            if d == quitar:
                destino[c] = hacia
    # Opaque colours last, so that tRNS can stop at the last translucent one.
    paleta = sorted(vivos, key=lambda c: (c[3] == 255, -vivos[c]))
    indice = {c: i for i, c in enumerate(paleta)}
    filas = b"".join(b"\0" + bytes(indice[destino[p]] for p in pixeles[y * ancho:(y + 1) * ancho])
                     for y in range(alto))
    translucidos = [c[3] for c in paleta if c[3] != 255]

    def trozo(tipo, contenido):
        return (struct.pack(">I", len(contenido)) + tipo + contenido +
                struct.pack(">I", zlib.crc32(tipo + contenido) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 3, 0, 0, 0))
    png += trozo(b"PLTE", b"".join(bytes(c[:3]) for c in paleta))
    if translucidos:
        png += trozo(b"tRNS", bytes(translucidos))
    png += trozo(b"IDAT", zlib.compress(filas, 9)) + trozo(b"IEND", b"")
    with open(salida, "wb") as f:
        f.write(png)
    cambiados = sum(1 for p in pixeles if destino[p] != p)
    print("%s: %d colours, %d pixels changed" % (salida, len(paleta), cambiados))


main()
