#!/usr/bin/env bash
# The real program in a hostile environment (run under con_xvfb.sh --wm):
# standard descriptors closed at start, a trace that goes to a broken pipe,
# to /dev/full, to a pipe that nobody reads or to a reader that stops for a
# while; the error window behind the locked main window; pictures that are
# FIFOs or far too large. Driven from outside with xdotool.
# Usage: confiabilidad.sh PROGRAM IMAGES_DIR PNG_ENORME
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
png_enorme=$(realpath "$3")
lector=""
limpiar() { [ -z "$lector" ] || { kill -CONT "$lector" 2>/dev/null && kill "$lector" 2>/dev/null; }; }

# The stand-in browser launcher records its address and its signal state.
# It reads its own status with shell builtins: a forked grep could catch the
# shell's momentary all-signals-blocked mask around fork.
mkdir "$temporal/bin" "$temporal/imagenes"
cat >"$temporal/bin/xdg-open" <<'FALSO'
#!/bin/sh
while IFS= read -r linea; do
    case $linea in SigIgn:* | SigBlk:*) printf '%s\n' "$linea" ;; esac
done </proc/$$/status >>"$KOVLIX_REGISTRO.senales"
# Like some browsers, it talks on standard output: a whole line and a part.
echo "Opening in existing browser session."
printf 'sin salto de linea'
printf '%s\n' "$*" >>"$KOVLIX_REGISTRO"
FALSO
chmod +x "$temporal/bin/xdg-open"
export KOVLIX_REGISTRO="$temporal/abiertas.txt"
cp "$imagenes"/zavirez.png "$imagenes"/banner1resize.gif "$imagenes"/banner2resize.gif \
    "$imagenes"/rozedurar.ico "$temporal/imagenes/"

# arrancar 'REDIRECTIONS': starts the program from the picture folder with
# these shell redirections and waits for its window.
arrancar() {
    : >"$KOVLIX_REGISTRO"
    rm -f "$KOVLIX_REGISTRO.senales"
    # shellcheck disable=SC2016
    (cd "$temporal/imagenes" && eval 'exec env --default-signal=PIPE PATH="$temporal/bin:$PATH" "$programa" '"$1") &
    pid=$!
    esperar_ventana
}

valida=("10.0" "no hago nada" "salio bien")

# An invalid run maps the error window: proof that the program still runs
# its event loop. Aceptar takes it away again.
responde() {
    llenar 0
    calcular
    error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
    [ -n "$error" ] || return 1
    origen "$error"
    xdotool mousemove $((X + 156)) $((Y + 86)) click 1
    esperar no_visible "$error"
}

# Escape on the main window, and the program ends with this status.
escape_termina_con() {
    timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
    termina_con "$1"
}

# --- standard descriptors closed at start
for cerrados in '<&-' '>&-' '2>&-' '<&- >&- 2>&-'; do
    comprobar "with $cerrados the window maps" arrancar "$cerrados"
    comprobar "  it answers a run" responde
    comprobar "  Escape ends it with status 0" escape_termina_con 0
done

# --- the toolkit's warnings into a broken pipe: its reader has left at once
comprobar "with standard error a broken pipe the window maps" arrancar '2> >(exit 0)'
comprobar "  it answers a run" responde
comprobar "  Escape ends it with status 0, not by SIGPIPE" escape_termina_con 0

# --- /dev/full
comprobar "with /dev/full as output the window maps" arrancar '>/dev/full'
llenar 10
calcular
comprobar "  it answers after failed writes" responde
comprobar "  Escape ends it with status 0" escape_termina_con 0

# --- broken pipe: the reader takes one line and leaves
mkfifo "$temporal/tubo"
head -n 1 <"$temporal/tubo" >"$temporal/primera.txt" &
comprobar "into a pipe to head -n 1 the window maps" arrancar ">$temporal/tubo"
llenar 10
calcular
comprobar "  head got the first line" esperar test "$(cat "$temporal/primera.txt")" = "10.0"
calcular
calcular
comprobar "  it answers after the reader left" responde
comprobar "  Escape ends it with status 0, not by SIGPIPE" escape_termina_con 0

# --- a reader that keeps up sees each line while the window is open
exec 7<>"$temporal/tubo" # opened for both ends, so no open waits
comprobar "into a pipe read live the window maps" arrancar ">$temporal/tubo"
llenar 10
calcular
leidas=()
for _ in 1 2 3; do
    IFS= read -r -t 10 -u 7 linea && leidas+=("$linea")
done
comprobar "  the lines of a run arrive while the window is open" \
    test "${leidas[*]}" = "${valida[*]}"
comprobar "  which is still open" visible "$ventana"
comprobar "  Escape ends it with status 0" escape_termina_con 0
exec 7<&-

# Runs `cuantas` valid runs by pressing space on the focused Calcular.
muchas_corridas() {
    llenar 10
    calcular # Calcular has the focus from here
    # Keys a few ms apart: a release and a press in the same millisecond
    # count as the key's auto-repeat, which a button does not take.
    xdotool key --delay 4 --repeat "$1" space
}

# --- a pipe that nobody reads
rm -f "$temporal/tubo" && mkfifo "$temporal/tubo"
exec 8<>"$temporal/tubo"
comprobar "into a pipe that nobody reads the window maps" arrancar ">$temporal/tubo"
muchas_corridas 3000
comprobar "  it still answers once the pipe is full" responde
comprobar "  Escape ends it with status 0" escape_termina_con 0
timeout 3 cat <&8 >"$temporal/sin_leer.txt"
exec 8<&-
comprobar "  the pipe had filled up" test "$(wc -c <"$temporal/sin_leer.txt")" -gt 60000
comprobar "  with whole lines only" \
    sh -c "! grep -vxE '10\.0|no hago nada|salio bien' '$temporal/sin_leer.txt'"

# --- a reader that stops for a while and goes on
# tubo_vacio FIFO: nothing is waiting in the pipe (opening it to ask reads
# nothing).
tubo_vacio() {
    python3 - "$1" <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
pendiente = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
sys.exit(0 if pendiente == 0 else 1)
PY
}
rm -f "$temporal/tubo" && mkfifo "$temporal/tubo"
cat <"$temporal/tubo" >"$temporal/leido.txt" &
lector=$!
comprobar "into a reader that stops the window maps" arrancar ">$temporal/tubo"
kill -STOP "$lector"
muchas_corridas 3000
comprobar "  it still answers while the reader is stopped" responde
kill -CONT "$lector"
# The next run's lines must find room in the pipe.
comprobar "  the reader empties the pipe" esperar tubo_vacio "$temporal/tubo"
escribir piezas 10
calcular
ultimas_son_validas() { test "$(tail -n 3 "$temporal/leido.txt" | tr '\n' '|')" = "10.0|no hago nada|salio bien|"; }
comprobar "  once it reads again, the last run arrives" esperar ultimas_son_validas
comprobar "  Escape ends it with status 0" escape_termina_con 0
wait "$lector"
lector=""
comprobar "  every line arrived whole" sh -c "! grep -vxE '10\.0|no hago nada|salio bien|0\.0|hola|dio error|Se ejecuto la funcion de error|Se descartaron [0-9]+ lineas de la traza|Se descarto 1 linea de la traza' '$temporal/leido.txt'"
comprobar "  and the dropped lines were reported" grep -qE '^Se descartaron [0-9]+ lineas de la traza$' "$temporal/leido.txt"
# 3002 valid runs of three lines and one invalid run of five.
total() {
    awk '/^Se descartaron/ { n += $3; next } /^Se descarto 1/ { n += 1; next } { n += 1 } END { print n }' "$temporal/leido.txt"
}
echo "  lines written or reported dropped: $(total)"
comprobar "  written and reported add up to every line" test "$(total)" = $((3002 * 3 + 5))

# --- the error window stays in front of the locked main window
encima() {
    local pila orden_error orden_ventana
    pila=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n')
    orden_error=$(grep -nix "$(printf '0x%x' "$error")" <<<"$pila" | cut -d: -f1)
    orden_ventana=$(grep -nix "$(printf '0x%x' "$ventana")" <<<"$pila" | cut -d: -f1)
    [ -n "$orden_error" ] && [ -n "$orden_ventana" ] && [ "$orden_error" -gt "$orden_ventana" ]
}
# Above, once the window manager has handled what came before (a move of the
# error window asked after it shows), and still so a moment later.
sigue_encima() {
    tras_el_gestor "$error" || return 1
    local i
    for i in 1 2 3 4 5; do
        encima || return 1
        sleep 0.1
    done
}
comprobar "the window maps for the stacking check" arrancar ">$temporal/traza.txt"
llenar 0
calcular
error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
comprobar "  the error window maps" test -n "$error"
timeout 10 xdotool windowmove --sync "$error" $((X0 + 400)) $((Y0 + 100))
clic 120 300 # the locked main window, beside the error window
comprobar "  a click on the main window leaves the error window above it" sigue_encima
xdotool windowactivate "$ventana"
comprobar "  so does activating the main window" sigue_encima
clic 115 140
comprobar "  the logo still opens the page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
comprobar "  and the error window is still above" sigue_encima
comprobar "  the page was opened once" test "$(wc -l <"$KOVLIX_REGISTRO")" = 1
# SIGPIPE (bit 13: 0x1000) is neither blocked nor ignored by the program,
# whose trace thread alone keeps it blocked: the launcher does not inherit a
# blocked SIGPIPE. (Qt 5's QProcess::startDetached, which starts the
# launcher, sets it to ignored in the launcher itself; that is the toolkit's
# doing and is not checked here.)
sin_sigpipe() { # FILE FIELD...
    local archivo=$1 campo mascara vistas
    shift
    for campo in "$@"; do
        vistas=0
        for mascara in $(sed -n "s/^$campo:\s*//p" "$archivo"); do
            vistas=$((vistas + 1))
            (((0x$mascara & 0x1000) == 0)) || { cat "$archivo"; return 1; }
        done
        [ "$vistas" -gt 0 ] || { echo "no $campo in $archivo"; cat "$archivo"; return 1; }
    done
}
comprobar "  the launcher did not get SIGPIPE blocked" sin_sigpipe "$KOVLIX_REGISTRO.senales" SigBlk
grep -E '^Sig(Ign|Blk):' "/proc/$pid/status" >"$temporal/programa.senales"
comprobar "  the program neither blocks nor ignores SIGPIPE" \
    sin_sigpipe "$temporal/programa.senales" SigBlk SigIgn
origen "$error"
xdotool mousemove $((X + 156)) $((Y + 86)) click 1
comprobar "  Aceptar still unlocks" esperar no_visible "$error"
llenar 10
calcular
comprobar "  Escape ends it with status 0" escape_termina_con 0
# What the launcher printed did not go into the trace, which holds the
# program's lines alone, each whole.
printf '%s\n' 0.0 hola "no hago nada" "dio error" "Se ejecuto la funcion de error" \
    "Se clickeo el logo" 10.0 "no hago nada" "salio bien" >"$temporal/traza.esperada"
comprobar "  the trace holds the program's lines alone" \
    diff "$temporal/traza.esperada" "$temporal/traza.txt"

# --- pictures that are a FIFO and a huge PNG
rm "$temporal/imagenes/banner2resize.gif" "$temporal/imagenes/zavirez.png"
mkfifo "$temporal/imagenes/banner2resize.gif"
"$png_enorme" "$temporal/imagenes/zavirez.png" 20000 20000
comprobar "with a FIFO and a 20000 x 20000 picture the window maps" arrancar ">$temporal/traza.txt"
# The first banner tick, 5 s from the start, reads both banner pictures; it
# has passed once the banner, which showed its first picture, shows nothing
# (the FIFO is not read): its area is of one colour.
colores_del_banner() { import -window root -crop "$(zona_del_banner)" png:- | convert png:- -format %k info:; }
con_dibujo() { [ "$(colores_del_banner)" -gt 1 ]; }
sin_dibujo() { [ "$(colores_del_banner)" = 1 ]; }
comprobar "  the banner shows its first picture" esperar con_dibujo
comprobar "  and, after its first step, nothing" esperar sin_dibujo
comprobar "  it answers after the banner tick" responde
memoria=$(sed -n 's/^VmHWM:\s*\([0-9]*\) kB/\1/p' "/proc/$pid/status")
echo "  peak memory: $memoria kB"
comprobar "  and its memory stayed small" test "$memoria" -lt 300000
comprobar "  Escape ends it with status 0" escape_termina_con 0

# --- a window icon of a hundred pictures of 157 to 256 px, some 17 MB as the
# window's icon property, which the X server refuses with an error that
# ends the program; then a logo that is an SVG that reads a FIFO
python3 - "$temporal/imagenes/rozedurar.ico" <<'ICO'
import struct
import sys
import zlib


def png(lado):
    def trozo(tipo, datos):
        return (struct.pack(">I", len(datos)) + tipo + datos
                + struct.pack(">I", zlib.crc32(tipo + datos)))
    filas = b"".join(b"\0" * (1 + (lado + 7) // 8) for _ in range(lado))
    return (b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", struct.pack(">IIBBBBB", lado, lado, 1, 0, 0, 0, 0))
            + trozo(b"IDAT", zlib.compress(filas, 9)) + trozo(b"IEND", b""))


pngs = [png(157 + i) for i in range(100)]
cabecera = struct.pack("<HHH", 0, 1, len(pngs))
lugar = 6 + 16 * len(pngs)
for datos, lado in zip(pngs, range(157, 257)):
    cabecera += struct.pack("<BBBBHHII", lado & 0xFF, lado & 0xFF, 0, 0, 1, 32, len(datos), lugar)
    lugar += len(datos)
with open(sys.argv[1], "wb") as archivo:
    archivo.write(cabecera + b"".join(pngs))
ICO
rm -f "$temporal/imagenes/zavirez.png" "$temporal/imagenes/banner2resize.gif"
cp "$imagenes/banner2resize.gif" "$imagenes/zavirez.png" "$temporal/imagenes/"
comprobar "with a huge window icon the window maps" arrancar ">$temporal/traza.txt"
comprobar "  it answers a run" responde
comprobar "  Escape ends it with status 0" escape_termina_con 0
rm -f "$temporal/tubo" "$temporal/imagenes/zavirez.png"
mkfifo "$temporal/tubo"
printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="190" height="220"><image width="190" height="220" xlink:href="%s"/></svg>\n' \
    "$temporal/tubo" >"$temporal/imagenes/zavirez.png"
comprobar "with an SVG logo that reads a FIFO the window maps" arrancar ">$temporal/traza.txt"
comprobar "  it answers a run" responde
comprobar "  Escape ends it with status 0" escape_termina_con 0

resumen
