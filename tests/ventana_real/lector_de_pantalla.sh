#!/usr/bin/env bash
# What a screen reader says: the real program and Orca in a real X server with
# a window manager and a private D-Bus session (run under
# con_xvfb.sh --wm dbus-run-session --), driven from the keyboard with real
# X events, and Orca's speech read from its debug log, where every utterance
# is written whether or not a speech synthesizer is there to say it.
# Needs Debian's orca, for Debian's Python (hence /usr/bin/python3).
# Usage: lector_de_pantalla.sh [--sesion plasma|gnome] [--qt 5|6] PROGRAM IMAGES_DIR
#   --sesion  the session's Qt platform theme (see tema_de_sesion in
#       ventana_real.sh): Plasma's with Breeze, or GNOME's (QGnomePlatform,
#       for Qt 6 the gtk3 theme); none by default
#   --qt      the toolkit the program was built with (5 by default)
sesion=""
qt=5
while [ $# -gt 0 ]; do
    case $1 in
    --sesion) sesion=$2; shift 2 ;;
    --qt) qt=$2; shift 2 ;;
    *) break ;;
    esac
done
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
orca_pid=""
# Run under a private session bus (see the usage above): what it started
# for Orca or the toolkit goes with the suite.
limpiar() {
    parar "$orca_pid"
    parar_portales
}

# Orca and the program with settings of their own, none of the user's; Orca
# in English, so that its own words do not depend on the machine.
export HOME=$temporal XDG_CONFIG_HOME=$temporal/config XDG_DATA_HOME=$temporal/data
export XDG_RUNTIME_DIR=$temporal GSETTINGS_BACKEND=memory
portales_en_temporal
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
if [ -n "$sesion" ] && ! tema_de_sesion "$sesion" "$qt"; then
    echo "$motivo"
    exit 1
fi
echo "platform theme: ${QT_QPA_PLATFORMTHEME:-none}"
registro=$temporal/orca.txt

# What Orca has said since the last mark, one utterance a line (Orca 48
# writes the voice's settings after it, in braces).
dicho() {
    sed -n "$((marca + 1)),\$p" "$registro" 2>/dev/null |
        sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'.*$/\\1/p" | sed "s/' {'.*$//"
}
marcar() { marca=$(wc -l <"$registro" 2>/dev/null || echo 0); }
# dijo TEXT...: each text was said since the mark, in this order, each in
# a later utterance than the one before (waits up to $segundos s, 10 by
# default).
segundos=10
dijo() {
    local texto ultimo=0 n
    for texto in "$@"; do
        n=""
        for _ in $(seq $((segundos * 20))); do
            n=$(dicho | grep -nF -- "$texto" | cut -d: -f1 | awk -v u="$ultimo" '$1 > u' | head -n 1)
            [ -n "$n" ] && break
            sleep 0.05
        done
        [ -n "$n" ] || return 1
        ultimo=$n
    done
}
al_fallar() {
    echo "    said since the mark:"
    dicho | sed "s/^/      /"
}

(cd "$imagenes" && exec "$programa" >/dev/null 2>"$temporal/programa.err") &
pid=$!
comprobar "the main window maps" esperar_ventana
marca=0
# Orca started here, not through its launcher: the launcher refuses to run
# beside another Orca of the same user (or, told to replace it, kills it,
# which would silence a user's own screen reader), and this one is on the
# private bus alone. Its log is line-buffered, so each utterance shows as it
# comes.
LC_ALL=C.UTF-8 LANGUAGE=en timeout 170 /usr/bin/python3 - "$registro" >"$temporal/orca.log" 2>&1 \
    <<'ORCA' &
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca, settings_manager

# The settings are activated before Orca's main, as its launcher does: Orca
# 43 (Debian 12) gives its manager as settings_manager.getManager(), Orca
# 48 (Debian 13) as settings_manager.get_manager().
if hasattr(settings_manager, "get_manager"):
    gestor = settings_manager.get_manager()
else:
    gestor = settings_manager.getManager()
gestor.activate(None, {})
sys.exit(orca.main())
ORCA
orca_pid=$!
segundos=60 comprobar "Orca starts" dijo "Screen reader on"
# Once it has read the window that has the focus, it follows the focus.
# Orca 48 may have read the window before the toolkit sends it the focus
# events (it says only the keys then): the focus is moved off the logo and
# back, eight times at most, until Orca says each move. Each key waits for
# Orca's word on the one before: two focus changes that reach it together
# on a loaded machine are one to it (the first is dropped as stale, and the
# second leaves the focus where it was, with nothing to say).
timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
sigue_el_foco() {
    local _ ida
    for _ in $(seq 8); do
        marcar
        xdotool key Tab
        segundos=5 dijo "Anuncio de KOVLIX"
        ida=$?
        marcar
        xdotool key shift+Tab
        segundos=5 dijo "Abrir la página de KOVLIX" && [ "$ida" = 0 ] && return 0
    done
    return 1
}
comprobar "Orca follows the program's focus" sigue_el_foco

marcar
xdotool key Tab
comprobar "Tab: the banner, named by what it opens" \
    dijo "Anuncio de KOVLIX: abrir la página de KOVLIX" "Se abre en el navegador web"
marcar
xdotool key shift+Tab
comprobar "shift+Tab: the logo, named the same way" \
    dijo "Abrir la página de KOVLIX" "Se abre en el navegador web"
marcar
xdotool key Tab Tab
comprobar "Tab, Tab: Calcular" dijo "Calcular"

# Empty fields: an invalid run, every field marked.
marcar
xdotool key Return
comprobar "an invalid run: the error window says its message with Aceptar" \
    dijo "Error" "Aceptar" "Los datos ingresados no son validos"
marcar
xdotool key Return
comprobar "Aceptar: the first field, and what it expects" \
    dijo "Ingrese el costo energético en Kw/h" "Se espera un número, por ejemplo 0,15"

# At each Tab into a field, its prompt with its role ("text"), and what it
# holds, which the Tab selects. The fields in tab order: its prompt, and a
# value to type into it.
campos=("Ingrese el costo energético en Kw/h|0,15"
    "Ingrese el costo del insumo por Kg|1800"
    "Ingrese la cantidad de tiempo de impresión (Horas)|3"
    "Ingrese la cantidad de tiempo de impresión (Minutos)|15"
    "Ingrese el peso final de la pieza en gramos|42"
    "Ingrese la cantidad de piezas producidas|10")
# From the last field to the first, Tab passes the logo, the banner and
# Calcular.
al_primero() { xdotool key Tab Tab Tab Tab; }
# Empty (and marked) fields: the prompt and the role; each is entered for
# the first time, as a user going through the form does.
for i in 1 2 3 4 5; do
    nombre=${campos[i]%%|*}
    marcar
    xdotool key Tab
    comprobar "Tab into the empty field \"$nombre\": its prompt and role" dijo "$nombre text"
done
marcar
al_primero
comprobar "and back to the first field the same" dijo "${campos[0]%%|*} text"
# Each field filled from the keyboard, then Tab to the next, once Orca has
# caught up with the keys and says it: Orca, falling behind, drops the focus
# events it has not yet read but for the last, and would never leave the
# first field.
lleno() {
    local i
    for i in 0 1 2 3 4; do
        xdotool type --delay 15 -- "${campos[i]#*|}"
        marcar
        xdotool key Tab
        dijo "${campos[i + 1]%%|*} text" || return 1
    done
    xdotool type --delay 15 -- "${campos[5]#*|}"
    marcar
    xdotool key Tab
    dijo "Abrir la página de KOVLIX"
}
comprobar "the fields filled from the keyboard, a Tab after each" lleno
marcar
xdotool key Tab Tab Tab
for i in 0 1 2 3 4 5; do
    nombre=${campos[i]%%|*}
    valor=${campos[i]#*|}
    [ "$i" = 0 ] || { marcar; xdotool key Tab; }
    comprobar "Tab into \"$nombre\" holding $valor: its prompt, role and whole text" \
        dijo "$nombre text" "$valor selected"
done

timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "Escape ends the program with status 0" termina_con 0
# Orca was there for every key the program took: nothing of that (nor
# anything else) on standard error.
sin_avisos() {
    [ ! -s "$temporal/programa.err" ] || { sed 's/^/    /' "$temporal/programa.err"; return 1; }
}
comprobar "the program wrote nothing on standard error" sin_avisos

resumen "Orca${sesion:+ under $sesion}"
