// Pictures read from files that may be anything the user left in the
// working directory: only a regular file of sane size, in the format its
// name gives (PNG, GIF or ICO), whose header gives sane dimensions and whose
// picture decodes whole, is used; anything else counts as a missing picture.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include <array>

namespace kovlix {

// Largest width and height decoded, and largest file read: the banner's
// variant at 3 times its pixels, 2451 x 450, is some 4.4 MB as an
// uncompressed PNG.
constexpr int lado_maximo_de_imagen = 4096;
constexpr qint64 bytes_maximos_de_imagen = 8 * 1024 * 1024;

// The window icon: the sizes a desktop draws it at (16 to 256 px), a few of
// them. The toolkit hands them all to the window system in one request,
// which a larger total would overflow.
constexpr int lado_maximo_de_icono = 256;
constexpr int imagenes_maximas_de_icono = 16;
constexpr qint64 pixeles_maximos_de_icono = 2 * 256 * 256;

// Every picture in `archivo` (all the sizes of an icon file), used only
// when the file is a regular file (not a FIFO, a device, a directory) of at
// most bytes_maximos_de_imagen, in the format its name gives (".png", ".gif"
// or ".ico"; no other is decoded, and the format is never guessed from the
// content, so nothing but the file is read), that decodes whole; a null
// icon otherwise, and when the file holds more than
// imagenes_maximas_de_icono pictures, one larger than lado_maximo_de_icono
// on a side, or more than pixeles_maximos_de_icono in all. Never blocks on
// the file.
QIcon leer_icono(const QString &archivo);

// What tells that a file changed without reading it: which file it is, its
// size and the time it was last written. All zero for a missing file or
// anything but a regular file.
struct IdentidadDeArchivo {
    quint64 dispositivo = 0;
    quint64 nodo = 0;
    qint64 tamano = 0;
    qint64 modificado_ns = 0;
    bool operator==(const IdentidadDeArchivo &otra) const {
        return dispositivo == otra.dispositivo && nodo == otra.nodo && tamano == otra.tamano &&
               modificado_ns == otra.modificado_ns;
    }
    bool operator!=(const IdentidadDeArchivo &otra) const { return !(*this == otra); }
};

// The scales of the high-density variants of a picture, and the file of
// each: "zavirez.png" at 2 is "zavirez@2x.png", beside it.
constexpr std::array<int, 2> escalas_de_variantes = {2, 3};
QString archivo_a_escala(const QString &archivo, int escala);

// Lets pictures be drawn with the screen's pixels on a screen scaled above
// 1 (the toolkit otherwise draws their 1x pixels enlarged). Call it before
// the application object is created.
void usar_imagenes_de_alta_densidad();

// A picture shown on a button, looked at again every time it is set, so
// that a file replaced on disk shows the next time. Files whose identity
// (IdentidadDeArchivo) did not change are not read again, and files whose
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

    // Reads the files that changed now; a null icon when the picture itself
    // is unusable.
    QIcon leer();

    // The picture is drawn `factor` times its size (and its variants used
    // for that scale too) in a layout that grows by that factor with the
    // desktop's font DPI while the screen itself is not scaled. 1 by default;
    // it takes effect at the next leer().
    void ampliar(qreal factor) { ampliacion_ = factor; }

    const QString &archivo() const { return archivo_; }

private:
    QString archivo_;
    bool leida_ = false;
    qreal ampliacion_ = 1;
    qreal ampliacion_leida_ = 1;
    std::array<QByteArray, 1 + escalas_de_variantes.size()> bytes_;
    std::array<IdentidadDeArchivo, 1 + escalas_de_variantes.size()> identidades_;
    QIcon icono_;
};

} // namespace kovlix
