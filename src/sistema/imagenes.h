// Pictures read from files that may be anything the user left in the
// working directory: only a regular file of sane size whose header gives
// sane dimensions is decoded; anything else counts as a missing picture.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace kovlix {

// Largest width and height decoded, and largest file read.
constexpr int lado_maximo_de_imagen = 4096;
constexpr qint64 bytes_maximos_de_imagen = 64 * 1024 * 1024;

// The picture in `archivo` (its first frame), or a null image when the file
// is missing, is not a regular file (a FIFO, a device, a directory), is
// larger than bytes_maximos_de_imagen, cannot be decoded or says it is
// larger than lado_maximo_de_imagen on a side. Never blocks on the file.
QImage leer_imagen(const QString &archivo);

// Every picture in `archivo` (all the sizes of an icon file) under the same
// rules; a null icon when none is usable.
QIcon leer_icono(const QString &archivo);

} // namespace kovlix
