// A focus frame for flat picture buttons, which have no bevel of their own
// that could show the keyboard focus.
#pragma once

class QPushButton;

namespace kovlix {

// Draws a 2 px frame in the palette's highlight colour over `boton`, after
// the button has painted itself, while it has the focus. The frame belongs
// to the button.
void poner_marco_de_foco(QPushButton *boton);

} // namespace kovlix
