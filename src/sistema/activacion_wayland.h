// Asking a Wayland compositor to activate one of the program's windows.
#pragma once

#include <memory>

class QWindow;

namespace kovlix {

// On Wayland a program can bring a window to the front, and back from
// minimized, only through the compositor's activation protocol: a token
// asked for on behalf of the window that the user is using, then handed
// over for the window to activate. The protocol is spoken by a module of
// its own (src/wayland), loaded only on Wayland. Elsewhere, or without the
// module or the compositor's protocol, this does nothing, and says nothing.
class ActivacionWayland {
public:
    ActivacionWayland();
    ~ActivacionWayland();
    ActivacionWayland(const ActivacionWayland &) = delete;
    ActivacionWayland &operator=(const ActivacionWayland &) = delete;

    // Whether the program runs on Wayland, where QWindow::requestActivate()
    // is no way to activate a window (Qt 5 cannot at all, and warns).
    static bool en_wayland();

    // Asks for `ventana` to be activated, on behalf of `desde`, which holds
    // the user's last input. Nothing happens when `ventana` is gone or
    // hidden by the time the compositor answers.
    void activar(QWindow *desde, QWindow *ventana);

    // Tells the compositor that `ventana`, shown with its transient parent
    // set and not yet drawn, is a dialog of that parent, where it has a way
    // to be told (mutter, which then opens it on its parent).
    void como_dialogo(QWindow *ventana);

private:
    struct Enlace;
    std::unique_ptr<Enlace> enlace;
};

} // namespace kovlix
