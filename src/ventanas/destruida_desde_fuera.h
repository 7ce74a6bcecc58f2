// A window of the program destroyed by another X client.
#pragma once

#include <functional>

class QWidget;

namespace kovlix {

// On X11 any client may destroy any window (`xdotool windowclose` does): the
// toolkit takes no notice, and its widget stays shown for a window that is
// no more. Runs `al_irse` once, from the event loop, when that happens to the
// native window of `ventana`, and from then on keeps quiet the errors that
// the toolkit's requests on that window bring (hiding it, deleting it): they
// are expected and say nothing to the user. Does nothing on another platform.
void al_destruirla_desde_fuera(QWidget *ventana, std::function<void()> al_irse);

} // namespace kovlix
