// Keeps a window in front of another one.
#pragma once

class QWidget;

namespace kovlix {

// While `ventana` is shown, activating or clicking `principal`, or bringing
// it back from minimized, brings `ventana` back to the front (restored if it
// was minimized), so that it can never end up hidden behind it. Clicks on
// `principal` still reach their widgets. Lasts as long as `ventana` exists.
// Called right after `ventana` is first shown, with `principal` its
// transient parent: on Wayland it also tells the compositor that `ventana`
// is a dialog of `principal`, so that mutter opens it on `principal`.
void mantener_delante(QWidget *principal, QWidget *ventana);

// Gives `ventana` the keyboard where the toolkit can. On Wayland only the
// compositor's activation protocol can, which mantener_delante speaks; the
// toolkit's own request would do nothing there, or warn.
void activar_ventana(QWidget *ventana);

} // namespace kovlix
