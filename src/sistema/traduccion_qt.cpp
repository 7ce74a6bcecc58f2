#include "traduccion_qt.h"

#include "archivo_regular.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace kovlix {

namespace {

// A translation file names other files it depends on, which the toolkit
// loads first, and those theirs, with no end if one names itself or they
// name each other. The program needs the toolkit's own texts alone, so the
// file is loaded from its bytes without that block. A translation file is
// its 16-byte signature, then blocks: a tag byte, a 32-bit big-endian
// length, the contents.
QByteArray sin_dependencias(const QByteArray &qm) {
    constexpr int firma = 16;
    constexpr unsigned char dependencias = 0x96;
    if (qm.size() < firma) return qm;
    QByteArray limpio = qm.left(firma);
    int i = firma;
    while (i + 5 <= qm.size()) {
        const auto *d = reinterpret_cast<const unsigned char *>(qm.constData()) + i;
        const quint32 largo = quint32(d[1]) << 24 | quint32(d[2]) << 16 | quint32(d[3]) << 8 | d[4];
        if (d[0] == 0 || largo == 0 || largo > quint32(qm.size() - i - 5)) break;
        if (d[0] != dependencias) limpio.append(qm.constData() + i, int(5 + largo));
        i += int(5 + largo);
    }
    limpio.append(qm.mid(i)); // whatever the toolkit would stop at, as it was
    return limpio;
}

// The translator keeps the bytes it was loaded from, which it does not copy.
class TraductorDeQt : public QTranslator {
public:
    explicit TraductorDeQt(QObject *padre) : QTranslator(padre) {}
    bool cargar(const QString &archivo) {
        // A translation of the toolkit's texts is some hundreds of KB.
        constexpr qint64 maximo = 16 * 1024 * 1024;
        QByteArray qm;
        if (!leer_archivo_regular(QFile::encodeName(archivo).constData(), maximo, qm)) return false;
        bytes_ = sin_dependencias(qm);
        return load(reinterpret_cast<const uchar *>(bytes_.constData()), bytes_.size());
    }

private:
    QByteArray bytes_;
};

} // namespace

void traducir_textos_de_qt(const QString &carpeta) {
    QCoreApplication *aplicacion = QCoreApplication::instance();
    const QString nombre = QStringLiteral("traduccion_de_qt");
    if (!aplicacion || aplicacion->findChild<QTranslator *>(nombre, Qt::FindDirectChildrenOnly))
        return;
    auto *traductor = new TraductorDeQt(aplicacion);
    traductor->setObjectName(nombre);
    if (traductor->cargar(carpeta + QStringLiteral("/qtbase_es.qm")))
        QCoreApplication::installTranslator(traductor);
}

void traducir_textos_de_qt() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    traducir_textos_de_qt(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
#else
    traducir_textos_de_qt(QLibraryInfo::location(QLibraryInfo::TranslationsPath));
#endif
}

} // namespace kovlix
