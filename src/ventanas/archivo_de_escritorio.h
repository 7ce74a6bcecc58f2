// The desktop entry's name on a window, for window managers on X11.
#pragma once

class QWidget;

namespace kovlix {

// On X11, writes the program's desktop entry (QGuiApplication's
// desktopFileName) on the native window of `ventana` as
// _KDE_NET_WM_DESKTOP_FILE, by which kwin finds the entry, and so the name
// and icon it shows for the window. Qt 5 writes it only under Plasma's
// platform theme, Qt 6 nowhere. Creates the native window; does nothing on
// another platform or without a desktop entry's name.
void nombrar_archivo_de_escritorio(QWidget *ventana);

} // namespace kovlix
