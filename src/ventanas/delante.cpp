#include "delante.h"

#include "activacion_wayland.h"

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
// other window is raised again right after. It is activated (given the
// keyboard) only once no mouse button is down: a button of the main window
// that lost the focus in the middle of its click would not take the click.
// When the main window is activated by a click, its activation comes just
// before the press, so the activation waits a moment for a press that would
// take it over; the release then activates it.
//
// The two go as a dialog and its parent do: where the window manager lets
// the other window be minimized on its own (kwin does), the main window is
// minimized with it, rather than left locked with nothing on screen to say
// why; and the main window back from minimized brings the other one back in
// front of it.
class Delante : public QObject {
public:
    Delante(QWidget *principal, QWidget *ventana)
        : QObject(ventana), principal(principal), ventana(ventana) {
        activar_luego.setSingleShot(true);
        activar_luego.setInterval(150);
        QObject::connect(&activar_luego, &QTimer::timeout, this, [this] { traer(true); });
        principal->installEventFilter(this);
        if (QWindow *nativa = principal->windowHandle()) nativa->installEventFilter(this);
        ventana->installEventFilter(this);
        // On Wayland the window is never seen minimized: the toolkit asks
        // the compositor to minimize it (as its own title bar's minimize
        // does) and puts it back to its former state at once, since the
        // compositor says nothing of it. The request itself is all there is
        // to follow.
        if (QWindow *nativa = ventana->windowHandle())
            QObject::connect(
                nativa, &QWindow::windowStateChanged, this, [this](Qt::WindowState estado) {
                    if (estado == Qt::WindowMinimized && ActivacionWayland::en_wayland())
                        minimizar_con_la_ventana();
                });
        // mutter opens it on the main window only when it knows it for a
        // dialog of it before its first frame (which the toolkit draws once
        // back in the event loop); neither toolkit's Wayland plug-in says so.
        if (ActivacionWayland::en_wayland()) activacion.como_dialogo(ventana->windowHandle());
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (objeto == ventana) {
            if (evento->type() == QEvent::WindowStateChange) seguir_a_la_ventana();
            return false;
        }
        switch (evento->type()) {
        case QEvent::WindowActivate:
            traer(false);
            if (ventana->isVisible()) activar_luego.start();
            break;
        case QEvent::MouseButtonPress:
            activar_luego.stop();
            traer(false);
            break;
        case QEvent::MouseButtonRelease: traer(true); break;
        case QEvent::WindowStateChange:
            // The main window back from minimized brings the other one back.
            // On Wayland it is never seen minimized (see the constructor):
            // there it comes back activated, which brings the other one.
            if (objeto == principal && !principal->isMinimized() &&
                !ActivacionWayland::en_wayland())
                traer(true, true);
            break;
        default: break;
        }
        return false;
    }

private:
    QPointer<QWidget> principal;
    QWidget *ventana;
    QTimer activar_luego{this};
    // On Wayland raise() and activateWindow() do nothing (see
    // activar_ventana), and a compositor may minimize the other window on
    // its own without telling the program (kwin does, even for a window that
    // belongs to another one): only the compositor's activation brings it
    // back and gives it the keyboard.
    ActivacionWayland activacion;

    // The other window minimized takes the main window along; restored on
    // its own (from a task bar), it brings the main window back.
    void seguir_a_la_ventana() {
        QPointer<QWidget> destino = ventana;
        QTimer::singleShot(0, ventana, [this, destino] {
            if (!destino || !destino->isVisible() || !principal) return;
            // Its state alone: showMinimized() would show the window again
            // as well, and where the window manager has already hidden it
            // with the other one (kwin 6 does), Qt 6.8 maps it anew, some
            // pixels off where it was.
            if (destino->isMinimized() && !principal->isMinimized())
                principal->setWindowState(principal->windowState() | Qt::WindowMinimized);
            else if (!destino->isMinimized() && principal->isMinimized())
                principal->setWindowState(principal->windowState() & ~Qt::WindowMinimized);
        });
    }

    void minimizar_con_la_ventana() {
        QTimer::singleShot(0, ventana, [this] {
            if (principal && ventana->isVisible()) principal->showMinimized();
        });
    }

    // `restaurar`: the main window is back from minimized, and the other
    // one comes back with it.
    void traer(bool activar, bool restaurar = false) {
        if (!ventana->isVisible()) return;
        QPointer<QWidget> destino = ventana;
        // After the event at hand has been delivered in full.
        QTimer::singleShot(0, ventana, [this, destino, activar, restaurar] {
            if (!destino || !destino->isVisible()) return;
            if (destino->isMinimized()) {
                // Minimized on its own, and the main window activated after
                // it: raising or activating it would undo what the user just
                // asked (its own state change takes the main window along).
                if (!restaurar) return;
                destino->setWindowState(destino->windowState() & ~Qt::WindowMinimized);
            }
            destino->raise();
            if (activar && QGuiApplication::mouseButtons() == Qt::NoButton) {
                if (!ActivacionWayland::en_wayland())
                    destino->activateWindow();
                else if (principal && !destino->isActiveWindow())
                    activacion.activar(principal->windowHandle(), destino->windowHandle());
            }
        });
    }
};

} // namespace

void mantener_delante(QWidget *principal, QWidget *ventana) { new Delante(principal, ventana); }

void activar_ventana(QWidget *ventana) {
    if (!ActivacionWayland::en_wayland()) ventana->activateWindow();
}

} // namespace kovlix
