#include "delante.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kovlix {

namespace {

// Watches the main window (the widget, for its activation, and its native
// window, which sees every mouse event before any child widget does). A
// window manager raises the window that is clicked or activated, so the
// other window is raised again right after. It is only activated once no
// mouse button is down: a button of the main window that lost the focus in
// the middle of its click would not take it.
class Delante : public QObject {
public:
    Delante(QWidget *principal, QWidget *ventana) : QObject(ventana), ventana(ventana) {
        principal->installEventFilter(this);
        if (QWindow *nativa = principal->windowHandle()) nativa->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *evento) override {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
            traer(false);
            break;
        case QEvent::WindowActivate:
        case QEvent::MouseButtonRelease:
            traer(true);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *ventana;

    void traer(bool activar) {
        if (!ventana->isVisible()) return;
        QPointer<QWidget> destino = ventana;
        QTimer::singleShot(0, ventana, [destino, activar] {
            if (!destino || !destino->isVisible()) return;
            destino->raise();
            if (activar && QGuiApplication::mouseButtons() == Qt::NoButton)
                destino->activateWindow();
        });
    }
};

} // namespace

void mantener_delante(QWidget *principal, QWidget *ventana) { new Delante(principal, ventana); }

} // namespace kovlix
