#!/usr/bin/env bash
# The real program as a background job of a real terminal (a pseudo-terminal
# and its session), its trace and warnings on that terminal, under
# con_xvfb.sh --wm. With `stty tostop` the terminal stops a background job
# that writes to it: the trace must never stop the program. Its lines are
# dropped while it is in the background, and reported once it is the
# foreground job again; without tostop a background job writes as always.
# Usage: terminal_tostop.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
sesion=""
limpiar() { [ -z "$sesion" ] || parar "$sesion"; }
mkdir -m 700 "$temporal/runtime"
export XDG_RUNTIME_DIR="$temporal/runtime"

# A terminal's session: its leader, in the foreground, starts the program
# in a process group of its own (a background job) with the terminal as its
# standard input, output and error, and makes it the foreground job on
# SIGUSR1. What the terminal shows goes to the file SALIDA. The program's
# and the leader's process ids go to PIDS.
terminal=$(
    cat <<'PY'
import fcntl, os, pty, signal, sys, termios
salida, archivo_pids, tostop, programa = sys.argv[1:]
maestro, esclavo = pty.openpty()
modo = termios.tcgetattr(esclavo)
modo[3] = modo[3] | termios.TOSTOP if tostop == "tostop" else modo[3] & ~termios.TOSTOP
termios.tcsetattr(esclavo, termios.TCSANOW, modo)
lider = os.fork()
if lider == 0:
    os.close(maestro)
    os.setsid()
    fcntl.ioctl(esclavo, termios.TIOCSCTTY, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    hijo = os.fork()
    if hijo == 0:
        os.setpgid(0, 0)
        for senal in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGINT):
            signal.signal(senal, signal.SIG_DFL)
        for estandar in (0, 1, 2):
            os.dup2(esclavo, estandar)
        os.close(esclavo)
        os.execv(programa, [programa])
    try:
        os.setpgid(hijo, hijo)
    except OSError:
        pass  # done by the child already
    signal.signal(signal.SIGUSR1, lambda *_: os.tcsetpgrp(esclavo, hijo))
    with open(archivo_pids + ".nuevo", "w") as archivo:
        archivo.write(f"{hijo} {os.getpid()}\n")
    os.rename(archivo_pids + ".nuevo", archivo_pids)
    os.waitpid(hijo, 0)
    os._exit(0)
os.close(esclavo)
with open(salida, "wb") as archivo:
    while True:
        try:
            datos = os.read(maestro, 4096)
        except OSError:  # EIO: no process has the terminal open any more
            break
        if not datos:
            break
        archivo.write(datos)
        archivo.flush()
os.waitpid(lider, 0)
PY
)

# An invalid run maps the error window, and Aceptar takes it away: the
# program runs its event loop.
responde() {
    escribir piezas 0
    calcular
    error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
    [ -n "$error" ] || return 1
    origen "$error"
    xdotool mousemove $((X + 156)) $((Y + 86)) click 1
    esperar no_visible "$error"
}
# The program's state letter, T when stopped.
no_detenido() { [ "$(awk '{ print $3 }' "/proc/$pid/stat")" != T ]; }
# The terminal's foreground job is the program's process group (the
# fields pgrp and tpgid of its stat; its name has no blank).
al_frente() { awk '{ exit !($5 == $8) }' "/proc/$pid/stat"; }
# What the terminal showed, without the carriage returns it adds.
mostrado() { tr -d '\r' <"$temporal/salida"; }
muestra() { [ "$(mostrado)" = "$(printf '%s\n' "$@")" ]; }
invalida=(0.0 hola "no hago nada" "dio error" "Se ejecuto la funcion de error")
valida=(10.0 "no hago nada" "salio bien")

# Whatever is left of the session (a program that was stopped) goes.
terminar_sesion() {
    parar "$pid"
    parar "$sesion"
    pid=""
    sesion=""
}

# una_sesion tostop|sin_tostop: starts the program in a new terminal's
# background; sets pid and lider.
una_sesion() {
    rm -f "$temporal/pids" "$temporal/salida"
    (cd "$imagenes" && exec python3 -c "$terminal" "$temporal/salida" "$temporal/pids" "$1" \
        "$programa") &
    sesion=$!
    esperar test -s "$temporal/pids" || return 1
    read -r pid lider <"$temporal/pids"
    esperar_ventana
}

comprobar "tostop: the window maps, the program a background job" una_sesion tostop
llenar 10
calcular
comprobar "  after a valid run, it answers" responde
comprobar "  and was never stopped" no_detenido
comprobar "  the terminal showed nothing of the background job" test ! -s "$temporal/salida"
kill -USR1 "$lider"
comprobar "  made the foreground job" esperar al_frente
escribir piezas 10
calcular
comprobar "  its next run is shown, after the report of the lines dropped" \
    esperar muestra "Se descartaron 8 lineas de la traza" "${valida[@]}"
timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "  Escape ends it" esperar test ! -e "/proc/$pid"
comprobar "  its session ends" timeout 20 tail --pid="$sesion" -f /dev/null
terminar_sesion

comprobar "without tostop: the window maps, the program a background job" una_sesion sin_tostop
llenar 10
calcular
comprobar "  after a valid run, it answers" responde
comprobar "  the terminal showed every line at once" \
    esperar muestra "${valida[@]}" "${invalida[@]}"
timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "  Escape ends it" esperar test ! -e "/proc/$pid"
comprobar "  its session ends" timeout 20 tail --pid="$sesion" -f /dev/null
terminar_sesion

resumen
