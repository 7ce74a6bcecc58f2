// How long one banner step (Ui_trust::cambio_banner, on the window's
// thread) keeps the window from its events, with banner files far larger
// than a banner needs, with files at the size limit that change before
// every step, and with the shipped pictures. Prints the median and the
// longest step of each case, in milliseconds.
// Usage: paso_del_banner IMAGES [STEPS]
#include "prueba1.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const banners[] = {"banner1resize.gif", "banner1resize@2x.gif", "banner1resize@3x.gif",
                               "banner2resize.gif", "banner2resize@2x.gif", "banner2resize@3x.gif"};

// The shipped picture, made `tamano` bytes long (zeros after its end, a
// sparse file: cheap to make, as costly to read as any other).
bool inflar(const QString &imagenes, const char *nombre, qint64 tamano) {
    QFile::remove(nombre);
    if (!QFile::copy(imagenes + '/' + nombre, nombre)) return false;
    return ::truncate(nombre, tamano) == 0;
}

// A byte after the picture's end changed, and the file's time moved on: a
// file rewritten between two steps.
void reescribir(const char *nombre, int paso) {
    const int d = ::open(nombre, O_WRONLY);
    if (d < 0) return;
    struct stat datos;
    ::fstat(d, &datos);
    const char byte = static_cast<char>(paso);
    if (::pwrite(d, &byte, 1, datos.st_size - 1) != 1) std::perror("pwrite");
    const timespec tiempos[2] = {datos.st_atim, {datos.st_mtim.tv_sec + 1, 0}};
    ::futimens(d, tiempos);
    ::close(d);
}

void medir(const char *caso, int pasos, bool cambian) {
    QDialog trust;
    Ui_trust ui;
    montar_ventana_principal(trust, ui);
    ui.clock.stop();
    std::vector<double> ms;
    for (int paso = 0; paso < pasos; ++paso) {
        if (cambian)
            for (const char *nombre : banners) reescribir(nombre, paso);
        const auto inicio = std::chrono::steady_clock::now();
        ui.cambio_banner();
        const auto fin = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(fin - inicio).count());
    }
    std::vector<double> orden = ms;
    std::sort(orden.begin(), orden.end());
    std::printf("%-52s median %8.3f ms  longest %8.3f ms  (%d steps)\n", caso,
                orden[orden.size() / 2], orden.back(), pasos);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: paso_del_banner IMAGES [STEPS]\n");
        return 2;
    }
    int pasos = 20;
    if (argc > 2) std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), pasos);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString imagenes = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QApplication aplicacion(argc, argv);
    QTemporaryDir carpeta;
    if (!carpeta.isValid() || !QDir::setCurrent(carpeta.path())) return 1;
    for (const char *nombre : {"zavirez.png", "rozedurar.ico"})
        QFile::copy(imagenes + '/' + nombre, nombre);

    for (const char *nombre : banners) QFile::copy(imagenes + '/' + nombre, nombre);
    medir("shipped pictures, unchanged", pasos, false);
    for (const char *nombre : banners)
        if (!inflar(imagenes, nombre, 40 << 20)) return 1;
    medir("six banner files of 40 MiB, unchanged", pasos, false);
    medir("six banner files of 40 MiB, rewritten every step", pasos, true);
    for (const char *nombre : banners)
        if (!inflar(imagenes, nombre, 8 << 20)) return 1;
    medir("six banner files of 8 MiB, rewritten every step", pasos, true);
    return 0;
}
