#!/usr/bin/env bash
# What the two windows tell the window manager on X11, read with xprop from
# a private X server with openbox (con_xvfb.sh --wm): the desktop entry's
# name that kwin matches (_KDE_NET_WM_DESKTOP_FILE), a fixed size, and the
# buttons a frame may offer (_MOTIF_WM_HINTS): no maximize on either fixed
# window, no minimize on the error window.
#
# Usage: con_xvfb.sh --wm propiedades_x11.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"

entorno_privado
(cd "$imagenes" && exec env PATH="$temporal/bin:$PATH" "$programa" >/dev/null \
    2>"$temporal/errores.txt") &
pid=$!

archivo_de_escritorio() {
    xprop -id "$1" _KDE_NET_WM_DESKTOP_FILE |
        grep -qxF '_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = "example.kovlix.Calculadora"'
}
# WM_NORMAL_HINTS: the minimum and the maximum size are the window's size.
tamano_fijo() {
    local hints minimo maximo
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    minimo=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
    maximo=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
    origen "$1"
    echo "    minimum $minimo, maximum $maximo, window $ANCHO by $ALTO"
    [ -n "$minimo" ] && [ "$minimo" = "$maximo" ] && [ "$minimo" = "$ANCHO by $ALTO" ]
}
# _MOTIF_WM_HINTS = flags, functions, decorations, ...: with the functions
# given (flag 1), those named are offered (minimize 8, maximize 16), and so
# are their buttons (decorations: minimize 32, maximize 64).
sin_botones() {
    local sin=$1 hints flags funciones decoraciones
    hints=$(xprop -id "$2" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ' ')
    echo "    _MOTIF_WM_HINTS = $hints"
    IFS=, read -r flags funciones decoraciones _ <<<"$hints"
    [ -n "$decoraciones" ] || return 1
    case $sin in
    maximizar) funcion=16 decoracion=64 ;;
    minimizar) funcion=8 decoracion=32 ;;
    esac
    ((flags & 1)) && ! ((funciones & funcion)) && ! ((decoraciones & decoracion))
}

comprobar "the main window maps" esperar_ventana
comprobar "  it names the desktop entry" esperar archivo_de_escritorio "$ventana"
comprobar "  its size is fixed" tamano_fijo "$ventana"
comprobar "  it offers no maximize" sin_botones maximizar "$ventana"
clic 655 216 # Calcular, the fields empty: an invalid run
error=$(buscar_ventana '^Error$')
comprobar "an invalid run maps the error window" test -n "$error"
if [ -n "$error" ]; then
    comprobar "  it names the desktop entry" esperar archivo_de_escritorio "$error"
    comprobar "  its size is fixed" tamano_fijo "$error"
    comprobar "  it offers no maximize" sin_botones maximizar "$error"
    comprobar "  nor minimize" sin_botones minimizar "$error"
fi
comprobar "nothing on standard error" test ! -s "$temporal/errores.txt"
[ -s "$temporal/errores.txt" ] && cat "$temporal/errores.txt"
resumen
