#include "tamano_fijo.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kovlix {

namespace {

constexpr Qt::WindowStates agrandada = Qt::WindowMaximized | Qt::WindowFullScreen;

class TamanoFijo : public QObject {
public:
    explicit TamanoFijo(QWidget *ventana) : ventana(ventana) { ventana->installEventFilter(this); }

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (objeto == ventana && evento->type() == QEvent::WindowStateChange &&
            (ventana->windowState() & agrandada)) {
            // Once the change has been delivered in full: on Wayland the
            // toolkit then holds the compositor's maximized state, and asks
            // it to take it back.
            QPointer<QWidget> destino = ventana;
            QTimer::singleShot(0, ventana, [destino] {
                if (destino && (destino->windowState() & agrandada))
                    destino->setWindowState(destino->windowState() & ~agrandada);
            });
        }
        return false;
    }

private:
    QWidget *ventana;
};

} // namespace

void mantener_tamano_fijo(QWidget *ventana) {
    // Not a child of the window, whose children are its widgets alone: it
    // goes with the window all the same.
    auto *filtro = new TamanoFijo(ventana);
    QObject::connect(ventana, &QObject::destroyed, [filtro] { delete filtro; });
}

} // namespace kovlix
