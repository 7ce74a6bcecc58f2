#!/usr/bin/env bash
# Starts an installed program in a folder of its own choosing and records
# what its main window shows: a screenshot once the window stops changing,
# its X11 class, and whether it carries an icon. Runs inside a private X
# server (tests/ventana_real/con_xvfb.sh); every wait is bounded.
# Usage: ventana_instalada.sh PROGRAM FOLDER OUTPUT_DIR
#   OUTPUT_DIR/captura.png  the window
#   OUTPUT_DIR/clase        the class of WM_CLASS
#   OUTPUT_DIR/icono        "si" when _NET_WM_ICON is set, "no" otherwise
set -uo pipefail
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/../ventana_real/ventana_real.sh"
programa=$1
carpeta=$2
salida=$3
(cd "$carpeta" && exec "$programa") >"$salida/programa.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^KOVLIX Calculadora$' | head -n 1)
if [ -z "$ventana" ]; then
    echo "no window within 20 s; the program said:" >&2
    cat "$salida/programa.log" >&2
    exit 1
fi
capturar_quieta "$ventana" "$salida/captura.png" || exit 1
timeout 10 xprop -id "$ventana" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' \
    >"$salida/clase"
# The icon is set once the first frame is drawn; it is given 10 s more. Read
# whole before it is searched: grep -q leaving early would end xprop by
# SIGPIPE, which pipefail counts as no icon.
echo no >"$salida/icono"
for _ in $(seq 100); do
    timeout 10 xprop -id "$ventana" _NET_WM_ICON >"$salida/xprop_icono" 2>&1
    if grep -q 'Icon (' "$salida/xprop_icono"; then
        echo si >"$salida/icono"
        break
    fi
    sleep 0.1
done
