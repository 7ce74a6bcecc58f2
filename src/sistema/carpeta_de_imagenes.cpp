#include "carpeta_de_imagenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kovlix {

namespace {

// Anything by that name, a dangling symbolic link included.
bool hay_algo(const QString &ruta) {
    QFileInfo datos(ruta);
    return datos.exists() || datos.isSymLink();
}

} // namespace

QString carpeta_de_imagenes_instalada() {
    if (!QCoreApplication::instance()) return {};
    // The executable's folder with its links resolved, so a link to the
    // program from elsewhere still finds the pictures beside the real one.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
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
