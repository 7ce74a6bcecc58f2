#!/usr/bin/env bash
# The error window kept in front by the program itself, in a private X
# server without a window manager (con_xvfb.sh without --wm), where nothing
# else raises a window: the main window is raised over the error window from
# outside (as a task bar would, with xdotool), and a click on the main window
# must bring the error window back above it in the X server's stacking order
# (the root window's children, top first; without a window manager the
# program's windows are the root's own children).
#
# Usage: con_xvfb.sh sin_gestor.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"

entorno_privado
(cd "$imagenes" && exec env PATH="$temporal/bin:$PATH" "$programa" >/dev/null \
    2>"$temporal/errores.txt") &
pid=$!

# encima A B: window A is above window B in the stacking order.
encima() {
    local arriba
    arriba=$(xwininfo -root -children | grep -oE "^ +($(printf '0x%x' "$1")|$(printf '0x%x' "$2")) " |
        head -n 1 | tr -d ' ')
    [ "$arriba" = "$(printf '0x%x' "$1")" ]
}

con_el_teclado() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

comprobar "the main window maps" esperar_ventana
# Activated first, by a click on a free place: the click on Calcular then
# activates nothing. (The main window activated while the error window is up
# has the program raise the error window again, at once and a moment later,
# which would race the raise from outside below.)
clic 60 300
comprobar "  a click on it gives it the keyboard" esperar con_el_teclado "$ventana"
clic 655 216 # Calcular, the fields empty: an invalid run
error=$(buscar_ventana '^Error$')
comprobar "an invalid run maps the error window" test -n "$error"
if [ -n "$error" ]; then
    comprobar "  above the main window" esperar encima "$error" "$ventana"
    xdotool windowraise "$ventana"
    # Seen first, so that what follows is the program's doing.
    comprobar "the main window raised from outside is above it" esperar encima "$ventana" "$error"
    clic 60 300 # a free place of the main window, beside the logo
    comprobar "a click on the main window brings the error window back above it" \
        esperar encima "$error" "$ventana"
fi
comprobar "nothing on standard error" test ! -s "$temporal/errores.txt"
[ -s "$temporal/errores.txt" ] && cat "$temporal/errores.txt"
resumen
