#!/usr/bin/env bash
# The real program under the X11 window managers that desktops run: mutter
# (GNOME on Xorg), kwin (KDE Plasma on X11) and openbox. One window manager
# per run, in a private X server and a private D-Bus session; the same
# checks for each (the table below). Driven only from outside, with real X
# events from xdotool; the stacking order is read from the root window
# (_NET_CLIENT_LIST_STACKING, bottom first), the keyboard from
# _NET_ACTIVE_WINDOW, and a stand-in browser launcher records every page the
# program opens.
#
# Usage (the X server first, so that the D-Bus session sees its display):
#   con_xvfb.sh dbus-run-session -- escritorios.sh WM PROGRAM IMAGES_DIR
#   con_xvfb.sh --pantalla 1366x768 dbus-run-session -- \
#       escritorios.sh --ppp 144 openbox PROGRAM IMAGES_DIR
# WM is mutter, kwin or openbox. With --ppp N the X resources ask for N dots
# per inch (Xft.dpi, 144 is 150 %), and only the window's size and place are
# checked.
#
# A window manager that is not installed or does not start here is skipped
# (exit status 77), unless KOVLIX_SIN_SALTOS=1, which makes a skip a failure.
ppp=""
if [ "${1:-}" = --ppp ]; then
    ppp=$2
    shift 2
fi
gestor=$1
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$2" "$3"
gestor_pid=""
limpiar() { parar "$gestor_pid"; }

saltar() {
    echo "skipped: $*"
    if [ "${KOVLIX_SIN_SALTOS:-0}" = 1 ]; then
        echo "KOVLIX_SIN_SALTOS=1: a skipped window manager is a failure"
        exit 1
    fi
    exit 77
}

case $gestor in
mutter) orden=(mutter --x11 --replace --sm-disable) ;;
kwin) orden=(kwin_x11 --replace) ;;
openbox) orden=(openbox --sm-disable) ;;
*)
    echo "unknown window manager: $gestor (mutter, kwin or openbox)"
    exit 2
    ;;
esac
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "needs a private D-Bus session: con_xvfb.sh dbus-run-session -- $0 ..."
    exit 2
fi
command -v "${orden[0]}" >/dev/null 2>&1 || saltar "${orden[0]} is not installed"

# --- the window manager
# Settings, caches and runtime files of its own: none read from or left in
# the user's folders, and none shared with another run at the same time.
mkdir -m 700 "$temporal/config" "$temporal/cache" "$temporal/datos" "$temporal/runtime"
export XDG_CONFIG_HOME="$temporal/config" XDG_CACHE_HOME="$temporal/cache" \
    XDG_DATA_HOME="$temporal/datos" XDG_RUNTIME_DIR="$temporal/runtime"
# Its helpers and the toolkit's platform theme read the desktop from these.
case $gestor in
mutter) export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 ;;
kwin) export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11 ;;
esac
"${orden[@]}" >"$temporal/gestor.log" 2>&1 &
gestor_pid=$!
# Ready once it has named itself on the root window and says that it keeps
# the stacking list and the active window.
gestor_listo() {
    kill -0 "$gestor_pid" 2>/dev/null || return 2
    local soporte
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || return 1
    soporte=$(timeout 5 xprop -root _NET_SUPPORTED 2>/dev/null) || return 1
    grep -q _NET_ACTIVE_WINDOW <<<"$soporte" && grep -q _NET_CLIENT_LIST_STACKING <<<"$soporte"
}
listo=1
for _ in $(seq 600); do # 30 s at most, for a loaded machine
    gestor_listo
    listo=$?
    [ "$listo" = 1 ] || break
    sleep 0.05
done
if [ "$listo" != 0 ]; then
    echo "$gestor did not start:"
    tail -n 30 "$temporal/gestor.log"
    gestor_pid=""
    saltar "$gestor does not start here"
fi
echo "$gestor is running"

# --- the program, with a stand-in launcher that records each page opened
navegador_falso "$temporal"
: >"$KOVLIX_REGISTRO"
if [ -n "$ppp" ]; then
    printf 'Xft.dpi: %s\n' "$ppp" | xrdb -nocpp -merge
fi
(cd "$imagenes" && exec env PATH="$temporal/bin:$PATH" "$programa" \
    >"$temporal/traza.txt" 2>"$temporal/errores.txt") &
pid=$!

al_fallar() {
    echo "    stacking (bottom first): $(pila | tr '\n' ' ')"
    echo "    active: $(activa) main: $(hex "${ventana:-0}") error: $(hex "${error:-0}")"
    echo "    trace: $(tr '\n' '|' <"$temporal/traza.txt")"
    echo "    pages opened: $(tr '\n' '|' <"$KOVLIX_REGISTRO")"
}

hex() { printf '0x%x' "$1"; }
# The managed windows, bottom first, and the one with the keyboard.
pila() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n'; }
activa() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
gestionada() { pila | grep -qix "$(hex "$1")"; }
# The error window is above the main window in the stacking order.
encima() {
    local lista orden_error orden_ventana
    lista=$(pila)
    orden_error=$(grep -nix "$(hex "$error")" <<<"$lista" | cut -d: -f1)
    orden_ventana=$(grep -nix "$(hex "$ventana")" <<<"$lista" | cut -d: -f1)
    [ -n "$orden_error" ] && [ -n "$orden_ventana" ] && [ "$orden_error" -gt "$orden_ventana" ]
}
# ... and has the keyboard.
encima_y_activa() { encima && [ "$(activa)" = "$(hex "$error")" ]; }
# A condition that comes to hold and then keeps holding: ten reads in a row
# over about a second, within 30 s. A read that fails starts the count again,
# since a window manager that is slow to take a click may show, for a moment,
# the order from before the program answered it.
se_mantiene() {
    local seguidas=0
    for _ in $(seq 300); do
        if "$@"; then
            seguidas=$((seguidas + 1))
            [ "$seguidas" -ge 10 ] && return 0
        else
            seguidas=0
        fi
        sleep 0.1
    done
    return 1
}
pagina_no_abierta() {
    [ ! -s "$KOVLIX_REGISTRO" ] && ! grep -qx 'Se clickeo el logo' "$temporal/traza.txt"
}
tamano() { origen "$1" && [ "$ANCHO" = "$2" ] && [ "$ALTO" = "$3" ]; }
en_pantalla() {
    local pantalla
    pantalla=$(xwininfo -root | sed -n 's/.*geometry \([0-9]*x[0-9]*\).*/\1/p')
    origen "$1"
    echo "    window at $X,$Y, $ANCHO x $ALTO; screen $pantalla"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + ANCHO)) -le "${pantalla%x*}" ] &&
        [ $((Y + ALTO)) -le "${pantalla#*x}" ]
}
# Roughly this size: a scaled layout may round a pixel either way.
cerca_de() {
    origen "$1"
    echo "    window is $ANCHO x $ALTO"
    [ $((ANCHO - $2)) -ge -2 ] && [ $((ANCHO - $2)) -le 2 ] &&
        [ $((ALTO - $3)) -ge -2 ] && [ $((ALTO - $3)) -le 2 ]
}
# Sets error to the error window once one is shown. When none is, error
# keeps the last one (which still exists): the X tools would wait for a
# click to choose a window if they were given none.
error_mapeada() {
    local nueva
    nueva=$(buscar_ventana '^Error$') || return 1
    error=$nueva
}
# An invalid run: the fields are empty or hold a zero count of pieces.
corrida_invalida() {
    clic 655 216
    error_mapeada
}
aceptar() {
    origen "$error"
    xdotool mousemove $((X + 156)) $((Y + 86)) click 1
}

comprobar "the main window maps" esperar_ventana
comprobar "  and the window manager manages it" esperar gestionada "$ventana"
if [ "$fallidas" -gt 0 ]; then
    echo "$gestor: no main window to check"
    exit 1
fi

if [ -n "$ppp" ]; then
    # 795 x 407 at the factor the resources ask for, 1.5 for 144, not
    # rounded up to 2.
    ancho=$(((795 * ppp + 48) / 96))
    alto=$(((407 * ppp + 48) / 96))
    comprobar "at $ppp dpi the window is about $ancho x $alto" cerca_de "$ventana" "$ancho" "$alto"
    comprobar "  and lies whole on the screen" en_pantalla "$ventana"
    echo "$pasadas passed, $fallidas failed"
    [ "$fallidas" -eq 0 ]
    exit
fi

comprobar "it maps at its fixed size, 795 x 407" tamano "$ventana" 795 407
clase() { xprop -id "$ventana" WM_CLASS | grep -qxF 'WM_CLASS(STRING) = "kovlix-calculadora", "kovlix-calculadora"'; }
comprobar "its WM_CLASS names the program (the desktop entry's StartupWMClass)" clase
sin_ayuda() { ! xprop -id "$1" WM_PROTOCOLS | grep -q _NET_WM_CONTEXT_HELP; }
comprobar "its frame has no context-help button" sin_ayuda "$ventana"

# --- the error window opens above the main window, with the keyboard
comprobar "an invalid run maps the error window" corrida_invalida
if [ -z "${error:-}" ]; then
    echo "$gestor: no error window to check"
    exit 1
fi
comprobar "  the window manager manages it" esperar gestionada "$error"
comprobar "  above the main window, with the keyboard" se_mantiene encima_y_activa
comprobar "  its frame has no context-help button" sin_ayuda "$error"

# Where the error window does not cover the main window's empty middle
# (120, 300: between the logo and the banner).
timeout 10 xdotool windowmove --sync "$error" $((X0 + 400)) $((Y0 + 100)) >/dev/null 2>&1
fuera_del_error() {
    origen "$error"
    local x=$((X0 + 120)) y=$((Y0 + 300))
    [ "$x" -lt "$X" ] || [ "$x" -ge $((X + ANCHO)) ] || [ "$y" -lt "$Y" ] || [ "$y" -ge $((Y + ALTO)) ]
}
comprobar "the error window moves off the main window's middle" esperar fuera_del_error
clic 120 300
comprobar "a click on the main window leaves it above, with the keyboard" se_mantiene encima_y_activa
timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
comprobar "so does activating the main window" se_mantiene encima_y_activa

# --- keys typed into the locked main window do not open the page
# At once after the activation: the keys reach the main window before the
# error window takes the keyboard back.
teclas_en_la_ventana() {
    timeout 10 xdotool windowactivate --sync "$ventana" key "$@" >/dev/null 2>&1
}
teclas_en_la_ventana space
teclas_en_la_ventana Return
clic 120 300
xdotool key space
sleep 1 # for a page that would open
comprobar "space and Return typed into the locked main window open no page" pagina_no_abierta

# --- minimized, it comes back with the main window
# (A key above may have pressed Aceptar once the error window had the
# keyboard again; then a new invalid run shows a new one.) The error window
# alone, as a "show desktop" or a keyboard shortcut leaves it, and the main
# window, which takes it along; each where the window manager offers it.
minimizable() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE; }
iconica() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
ambas_minimizadas() { iconica "$ventana" && iconica "$error"; }
for cual in error ventana; do
    visible "$error" || comprobar "another invalid run maps an error window" corrida_invalida
    if [ "$cual" = error ]; then quien="the error window"; else quien="the main window"; fi
    if ! minimizable "${!cual}"; then
        echo "    ($gestor offers no minimize for $quien)"
        continue
    fi
    # It may come back at once (the window manager hands the keyboard to the
    # main window, which brings it back), faster than its state can be read;
    # so the change is seen as an event: its unmapping, or a new WM_STATE
    # (a compositing manager may hide the window without unmapping it). The
    # watcher is listening once it reports a property set for the purpose.
    xev -id "$error" -event structure -event property >"$temporal/sucesos.txt" 2>/dev/null &
    espia=$!
    escuchando() {
        xprop -id "$error" -f _KOVLIX_PRUEBA 8s -set _KOVLIX_PRUEBA si 2>/dev/null
        grep -q _KOVLIX_PRUEBA "$temporal/sucesos.txt"
    }
    esperar escuchando
    xdotool windowminimize "${!cual}"
    comprobar "with $quien minimized the error window is iconified" \
        esperar grep -qE '^UnmapNotify|\(WM_STATE\)' "$temporal/sucesos.txt"
    kill "$espia" 2>/dev/null
    wait "$espia" 2>/dev/null
    # As a dialog and its parent: the pair goes, and stays gone.
    comprobar "  the main window with it, and both stay minimized" se_mantiene ambas_minimizadas
    timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
    comprobar "  activating the main window brings it back, above, with the keyboard" \
        se_mantiene encima_y_activa
done

# --- a click on the logo still opens the page, and Aceptar unlocks
# The error window of the last invalid run is wherever the window manager
# put it, perhaps over the logo: it is moved off first.
timeout 10 xdotool windowmove --sync "$error" $((X0 + 400)) $((Y0 + 100)) >/dev/null 2>&1
fuera_del_logo() {
    origen "$error"
    local x=$((X0 + 115)) y=$((Y0 + 140))
    [ "$x" -lt "$X" ] || [ "$x" -ge $((X + ANCHO)) ] || [ "$y" -lt "$Y" ] || [ "$y" -ge $((Y + ALTO)) ]
}
esperar fuera_del_logo
clic 115 140
comprobar "a click on the logo opens the page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
comprobar "  once" test "$(wc -l <"$KOVLIX_REGISTRO")" = 1
comprobar "  and the error window is still above" se_mantiene encima
aceptar
comprobar "Aceptar unmaps the error window" esperar no_visible "$error"
desbloqueada() {
    escribir costokw 10
    escribir insumo 900
    escribir horas 2
    escribir minutos 30
    escribir peso 50
    escribir piezas 1
    clic 655 216
    esperar grep -qx 'salio bien' "$temporal/traza.txt"
}
comprobar "  and the fields and Calcular work again" desbloqueada

timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "Escape ends the program with status 0" termina_con 0

resumen "$gestor"
