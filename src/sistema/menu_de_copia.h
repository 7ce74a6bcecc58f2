// The context menu of a label whose text can be selected with the mouse:
// "Copy" and "Select All", as the toolkit's own text widgets offer them.
#pragma once

class QLabel;

namespace kovlix {

// Gives `etiqueta` that menu where the toolkit does not: Qt 5's QLabel shows
// it by itself, and this does nothing there; Qt 6.4's shows a menu only over
// a link. The menu belongs to the label.
void dar_menu_de_copia(QLabel *etiqueta);

} // namespace kovlix
