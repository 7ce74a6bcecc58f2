#!/usr/bin/env bash
# The real program under the X11 sessions that desktops run: mutter and
# gnome-shell (GNOME on Xorg), kwin (KDE Plasma on X11) and openbox. One
# window manager per run, in a private X server and a private D-Bus session;
# the same checks for each (the table below). Driven only from outside, with
# real X events from xdotool; the stacking order is read from the root window
# (_NET_CLIENT_LIST_STACKING, bottom first), the keyboard from
# _NET_ACTIVE_WINDOW, the pixels with ImageMagick, and a stand-in browser
# launcher records every page the program opens.
#
# Usage (the X server first, so that the D-Bus session sees its display):
#   con_xvfb.sh dbus-run-session -- escritorios.sh [OPTIONS] WM PROGRAM IMAGES_DIR
# WM is mutter, gnome-shell, kwin or openbox. Options:
#   --sesion plasma|plasma-oscuro|gnome|gnome-oscuro  the session's Qt
#       platform theme, as its users have it: Plasma's (plasma-integration)
#       with the Breeze style, Noto Sans 10 and the Breeze or Breeze Dark
#       colours, from a kdeglobals of the run's own; GNOME's, QGnomePlatform
#       with Adwaita or Adwaita-dark (the gtk3 theme for Qt 6), Cantarell
#   --qt 5|6    the toolkit the program was built with (5 by default)
#   --ppp N     the X resources ask for N dots per inch (Xft.dpi, 144 is
#       150 %), as Plasma's "Force font DPI" does (with the session's
#       QT_AUTO_SCREEN_SCALE_FACTOR=0) and GNOME's text scaling; then the
#       windows' sizes, places and texts are checked
# With KOVLIX_CAPTURA=FILE.png a picture of the two windows, the error
# window open over an invalid run, is written there.
#
# A window manager that is not installed or does not start here is skipped
# (exit status 77), unless KOVLIX_SIN_SALTOS=1, which makes a skip a failure.
ppp=""
sesion=""
qt=5
while [ $# -gt 0 ]; do
    case $1 in
    --ppp) ppp=$2; shift 2 ;;
    --sesion) sesion=$2; shift 2 ;;
    --qt) qt=$2; shift 2 ;;
    *) break ;;
    esac
done
gestor=$1
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$2" "$3"
gestor_pid=""
sistema_pid=""
# Under a private session bus (see the usage above): the portals it started
# for the desktop or the toolkit go with the suite.
limpiar() {
    parar "$gestor_pid"
    parar "$sistema_pid"
    parar_portales
}
portales_en_temporal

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
gnome-shell) orden=(gnome-shell --x11 --replace --sm-disable) ;;
kwin) orden=(kwin_x11 --replace) ;;
openbox) orden=(openbox --sm-disable) ;;
*)
    echo "unknown window manager: $gestor (mutter, gnome-shell, kwin or openbox)"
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
mutter | gnome-shell) export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 ;;
kwin) export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11 ;;
esac
# The session's settings, as its start-up leaves them for every program.
if [ -n "$sesion" ]; then
    tema_de_sesion "$sesion" "$qt"
    case $? in
    0) ;;
    1) saltar "$motivo" ;;
    *)
        echo "$motivo"
        exit 2
        ;;
    esac
fi
# Plasma's start-up, with "Force font DPI" set, vetoes the toolkit's own
# scaling for high density.
case $sesion in plasma*) [ -n "$ppp" ] && export QT_AUTO_SCREEN_SCALE_FACTOR=0 ;; esac
if [ "$gestor" = gnome-shell ]; then
    # gnome-shell asks logind on the system bus for the session: a private,
    # empty system bus, where its questions go unanswered.
    printf '%s\n' '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"' \
        ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">' \
        "<busconfig><type>system</type><listen>unix:dir=$temporal/runtime</listen>" \
        '<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*"/>' \
        '<allow receive_sender="*"/><allow own="*"/></policy></busconfig>' >"$temporal/sistema.conf"
    mkfifo "$temporal/direccion"
    dbus-daemon --config-file="$temporal/sistema.conf" --nofork --print-address=3 \
        3>"$temporal/direccion" >/dev/null 2>&1 &
    sistema_pid=$!
    read -r -t 20 direccion <"$temporal/direccion" || saltar "no private system bus"
    export DBUS_SYSTEM_BUS_ADDRESS=$direccion
fi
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
if [ "$gestor" = gnome-shell ]; then
    # GNOME starts with its overview over every window; it is left, once it
    # has shown, as a user leaves it.
    vista() {
        timeout 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.freedesktop.DBus.Properties."$1" org.gnome.Shell OverviewActive "${@:2}" \
            2>/dev/null
    }
    vista_abierta() { vista Get | grep -q true; }
    vista_cerrada() { vista Get | grep -q false; }
    esperar vista_abierta || saltar "gnome-shell shows no overview"
    # It is left only once the shell's start-up is over (which it logs):
    # closed while its opening animation still runs (a loaded machine), the
    # start-up never ends, and no pointer event reaches a window.
    arrancada() { grep -q 'GNOME Shell started at' "$temporal/gestor.log"; }
    if ! esperar arrancada && ! esperar arrancada; then
        echo "gnome-shell never said its start-up was over:"
        tail -n 30 "$temporal/gestor.log"
        exit 1
    fi
    # Its start-up may show it again: closed once it stays closed, ten looks
    # in a row over a second.
    cerrada=0
    for _ in $(seq 300); do
        if vista_cerrada; then
            cerrada=$((cerrada + 1))
            [ "$cerrada" -ge 10 ] && break
        else
            cerrada=0
            vista Set '<false>' >/dev/null
        fi
        sleep 0.1
    done
    [ "$cerrada" -ge 10 ] || saltar "gnome-shell keeps its overview"
fi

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
tamano() { origen "$1" && [ "$ANCHO" = "$2" ] && [ "$ALTO" = "$3" ]; }
en_pantalla() {
    local pantalla
    pantalla=$(xwininfo -root | sed -n 's/.*geometry \([0-9]*x[0-9]*\).*/\1/p')
    origen "$1"
    echo "    window at $X,$Y, $ANCHO x $ALTO; screen $pantalla"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + ANCHO)) -le "${pantalla%x*}" ] &&
        [ $((Y + ALTO)) -le "${pantalla#*x}" ]
}
# At least this size (a pixel of rounding aside).
al_menos() {
    origen "$1"
    echo "    window is $ANCHO x $ALTO"
    [ "$ANCHO" -ge $(($2 - 1)) ] && [ "$ALTO" -ge $(($3 - 1)) ]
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
# The window manager done with the last error window: no longer in its
# list, the keyboard given back to the main window, and the window not on
# screen (nor its frame, another client's window under mutter 44 and
# later). A click sent at once after "Aceptar" (some milliseconds), while
# gnome-shell 48 on X11 is still taking the window down, is lost on the way
# and never reaches the program; the program has unlocked by then, and the
# next click is taken.
error_retirada() {
    [ -z "${error:-}" ] && return 0
    ! gestionada "$error" && [ "$(activa)" = "$(hex "$ventana")" ] &&
        ! timeout 5 xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1
}
# An invalid run: the fields are empty or hold a zero count of pieces.
corrida_invalida() {
    esperar error_retirada || return 1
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
    # rounded up to 2; under Plasma's forced font DPI the layout grows with
    # its text to (at least) as much.
    ancho=$(((795 * ppp + 48) / 96))
    alto=$(((407 * ppp + 48) / 96))
    if [ -n "$sesion" ]; then
        comprobar "at $ppp dpi the window grows with its text, to at least $ancho x $alto" \
            al_menos "$ventana" "$ancho" "$alto"
    else
        comprobar "at $ppp dpi the window is about $ancho x $alto" cerca_de "$ventana" "$ancho" "$alto"
    fi
    comprobar "  and lies whole on the screen" en_pantalla "$ventana"
    # The layout's scale as drawn, from the window's width: the texts are
    # looked for where that layout has them.
    origen "$ventana"
    escala=$((ANCHO * 1000 / 795))
    comprobar "  and no text of it is cut off" textos_enteros
    comprobar "an invalid run maps the error window" corrida_invalida
    ancho=$(((317 * ppp + 48) / 96))
    alto=$(((112 * ppp + 48) / 96))
    comprobar "  which grows with its text, to at least $ancho x $alto" al_menos "$error" "$ancho" "$alto"
    origen "$error"
    escala=$((ANCHO * 1000 / 317))
    comprobar "  and its message is not cut off" textos_enteros "$error" "txt_1 20 20 281 41"
    echo "$gestor: $pasadas passed, $fallidas failed"
    [ "$fallidas" -eq 0 ]
    exit
fi

comprobar "it maps at its fixed size, 795 x 407" tamano "$ventana" 795 407
clase() { xprop -id "$ventana" WM_CLASS | grep -qxF 'WM_CLASS(STRING) = "kovlix-calculadora", "kovlix-calculadora"'; }
comprobar "its WM_CLASS names the program (the desktop entry's StartupWMClass)" clase
sin_ayuda() { ! xprop -id "$1" WM_PROTOCOLS | grep -q _NET_WM_CONTEXT_HELP; }
comprobar "its frame has no context-help button" sin_ayuda "$ventana"
# A fixed-size window offers no maximize that would do nothing.
sin_maximizar() { ! xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE; }
comprobar "  nor a maximize" sin_maximizar "$ventana"
if [ "$gestor" = kwin ]; then
    # kwin finds the window's desktop entry (its name and icon in the task
    # manager) by this property.
    entrada() {
        xprop -id "$ventana" _KDE_NET_WM_DESKTOP_FILE |
            grep -qxF '_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = "example.kovlix.Calculadora"'
    }
    comprobar "its _KDE_NET_WM_DESKTOP_FILE names the desktop entry" entrada
fi

# --- the error window opens above the main window, with the keyboard
comprobar "an invalid run maps the error window" corrida_invalida
if [ -z "${error:-}" ]; then
    echo "$gestor: no error window to check"
    exit 1
fi
comprobar "  the window manager manages it" esperar gestionada "$error"
comprobar "  above the main window, with the keyboard" se_mantiene encima_y_activa
comprobar "  its frame has no context-help button" sin_ayuda "$error"
comprobar "  nor a maximize" sin_maximizar "$error"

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

# --- a click on the logo still opens the page, once
# Its trace line comes after any that the keys above would have written.
# (A key may have pressed Aceptar once the error window had the keyboard
# again; then a new invalid run shows a new one.) The error window is
# wherever the window manager put it, perhaps over the logo: it is moved off
# first.
visible "$error" || comprobar "another invalid run maps an error window" corrida_invalida
timeout 10 xdotool windowmove --sync "$error" $((X0 + 400)) $((Y0 + 100)) >/dev/null 2>&1
fuera_del_logo() {
    origen "$error"
    local x=$((X0 + 115)) y=$((Y0 + 140))
    [ "$x" -lt "$X" ] || [ "$x" -ge $((X + ANCHO)) ] || [ "$y" -lt "$Y" ] || [ "$y" -ge $((Y + ALTO)) ]
}
esperar fuera_del_logo
comprobar "a click on the logo opens the page" tras_el_logo "$temporal/traza.txt"
comprobar "  the web page, once" test "$(cat "$KOVLIX_REGISTRO")" = "https://kovlix.example/"
comprobar "  and the error window is still above" se_mantiene encima
comprobar "space and Return typed into the locked main window open no page" \
    test "$(lineas_del_logo "$temporal/traza.txt")" = 1

# --- minimized, it comes back with the main window
# The error window alone, as a "show desktop" or a keyboard shortcut leaves
# it, and the main window, which takes it along; each where the window
# manager offers it.
minimizable() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE; }
iconica() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
ambas_minimizadas() { iconica "$ventana" && iconica "$error"; }
# The main window where it was when it mapped (the clicks aim there).
en_su_sitio() {
    origen "$ventana"
    [ "$X" = "$X0" ] && [ "$Y" = "$Y0" ] && return 0
    echo "    the main window is at $X,$Y, it mapped at $X0,$Y0"
    return 1
}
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
    comprobar "  where it was" en_su_sitio
done

# --- Aceptar unlocks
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

# --- the marked field reads as marked while the window is locked
# A wrong weight alone: its field is tinted, the others are not. The error
# window is moved off the fields first.
escribir peso "5 0"
clic 655 216
comprobar "a wrong weight maps the error window" error_mapeada
timeout 10 xdotool windowmove --sync "$error" $((X0 + 20)) $((Y0 + 420)) >/dev/null 2>&1
fuera_de_los_campos() {
    origen "$error"
    [ "$Y" -ge $((Y0 + 200)) ] || [ "$X" -ge $((X0 + 795)) ]
}
esperar fuera_de_los_campos
# The tint is a stable colour once drawn: two pictures agree.
marcado() {
    capturar
    distinto_color 765 150 765 70 && mismo_color 765 40 765 70 || return 1
    local antes
    antes=$(color 765 150)
    capturar
    [ "$(color 765 150)" = "$antes" ]
}
comprobar "  and while it is up the wrong field is tinted, the right ones not" esperar marcado
# The tint does not make the one field to correct the hardest to read: its
# text, on its tint, at least as legible as that of each disabled field
# around it. The start of each field's text, inside its frame.
legible() {
    capturar
    local marcado otro c nombre x y
    marcado=$(contraste_del_texto 542 143 48 15)
    echo "    contrast of the marked field's text: $marcado/100"
    for c in "costokw 542 33" "insumo 542 63" "horas 542 113" "minutos 672 113" "piezas 542 173"; do
        read -r nombre x y <<<"$c"
        otro=$(contraste_del_texto "$x" "$y" 48 15)
        echo "    $nombre, unmarked: $otro/100"
        [ "$marcado" -ge "$otro" ] || return 1
    done
}
comprobar "  and its text reads at least as well as the disabled fields' beside it" legible
if [ -n "${KOVLIX_CAPTURA:-}" ]; then
    # Both windows side by side, with their frames, in one picture (on a
    # screen wide enough for both: con_xvfb.sh --pantalla 1920x1200).
    timeout 10 xdotool windowmove --sync "$error" $((X0 + 815)) $((Y0 + 100)) >/dev/null 2>&1
    de_lado() { origen "$error" && [ "$X" -ge $((X0 + 795)) ]; }
    lado_a_lado() {
        se_mantiene de_lado || { echo "    the error window is not beside the main window"; return 1; }
        origen "$error"
        local ancho=$((X + 317 + 20 - X0 + 20))
        timeout 20 import -window root -crop "${ancho}x$((407 + 80))+$((X0 - 20))+$((Y0 - 50))" \
            +repage "$KOVLIX_CAPTURA"
    }
    comprobar "a picture of the two windows written" lado_a_lado
fi
aceptar
comprobar "Aceptar unmaps the error window" esperar no_visible "$error"

timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "Escape ends the program with status 0" termina_con 0
# Nothing the program asked of the desktop was refused with a warning.
sin_avisos() {
    [ ! -s "$temporal/errores.txt" ] || { sed 's/^/    /' "$temporal/errores.txt"; return 1; }
}
comprobar "the program wrote nothing on standard error" sin_avisos

resumen "$gestor"
