// Pictures read from files that may be anything the user left in the
// working directory: only a regular file of sane size whose header gives
// sane dimensions, and whose picture decodes whole, is used; anything else
// counts as a missing picture.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include <array>

namespace kovlix {

// Largest width and height decoded, and largest file read.
constexpr int lado_maximo_de_imagen = 4096;
constexpr qint64 bytes_maximos_de_imagen = 64 * 1024 * 1024;

// Every picture in `archivo` (all the sizes of an icon file), each used only
// when the file is a regular file (not a FIFO, a device, a directory) of at
// most bytes_maximos_de_imagen, decodes whole and is at most
// lado_maximo_de_imagen on a side; a null icon when none is usable. Never
// blocks on the file. The format is the one its name gives; only when the
// content is not of that format is it found from the content.
QIcon leer_icono(const QString &archivo);

// The scales of the high-density variants of a picture, and the file of
// each: "zavirez.png" at 2 is "zavirez@2x.png", beside it.
constexpr std::array<int, 2> escalas_de_variantes = {2, 3};
QString archivo_a_escala(const QString &archivo, int escala);

// Lets pictures be drawn with the screen's pixels on a screen scaled above
// 1 (the toolkit otherwise draws their 1x pixels enlarged). Call it before
// the application object is created.
void usar_imagenes_de_alta_densidad();

// A picture shown on a button, read again from its files every time it is
// set, so that a file replaced on disk shows the next time. Files whose
// bytes did not change are not decoded again: the same icon comes back (the
// same cache key), so drawing it again puts nothing new in any cache.
//
// The icon draws the picture of `archivo` exactly as a plain icon of that
// picture would; on a screen scaled above 1, a variant file of higher
// density (archivo_a_escala) whose size is the picture's times its scale is
// drawn at the same place and size with the screen's pixels. Without
// variants it draws what a plain icon of the one picture draws.
class ImagenDeArchivo {
public:
    explicit ImagenDeArchivo(QString archivo);

    // Reads the files now; a null icon when the picture itself is unusable.
    QIcon leer();

    const QString &archivo() const { return archivo_; }

private:
    QString archivo_;
    bool leida_ = false;
    std::array<QByteArray, 1 + escalas_de_variantes.size()> bytes_;
    QIcon icono_;
};

} // namespace kovlix
