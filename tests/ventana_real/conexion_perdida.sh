#!/usr/bin/env bash
# The X server goes away under the running program, many times over: the
# toolkit ends the program with exit(1), and its last warning, "The X11
# connection broke", still reaches standard error each time. Every run has
# an X server of its own, killed outright once the window is up.
# Usage: conexion_perdida.sh PROGRAM [RUNS]
vueltas=${2:-30}
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1"
xvfb=""
limpiar() { [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null; }
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION
export QT_QPA_PLATFORM=xcb

# Starts a private X server; sets xvfb and DISPLAY.
arrancar_servidor() {
    rm -f "$temporal/pantalla"
    mkfifo "$temporal/pantalla"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$temporal/pantalla" \
        >"$temporal/xvfb.log" 2>&1 &
    xvfb=$!
    local numero
    read -r -t 20 numero <"$temporal/pantalla" || return 1
    export DISPLAY=":$numero"
}

# Waits at most 20 s for the program to end; sets estado to its status.
esperar_fin() {
    local i
    for i in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        estado=timeout
        return
    fi
    wait "$pid"
    estado=$?
}

sin_aviso=0
otro_fin=0
for vuelta in $(seq "$vueltas"); do
    if ! arrancar_servidor; then
        echo "Xvfb did not start:" >&2
        cat "$temporal/xvfb.log" >&2
        exit 1
    fi
    "$programa" >/dev/null 2>"$temporal/errores.txt" &
    pid=$!
    if ! timeout 20 xdotool search --sync --onlyvisible --name '^KOVLIX Calculadora$' >/dev/null; then
        echo "run $vuelta: the window did not map" >&2
        exit 1
    fi
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=""
    esperar_fin
    pid=""
    if [ "$estado" != 1 ]; then
        otro_fin=$((otro_fin + 1))
        echo "run $vuelta: ended with $estado"
    fi
    if ! grep -q '^The X11 connection broke' "$temporal/errores.txt"; then
        sin_aviso=$((sin_aviso + 1))
        echo "run $vuelta: no warning; standard error was:"
        cat "$temporal/errores.txt"
    fi
done
comprobar "every one of $vueltas runs ended with status 1" test "$otro_fin" = 0
comprobar "and wrote \"The X11 connection broke\" to standard error" test "$sin_aviso" = 0
resumen
