#!/usr/bin/env bash
# Runs a command inside a private X server: Xvfb on a display number of its
# own choosing (so that several can run at once), and with --wm openbox as
# window manager. The server ends with the command; its exit status is the
# command's.
set -euo pipefail
gestor=0
if [ "${1:-}" = --wm ]; then gestor=1; shift; fi

temporal=$(mktemp -d)
xvfb_pid=""
wm_pid=""
terminar() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$temporal"
}
trap terminar EXIT

mkfifo "$temporal/pantalla"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$temporal/pantalla" \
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
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi

set +e
"$@"
estado=$?
set -e
exit "$estado"
