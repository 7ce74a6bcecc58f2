// Keeps a window of fixed size at its size.
#pragma once

class QWidget;

namespace kovlix {

// `ventana`, whose size is fixed, is put back to that size whenever it ends
// up maximized or full screen. The window flags ask for no maximize, which
// window managers honour on X11; on Wayland under GNOME the toolkit draws
// the title bar itself, and Qt 6's offers maximize (6.4's always, 6.8's
// where GNOME's button layout has it), and takes a double click on the title
// bar for it, whatever the flags and the size limits say. Lasts as long as
// `ventana`.
void mantener_tamano_fijo(QWidget *ventana);

} // namespace kovlix
