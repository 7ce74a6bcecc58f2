// Stands in for the program when the Wayland compositor goes away under it:
// the program's own descriptors, trace and handler of the toolkit's
// messages, a window of the toolkit's Wayland platform, and a trace full of
// lines (numbered, "linea N xxx...") queued when the window is first drawn.
// Then it writes its folder's file "lista" and waits for the toolkit to end
// it. Usage: caida_del_compositor LINES FOLDER
#include "descriptores.h"
#include "mensajes_qt.h"
#include "traza.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <charconv>
#include <cstring>
#include <string>

namespace {

class Ventana : public QRasterWindow {
public:
    Ventana(int lineas, QString lista) : lineas_(lineas), lista_(std::move(lista)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
        if (lineas_ < 0) return;
        for (int i = 0; i < lineas_; ++i)
            kovlix::traza_del_programa().escribir("linea " + std::to_string(i) + ' ' +
                                                  std::string(std::size_t(i % 97), 'x'));
        lineas_ = -1;
        QFile(lista_).open(QIODevice::WriteOnly);
    }

private:
    int lineas_;
    QString lista_;
};

} // namespace

int main(int argc, char **argv) {
    int lineas = 0;
    if (argc != 3 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), lineas).ec != std::errc())
        return 2;
    kovlix::abrir_descriptores_estandar();
    kovlix::dirigir_traza_a(kovlix::apartar_salida_estandar());
    kovlix::enviar_mensajes_qt_a_los_avisos();
    QGuiApplication aplicacion(argc, argv);
    Ventana ventana(lineas, QFile::decodeName(argv[2]) + QStringLiteral("/lista"));
    ventana.resize(320, 200);
    ventana.show();
    return aplicacion.exec();
}
