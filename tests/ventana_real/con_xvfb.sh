#!/usr/bin/env bash
# Runs a command inside a private X server: Xvfb on a display number of its
# own choosing (so that several can run at once), and with --wm openbox as
# window manager. The server ends with the command; its exit status is the
# command's. Every wait here is bounded; the command's own time is bounded by
# its caller (ctest's TIMEOUT).
# With --pantalla WxH the screen has that size (1366x768 by default, the
# commonest laptop screen). Its resolution is 96 dpi, as Xorg reports it by
# default (Xvfb's own default is 100), or N with --ppp N. The server keeps
# the screen's width in whole millimetres, 361 for 1366 pixels at 96 dpi, so
# the dots per inch it reports are 96.11: the program must still draw at 1
# unless the X resources ask for more (Xft.dpi). The server does not reset
# when its last client leaves: a
# client that connects just then (a window manager starting while a probe
# disconnects) would be refused.
set -euo pipefail
gestor=0
pantalla=1366x768
ppp=96
while [ $# -gt 0 ]; do
    case $1 in
    --wm) gestor=1; shift ;;
    --pantalla) pantalla=$2; shift 2 ;;
    --ppp) ppp=$2; shift 2 ;;
    *) break ;;
    esac
done

# The shell suites' helpers: parar.
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
temporal=$(mktemp -d)
xvfb_pid=""
wm_pid=""
terminar() {
    parar "$wm_pid"
    parar "$xvfb_pid"
    rm -rf "$temporal"
}
trap terminar EXIT

mkfifo "$temporal/pantalla"
Xvfb -displayfd 3 -screen 0 "${pantalla}x24" -dpi "$ppp" -noreset -nolisten tcp 3>"$temporal/pantalla" \
    >"$temporal/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 20 numero <"$temporal/pantalla"; then
    echo "Xvfb did not start:" >&2
    cat "$temporal/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$numero"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

if [ "$gestor" = 1 ]; then
    openbox --sm-disable >"$temporal/openbox.log" 2>&1 &
    wm_pid=$!
    # Ready once it says which hints it supports (xdotool's windowactivate
    # needs _NET_ACTIVE_WINDOW); on a loaded machine that can take a while.
    listo=0
    for _ in $(seq 600); do
        if timeout 5 xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW'; then
            listo=1
            break
        fi
        sleep 0.05
    done
    if [ "$listo" = 0 ]; then
        echo "openbox did not start:" >&2
        cat "$temporal/openbox.log" >&2
        exit 1
    fi
fi

set +e
"$@"
estado=$?
set -e
exit "$estado"
