#!/usr/bin/env bash
# What a screen reader says: the real program and Orca in a real X server with
# a window manager and a private D-Bus session (run under
# con_xvfb.sh --wm dbus-run-session --), driven from the keyboard with real
# X events, and Orca's speech read from its debug log, where every utterance
# is written whether or not a speech synthesizer is there to say it.
# Needs Debian's orca, for Debian's Python (hence /usr/bin/python3).
# Usage: lector_de_pantalla.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
orca_pid=""
limpiar() { parar "$orca_pid"; }

# Orca and the program with settings of their own, none of the user's; Orca
# in English, so that its own words do not depend on the machine.
export HOME=$temporal XDG_CONFIG_HOME=$temporal/config XDG_DATA_HOME=$temporal/data
export XDG_RUNTIME_DIR=$temporal GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
registro=$temporal/orca.txt

# What Orca has said since the last mark, one utterance a line.
dicho() {
    sed -n "$((marca + 1)),\$p" "$registro" 2>/dev/null |
        sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'.*$/\\1/p"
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
timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
dijo "Abrir la página de KOVLIX" || true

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
# (Tab into an empty field is silent: the toolkit tells the bus nothing
# for it.)

resumen
