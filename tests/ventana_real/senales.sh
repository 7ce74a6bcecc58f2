#!/usr/bin/env bash
# The real program ended by a signal (run under con_xvfb.sh --wm): SIGTERM
# (a session's logout), SIGHUP (its terminal gone), SIGINT (ctrl-C) and
# SIGPIPE sent from outside, each with 300 valid runs queued behind a reader
# that has stopped, on a pipe of 4 KiB. The reader goes on as the signal
# comes: every line must reach it, or be reported dropped, as at a close by
# Escape; and the parent must see the program ended by that very signal.
# Usage: senales.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
lector=""
limpiar() { [ -z "$lector" ] || { kill -CONT "$lector" 2>/dev/null && kill "$lector" 2>/dev/null; }; }
mkdir -m 700 "$temporal/runtime"
export XDG_RUNTIME_DIR="$temporal/runtime"

# The program's parent: starts it with the signals at their default action
# (as a terminal's foreground job gets them; a shell's background job would
# have SIGINT ignored, and Python ignores SIGPIPE), writes its process id,
# and once it has ended, how: "senal N" or "salida N".
padre=$(
    cat <<'PY'
import os, signal, sys
estado, archivo_pid, *orden = sys.argv[1:]
hijo = os.fork()
if hijo == 0:
    for senal in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGPIPE):
        signal.signal(senal, signal.SIG_DFL)
    os.execvp(orden[0], orden)
with open(archivo_pid + ".nuevo", "w") as archivo:
    archivo.write(f"{hijo}\n")
os.rename(archivo_pid + ".nuevo", archivo_pid)
_, como = os.waitpid(hijo, 0)
fin = f"senal {os.WTERMSIG(como)}" if os.WIFSIGNALED(como) else f"salida {os.WEXITSTATUS(como)}"
with open(estado + ".nuevo", "w") as archivo:
    archivo.write(fin + "\n")
os.rename(estado + ".nuevo", estado)
PY
)


# Lines written, with those reported dropped counted as they say.
total() {
    awk '/^Se descartaron/ { n += $3; next } /^Se descarto 1/ { n += 1; next } { n += 1 } END { print n + 0 }' "$1"
}

# una_vuelta HOW: the program's trace into a 4 KiB pipe whose reader stops;
# 300 valid runs, then an invalid one, whose error window shows that every
# run before it was handled; then HOW ends the program (a signal's name, or
# Escape) and the reader goes on. Sets fin to how the program ended and
# leido to what the reader got.
una_vuelta() {
    local como=$1
    fin=""
    limpiar
    lector=""
    parar "$pid"
    leido="$temporal/leido-$como.txt"
    rm -f "$temporal/tubo" "$temporal/estado" "$temporal/pid"
    mkfifo "$temporal/tubo"
    cat <"$temporal/tubo" >"$leido" &
    lector=$!
    exec 9<>"$temporal/tubo" # lets cat's open through, and holds the pipe for the resize
    python3 -c 'import fcntl; fcntl.fcntl(9, fcntl.F_SETPIPE_SZ, 4096); assert fcntl.fcntl(9, fcntl.F_GETPIPE_SZ) == 4096'
    (cd "$imagenes" && exec python3 -c "$padre" "$temporal/estado" "$temporal/pid" "$programa" \
        >"$temporal/tubo" 2>"$temporal/errores-$como.txt" 9<&-) &
    local padre_pid=$!
    exec 9<&-
    esperar test -s "$temporal/pid" || return 1
    pid=$(cat "$temporal/pid")
    esperar_ventana || return 1
    kill -STOP "$lector"
    llenar 10
    calcular # Calcular has the focus from here
    # Keys a few ms apart: a release and a press in the same millisecond
    # count as the key's auto-repeat, which a button does not take.
    xdotool key --delay 4 --repeat 299 space
    escribir piezas 0
    calcular
    timeout 20 xdotool search --sync --onlyvisible --name '^Error$' >/dev/null || return 1
    if [ "$como" = Escape ]; then
        timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
    else
        kill -s "$como" "$pid"
    fi
    kill -CONT "$lector"
    esperar test -s "$temporal/estado" || return 1
    fin=$(cat "$temporal/estado")
    pid=""
    wait "$padre_pid"
    # The reader ends once the program's end of the pipe is closed.
    timeout 20 tail --pid="$lector" -f /dev/null || return 1
    wait "$lector"
    lector=""
}

# 300 valid runs of three lines and one invalid run of five.
esperadas=$((300 * 3 + 5))
declare -A fin_esperado=([TERM]="senal 15" [HUP]="senal 1" [INT]="senal 2" [PIPE]="senal 13"
    [Escape]="salida 0")
for como in TERM HUP INT PIPE Escape; do
    comprobar "$como: the runs are queued and the program ends" una_vuelta "$como"
    echo "  $como: $(wc -l <"$leido") lines delivered, $(total "$leido") of $esperadas written or reported dropped"
    comprobar "  every line arrived or was reported dropped" test "$(total "$leido")" = "$esperadas"
    comprobar "  each whole" sh -c "! grep -vxE '10\.0|no hago nada|salio bien|0\.0|hola|dio error|Se ejecuto la funcion de error|Se descartaron [0-9]+ lineas de la traza|Se descarto 1 linea de la traza' '$leido'"
    comprobar "  the parent saw: ${fin_esperado[$como]}" test "$fin" = "${fin_esperado[$como]}"
    comprobar "  nothing on standard error" test ! -s "$temporal/errores-$como.txt"
done

resumen
