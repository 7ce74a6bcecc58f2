// The context menu of a label whose text can be selected with the mouse:
// "Copy" and "Select All", as the toolkit's own text widgets offer them.
#pragma once

class QLabel;

namespace kovlix {

// Gives `etiqueta` that menu, which Qt 6.4's QLabel shows only over a link
// (Qt 5's shows it by itself, and the Qt 5 build has no such function). The
// menu belongs to the label.
void dar_menu_de_copia(QLabel *etiqueta);

} // namespace kovlix
