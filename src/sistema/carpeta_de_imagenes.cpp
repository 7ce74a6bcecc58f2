#include "carpeta_de_imagenes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstdint>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kovlix {

namespace {

// The number `texto` holds whole, in `base`.
template <typename Numero> bool leer_numero(const QByteArray &texto, int base, Numero &numero) {
    const char *fin = texto.constData() + texto.size();
    const auto hecho = std::from_chars(texto.constData(), fin, numero, base);
    return hecho.ec == std::errc() && hecho.ptr == fin && !texto.isEmpty();
}

// archivo_del_programa, found in /proc/self/maps: /proc/self/exe (the
// toolkit's applicationDirPath) names the dynamic loader when the program
// was started through it. The file is checked to be the one mapped.
// /proc/self/maps runs to hundreds of lines.
QString buscar_archivo_del_programa() {
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (!mapas.open(QIODevice::ReadOnly)) return {};
    const auto codigo = reinterpret_cast<std::uintptr_t>(&buscar_archivo_del_programa);
    for (const QByteArray &linea : mapas.readAll().split('\n')) {
        // start-end perms offset major:minor inode path (which may hold spaces)
        int i = 0;
        auto campo = [&] {
            while (i < linea.size() && linea[i] == ' ') ++i;
            const int desde = i;
            while (i < linea.size() && linea[i] != ' ') ++i;
            return linea.mid(desde, i - desde);
        };
        const QList<QByteArray> zona = campo().split('-');
        std::uintptr_t inicio = 0, fin = 0;
        if (zona.size() != 2 || !leer_numero(zona[0], 16, inicio) ||
            !leer_numero(zona[1], 16, fin) || codigo < inicio || codigo >= fin)
            continue;
        campo(); // perms
        campo(); // offset
        const QList<QByteArray> dispositivo = campo().split(':');
        const QByteArray texto_del_nodo = campo();
        while (i < linea.size() && linea[i] == ' ') ++i;
        const QByteArray ruta = linea.mid(i);
        unsigned mayor = 0, menor = 0;
        unsigned long long nodo = 0;
        struct stat datos;
        if (dispositivo.size() != 2 || !leer_numero(dispositivo[0], 16, mayor) ||
            !leer_numero(dispositivo[1], 16, menor) || !leer_numero(texto_del_nodo, 10, nodo) ||
            !ruta.startsWith('/') || ::stat(ruta.constData(), &datos) != 0 ||
            !S_ISREG(datos.st_mode) || datos.st_ino != nodo || major(datos.st_dev) != mayor ||
            minor(datos.st_dev) != menor)
            return {};
        return QFileInfo(QFile::decodeName(ruta)).canonicalFilePath();
    }
    return {};
}

// Anything by that name, a dangling symbolic link included.
bool hay_algo(const QString &ruta) {
    QFileInfo datos(ruta);
    return datos.exists() || datos.isSymLink();
}

} // namespace

QString archivo_del_programa() {
    // Found once, since where the program was loaded from does not change.
    static const QString archivo = buscar_archivo_del_programa();
    return archivo;
}

QString carpeta_del_programa() {
    const QString archivo = archivo_del_programa();
    return archivo.isEmpty() ? QString() : QFileInfo(archivo).path();
}

QString carpeta_de_imagenes_instalada() {
    if (!QCoreApplication::instance()) return {};
    // The program's folder with its links resolved, so a link to the
    // program from elsewhere still finds the pictures beside the real one.
    // Unknown, no folder is guessed.
    const QString programa = carpeta_del_programa();
    if (programa.isEmpty()) return {};
    return QDir::cleanPath(programa + QLatin1Char('/') +
                           QStringLiteral(KOVLIX_IMAGENES_DESDE_EL_PROGRAMA));
}

QString ruta_de_imagen(const QString &nombre, const QString &carpeta_instalada) {
    if (carpeta_instalada.isEmpty() || hay_algo(nombre)) return nombre;
    const QString instalada = carpeta_instalada + QLatin1Char('/') + nombre;
    return hay_algo(instalada) ? instalada : nombre;
}

QString ruta_de_imagen(const QString &nombre) {
    return ruta_de_imagen(nombre, carpeta_de_imagenes_instalada());
}

} // namespace kovlix
