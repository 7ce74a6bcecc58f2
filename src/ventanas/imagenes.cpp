#include "imagenes.h"

#include "archivo_regular.h"
#include "carpeta_de_imagenes.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QVersionNumber>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace kovlix {

namespace {

IdentidadDeArchivo identidad_de(const struct stat &datos) {
    if (!S_ISREG(datos.st_mode)) return {};
    return {static_cast<quint64>(datos.st_dev), static_cast<quint64>(datos.st_ino),
            static_cast<qint64>(datos.st_size),
            static_cast<qint64>(datos.st_mtim.tv_sec) * 1000000000 + datos.st_mtim.tv_nsec};
}

IdentidadDeArchivo identidad_de_archivo(const QString &archivo) {
    // stat() opens nothing, so it never waits on a FIFO.
    struct stat datos;
    if (::stat(QFile::encodeName(archivo).constData(), &datos) != 0) return {};
    return identidad_de(datos);
}

// The bytes of a regular file of at most bytes_maximos_de_imagen; empty for
// anything else. `identidad`, when given, gets that of the file opened.
QByteArray leer_archivo(const QString &archivo, IdentidadDeArchivo *identidad = nullptr) {
    QByteArray bytes;
    struct stat datos;
    leer_archivo_regular(QFile::encodeName(archivo).constData(), bytes_maximos_de_imagen, bytes,
                         &datos);
    if (identidad) *identidad = identidad_de(datos);
    return bytes;
}

// What a file may hold to be used: pictures of at most `lado` a side, at
// most `imagenes` of them, and at most `pixeles` in all. With `todas`, the
// file is unusable when it holds more; without, the pictures after those
// are not looked at (the later frames of a GIF).
struct Limites {
    int lado;
    int imagenes;
    qint64 pixeles;
    bool todas;
};

constexpr Limites limites_de_imagen{lado_maximo_de_imagen, 1,
                                    qint64(lado_maximo_de_imagen) * lado_maximo_de_imagen, false};
constexpr Limites limites_de_icono{lado_maximo_de_icono, imagenes_maximas_de_icono,
                                   pixeles_maximos_de_icono, true};

bool tamano_sensato(QSize tamano, int lado) {
    return tamano.isValid() && tamano.width() <= lado && tamano.height() <= lado;
}

// True when the first picture of a GIF is there whole: the header and colour
// table, the extensions before the picture, and every data block of the
// picture up to its terminator. The decoder draws a truncated one as far as
// it goes, over a band of black.
bool gif_completo(const QByteArray &bytes) {
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 n = bytes.size();
    if (n < 13) return false;
    qint64 i = 13;
    if (d[10] & 0x80) i += 3 * (qint64(1) << ((d[10] & 7) + 1));
    auto saltar_bloques = [&] {
        while (i < n) {
            const unsigned largo = d[i++];
            if (largo == 0) return true;
            i += largo;
        }
        return false;
    };
    while (i < n) {
        const unsigned char tipo = d[i++];
        if (tipo == 0x21) { // an extension: its label, then its blocks
            if (++i > n || !saltar_bloques()) return false;
        } else if (tipo == 0x2C) { // the picture
            if (i + 9 > n) return false;
            const unsigned char marcas = d[i + 8];
            i += 9;
            if (marcas & 0x80) i += 3 * (qint64(1) << ((marcas & 7) + 1));
            if (++i > n) return false; // the code size
            return saltar_bloques();
        } else {
            return false; // the end, or anything else, before a picture
        }
    }
    return false;
}

// True when a PNG's chunks run whole up to its end chunk.
bool png_completo(const QByteArray &bytes) {
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 n = bytes.size();
    qint64 i = 8; // the signature
    while (i + 12 <= n) {
        const qint64 largo =
            qint64(d[i]) << 24 | qint64(d[i + 1]) << 16 | qint64(d[i + 2]) << 8 | qint64(d[i + 3]);
        const bool fin = std::memcmp(d + i + 4, "IEND", 4) == 0;
        i += 12 + largo;
        if (i > n) return false;
        if (fin) return true;
    }
    return false;
}

// The format of the picture `archivo` by its name: only those the
// program's files are in. A picture is never decoded by what its content
// looks like: a reader that guesses asks every image plug-in installed, and
// some (SVG) read further files that the content names.
QByteArray formato_por_nombre(const QString &archivo) {
    const QByteArray sufijo = QFileInfo(archivo).suffix().toLower().toLatin1();
    for (const char *conocido : {"png", "gif", "ico"})
        if (sufijo == conocido) return sufijo;
    return {};
}

// Decodes the pictures of `bytes` within `limites`, each only after its
// header gave a sane size; nothing when the file is not wholly usable. The
// reader is told the format and not to look further, so that it takes only
// the toolkit's own reader of that format (PNG), or the one plug-in for it
// (GIF, ICO), and loads no other.
std::vector<QImage> decodificar(const QString &archivo, QByteArray bytes, const Limites &limites) {
    const QByteArray formato = formato_por_nombre(archivo);
    if (bytes.isEmpty() || formato.isEmpty()) return {};
    // A file cut short counts as unusable, not as half a picture.
    if ((formato == "gif" && !gif_completo(bytes)) || (formato == "png" && !png_completo(bytes)))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer, formato);
    lector.setAutoDetectImageFormat(false);
    lector.setDecideFormatFromContent(false);
    if (!lector.canRead()) return {}; // not of its name's format
    std::vector<QImage> imagenes;
    qint64 pixeles = 0;
    for (int i = 0;; ++i) {
        if (i > 0 && !lector.jumpToNextImage()) break;
        if (i == limites.imagenes) {
            if (limites.todas) return {};
            break;
        }
        if (!tamano_sensato(lector.size(), limites.lado)) return {};
        QImage imagen = lector.read();
        if (imagen.isNull() || !tamano_sensato(imagen.size(), limites.lado)) return {};
        pixeles += qint64(imagen.width()) * imagen.height();
        if (pixeles > limites.pixeles) return {};
        imagenes.push_back(std::move(imagen));
    }
    return imagenes;
}

QImage decodificar_una(const QString &archivo, const QByteArray &bytes) {
    std::vector<QImage> imagenes = decodificar(archivo, bytes, limites_de_imagen);
    return imagenes.empty() ? QImage() : imagenes.front();
}

// The icon of a picture read from its file, with its high-density variants
// if it has any. At scale 1, and wherever the toolkit asks without a scale,
// it draws what a plain icon of the 1x picture draws, but it hands out the
// pixmap it holds rather than a copy kept in the toolkit's pixmap cache,
// where every replaced picture would stay until the cache is full. Asked at
// a scale above 1, it draws the variant of the nearest scale at or above it
// (or the largest), at the size and place of the 1x picture, in the
// screen's pixels; without variants, the 1x picture as a plain icon would.
// A variant is decoded the first time a scale asks for it, and no other.
class MotorDeImagen : public QIconEngine {
public:
    struct Variante {
        int escala;
        QString archivo;
        QByteArray bytes;
        bool decodificada = false;
        QImage imagen; // null when unusable
    };

    MotorDeImagen(QPixmap pixmap, std::vector<Variante> variantes, qreal ampliacion)
        : pixmap_(std::move(pixmap)), tamano_(pixmap_.size()), variantes_(std::move(variantes)),
          ampliacion_(ampliacion) {
        base_.addPixmap(pixmap_, QIcon::Normal, QIcon::Off);
    }

    void paint(QPainter *pintor, const QRect &rect, QIcon::Mode modo,
               QIcon::State estado) override {
        if (ampliacion_ == 1) {
            base_.paint(pintor, rect, Qt::AlignCenter, modo, estado);
            return;
        }
        const QPixmap hecho = a_escala(rect.size(), modo, estado, 1);
        pintor->drawPixmap(rect.x() + (rect.width() - hecho.width()) / 2,
                           rect.y() + (rect.height() - hecho.height()) / 2, hecho);
    }
    QPixmap pixmap(const QSize &tamano, QIcon::Mode modo, QIcon::State estado) override {
        if (ampliacion_ != 1) return a_escala(tamano, modo, estado, 1);
        // A picture that fits is drawn as it is (in the active mode, as the
        // style makes it, which is mostly the same pixmap).
        if ((modo == QIcon::Normal || modo == QIcon::Active) && estado == QIcon::Off &&
            pixmap_.width() <= tamano.width() && pixmap_.height() <= tamano.height())
            return modo == QIcon::Normal ? pixmap_ : del_estilo(modo, pixmap_);
        return base_.pixmap(tamano, modo, estado);
    }
    QSize actualSize(const QSize &tamano, QIcon::Mode modo, QIcon::State estado) override {
        if (ampliacion_ == 1) return base_.actualSize(tamano, modo, estado);
        return donde_va(tamano).toSize();
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State estado) override {
#else
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State estado) const override {
#endif
        return base_.availableSizes(modo, estado);
    }
    QString key() const override { return QStringLiteral("kovlix_imagen"); }
    QIconEngine *clone() const override { return new MotorDeImagen(*this); }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool isNull() override { return base_.isNull(); }
    QPixmap scaledPixmap(const QSize &tamano, QIcon::Mode modo, QIcon::State estado,
                         qreal escala) override {
        // Qt 6.8 asks with the icon's own size, in the layout's pixels;
        // earlier releases (and the hook below) with that size times the
        // scale. Taken as the screen's pixels, the former would draw the
        // picture for a smaller icon, which the toolkit then shows at scale
        // 1, enlarged and blurred. The toolkit loaded decides, not the one
        // built against.
        static const bool tamano_de_la_disposicion =
            QLibraryInfo::version() >= QVersionNumber(6, 8);
        return a_escala(tamano_de_la_disposicion ? tamano * escala : tamano, modo, estado, escala);
    }
#endif
    void virtual_hook(int id, void *datos) override {
        switch (id) {
        case QIconEngine::ScaledPixmapHook: {
            auto *pedido = static_cast<QIconEngine::ScaledPixmapArgument *>(datos);
            pedido->pixmap = a_escala(pedido->size, pedido->mode, pedido->state, pedido->scale);
            break;
        }
        case QIconEngine::IsNullHook: *static_cast<bool *>(datos) = base_.isNull(); break;
        default: QIconEngine::virtual_hook(id, datos);
        }
    }

private:
    // The size the 1x picture takes within an icon of `limite`: its own
    // (times the layout's factor), not enlarged further, scaled down to fit
    // the icon size if it is larger.
    QSizeF donde_va(const QSizeF &limite) const {
        QSizeF logico = QSizeF(tamano_) * ampliacion_;
        if (logico.width() > limite.width() || logico.height() > limite.height())
            logico.scale(limite, Qt::KeepAspectRatio);
        return logico;
    }

    // `tamano` is the icon size times `escala`, in the screen's pixels.
    QPixmap a_escala(const QSize &tamano, QIcon::Mode modo, QIcon::State estado, qreal escala) {
        // The picture's pixels per pixel of the 1x picture.
        const qreal total = escala * ampliacion_;
        const Variante *variante = total > 1 ? elegir(total) : nullptr;
        if (!variante && ampliacion_ == 1) return base_.pixmap(tamano, modo, estado);
        for (const Hecho &hecho : hechos_)
            if (hecho.tamano == tamano && hecho.escala == escala && hecho.modo == modo &&
                hecho.estado == estado)
                return hecho.pixmap;

        const QSizeF logico = donde_va(QSizeF(tamano) / escala);
        QSize pixeles = (logico * escala).toSize().boundedTo(tamano);
        // Never more pixels than the largest picture or a screen has: at a
        // scale of hundreds (an X screen of a millimetre) the toolkit draws
        // what it gets enlarged, as a plain icon's picture.
        const QSize limite = limite_de_pixeles();
        const bool acotada = pixeles.width() > limite.width() || pixeles.height() > limite.height();
        if (acotada) pixeles = pixeles.scaled(limite, Qt::KeepAspectRatio);
        QImage imagen = variante ? variante->imagen : pixmap_.toImage();
        // Scaled in full colour: Qt 6.4 crashes smoothing some palette
        // pictures (the shipped 2x logo down to 1.5, for one).
        if (imagen.size() != pixeles)
            imagen = imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(pixeles, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The toolkit takes a picture as drawn at the screen's scale only
        // when it fills the asked size in width or in height; the picture
        // is centred on a transparent band that does, and so is still
        // centred on its button. An unscaled screen needs no band.
        QSize lienzo(tamano.width(), pixeles.height());
        if (pixeles.width() * (tamano.height() - pixeles.height()) <
            pixeles.height() * (tamano.width() - pixeles.width()))
            lienzo = QSize(pixeles.width(), tamano.height());
        if (lienzo != pixeles && escala != 1 && !acotada) {
            QImage relleno(lienzo, QImage::Format_ARGB32_Premultiplied);
            relleno.fill(Qt::transparent);
            QPainter pintor(&relleno);
            pintor.drawImage((lienzo.width() - pixeles.width()) / 2,
                             (lienzo.height() - pixeles.height()) / 2, imagen);
            pintor.end();
            imagen = std::move(relleno);
        }
        QPixmap pixmap = QPixmap::fromImage(imagen);
        if (modo != QIcon::Normal) pixmap = del_estilo(modo, pixmap);
        // Set as the toolkit will set it, so that it need not copy it.
        pixmap.setDevicePixelRatio(escala);
        if (hechos_.size() >= 4) hechos_.erase(hechos_.begin());
        hechos_.push_back({tamano, escala, modo, estado, pixmap});
        return pixmap;
    }

    // The largest of the picture's own sizes (its variants', the 1x one's
    // times the layout's factor) and of the screens' in their pixels, each
    // side at most lado_maximo_de_imagen.
    QSize limite_de_pixeles() const {
        QSize limite = (QSizeF(tamano_) * ampliacion_).toSize();
        for (const Variante &v : variantes_) limite = limite.expandedTo(tamano_ * v.escala);
        for (const QScreen *pantalla : QGuiApplication::screens())
            limite = limite.expandedTo(
                (QSizeF(pantalla->geometry().size()) * pantalla->devicePixelRatio()).toSize());
        return limite.boundedTo(QSize(lado_maximo_de_imagen, lado_maximo_de_imagen));
    }

    static QPixmap del_estilo(QIcon::Mode modo, const QPixmap &pixmap) {
        // Without widgets there is no style to ask.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return pixmap;
        QStyleOption opcion;
        opcion.palette = QGuiApplication::palette();
        const QPixmap hecho = QApplication::style()->generatedIconPixmap(modo, pixmap, &opcion);
        return hecho.isNull() ? pixmap : hecho;
    }

    // The variant of the nearest scale at or above `escala`, else the
    // largest below it; one that turns out unusable gives way to the next in
    // that order. Only the variants tried are decoded, so a first draw at
    // 1.25 or 1.5 decodes the @2x one alone.
    const Variante *elegir(qreal escala) {
        std::vector<Variante *> orden;
        for (Variante &v : variantes_) orden.push_back(&v);
        std::sort(orden.begin(), orden.end(), [escala](const Variante *a, const Variante *b) {
            const bool a_cubre = a->escala >= escala, b_cubre = b->escala >= escala;
            if (a_cubre != b_cubre) return a_cubre;
            return a_cubre ? a->escala < b->escala : a->escala > b->escala;
        });
        for (Variante *v : orden) {
            if (!v->decodificada) {
                v->decodificada = true;
                QImage imagen = decodificar_una(v->archivo, v->bytes);
                // A variant of another picture (one left behind when the
                // picture was replaced) would not have this size.
                const QSize esperado = tamano_ * v->escala;
                if (std::abs(imagen.width() - esperado.width()) < v->escala &&
                    std::abs(imagen.height() - esperado.height()) < v->escala)
                    v->imagen = std::move(imagen);
                v->bytes.clear();
            }
            if (!v->imagen.isNull()) return v;
        }
        return nullptr;
    }

    struct Hecho {
        QSize tamano;
        qreal escala;
        QIcon::Mode modo;
        QIcon::State estado;
        QPixmap pixmap;
    };

    QPixmap pixmap_;
    QIcon base_; // a plain icon of pixmap_
    QSize tamano_;
    std::vector<Variante> variantes_;
    qreal ampliacion_;
    std::vector<Hecho> hechos_;
};

} // namespace

QIcon leer_icono(const QString &archivo) {
    QIcon icono;
    for (const QImage &imagen : decodificar(archivo, leer_archivo(archivo), limites_de_icono))
        icono.addPixmap(QPixmap::fromImage(imagen));
    return icono;
}

QString archivo_a_escala(const QString &archivo, int escala) {
    const int barra = archivo.lastIndexOf(QLatin1Char('/'));
    int punto = archivo.lastIndexOf(QLatin1Char('.'));
    if (punto <= barra + 1) punto = archivo.size(); // no suffix (or a hidden file's dot)
    return archivo.left(punto) + QLatin1Char('@') + QString::number(escala) + QLatin1Char('x') +
           archivo.mid(punto);
}

void usar_imagenes_de_alta_densidad() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
}

ImagenDeArchivo::ImagenDeArchivo(QString archivo) : archivo_(std::move(archivo)) {}

QIcon ImagenDeArchivo::leer() {
    // The variants are read beside the picture itself, from the same folder
    // and nowhere else: a variant found elsewhere would be another picture's.
    // Where the picture is found is decided anew at every read.
    const QString ruta = ruta_de_imagen(archivo_);
    std::array<QString, std::tuple_size<decltype(bytes_)>::value> rutas;
    rutas[0] = ruta;
    for (std::size_t i = 0; i < escalas_de_variantes.size(); ++i)
        rutas[i + 1] = archivo_a_escala(ruta, escalas_de_variantes[i]);
    // Files that are the same files, of the same size and last written at
    // the same time, as at the last read are not read again: a step costs
    // a look at each file, however large.
    decltype(identidades_) identidades;
    for (std::size_t i = 0; i < rutas.size(); ++i) identidades[i] = identidad_de_archivo(rutas[i]);
    const bool misma_ampliacion = ampliacion_leida_ == ampliacion_;
    if (leida_ && identidades == identidades_ && misma_ampliacion) return icono_;
    decltype(bytes_) nuevos;
    for (std::size_t i = 0; i < rutas.size(); ++i)
        nuevos[i] = leer_archivo(rutas[i], &identidades[i]);
    identidades_ = identidades;
    if (leida_ && nuevos == bytes_ && misma_ampliacion) return icono_;
    leida_ = true;
    bytes_ = nuevos;
    ampliacion_leida_ = ampliacion_;

    icono_ = QIcon();
    const QImage imagen = decodificar_una(ruta, bytes_[0]);
    if (imagen.isNull()) return icono_;
    std::vector<MotorDeImagen::Variante> variantes;
    for (std::size_t i = 0; i < escalas_de_variantes.size(); ++i)
        if (!bytes_[i + 1].isEmpty())
            variantes.push_back({escalas_de_variantes[i],
                                 archivo_a_escala(ruta, escalas_de_variantes[i]), bytes_[i + 1],
                                 false, QImage()});
    icono_ =
        QIcon(new MotorDeImagen(QPixmap::fromImage(imagen), std::move(variantes), ampliacion_));
    return icono_;
}

} // namespace kovlix
