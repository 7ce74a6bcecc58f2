#include "imagenes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovlix {

namespace {

// The bytes of a regular file of at most bytes_maximos_de_imagen, read in one
// go from one open descriptor (so what was checked is what is read); empty
// for anything else. O_NONBLOCK keeps open() itself from waiting on a FIFO.
QByteArray leer_archivo(const QString &archivo) {
    const QByteArray ruta = QFile::encodeName(archivo);
    int descriptor = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return {};
    QByteArray bytes;
    struct stat datos;
    if (::fstat(descriptor, &datos) == 0 && S_ISREG(datos.st_mode) &&
        datos.st_size <= bytes_maximos_de_imagen) {
        // One byte more than the size checked tells a file that grew.
        bytes.resize(static_cast<int>(datos.st_size) + 1);
        qint64 leidos = 0;
        while (leidos < bytes.size()) {
            ssize_t n = ::read(descriptor, bytes.data() + leidos,
                               static_cast<std::size_t>(bytes.size() - leidos));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            leidos += n;
        }
        if (leidos > bytes_maximos_de_imagen)
            bytes.clear();
        else
            bytes.resize(static_cast<int>(leidos));
    }
    ::close(descriptor);
    return bytes;
}

bool tamano_sensato(QSize tamano) {
    return tamano.isValid() && tamano.width() <= lado_maximo_de_imagen &&
           tamano.height() <= lado_maximo_de_imagen;
}

// Decodes the pictures of `bytes`, at most `cuantas`, each only after its
// header gave a sane size. The format comes from the file name first and
// from the content when that fails, as for a picture opened by name.
std::vector<QImage> decodificar(const QString &archivo, QByteArray bytes, int cuantas) {
    std::vector<QImage> imagenes;
    if (bytes.isEmpty()) return imagenes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto lector =
        std::make_unique<QImageReader>(&buffer, QFileInfo(archivo).suffix().toLower().toLatin1());
    if (!lector->canRead()) {
        lector.reset();
        buffer.seek(0);
        lector = std::make_unique<QImageReader>(&buffer);
    }
    for (int i = 0; i < cuantas; ++i) {
        if (i > 0 && !lector->jumpToNextImage()) break;
        if (!tamano_sensato(lector->size())) break;
        QImage imagen = lector->read();
        if (imagen.isNull() || !tamano_sensato(imagen.size())) break;
        imagenes.push_back(std::move(imagen));
    }
    return imagenes;
}

} // namespace

QImage leer_imagen(const QString &archivo) {
    std::vector<QImage> imagenes = decodificar(archivo, leer_archivo(archivo), 1);
    return imagenes.empty() ? QImage() : imagenes.front();
}

QIcon leer_icono(const QString &archivo) {
    QIcon icono;
    // An icon file holds a handful of sizes; a hundred is plenty.
    for (const QImage &imagen : decodificar(archivo, leer_archivo(archivo), 100))
        icono.addPixmap(QPixmap::fromImage(imagen));
    return icono;
}

} // namespace kovlix
