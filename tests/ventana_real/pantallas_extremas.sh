#!/usr/bin/env bash
# The real program on X servers set up as no real one is: screens that the
# server says are a millimetre or two across (xrandr --fbmm, tens of
# thousands of dots per inch), Xft.dpi at absurd values with the toolkit's
# own scaling off, Xft.dpi written as the toolkit still reads it ("+144",
# "144.0"), and a display that takes the connection and never answers. The
# program must not crash, must not grow without bound, must read Xft.dpi as
# the toolkit does, and must end with its message rather than wait for good.
# Runs its own X servers (con_xvfb.sh), one after another, without a window
# manager. Needs Xvfb, xdotool, xwininfo, xprop, xrandr, xrdb and python3.
# Usage: pantallas_extremas.sh PROGRAM IMAGES_DIR
set -uo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$aqui/ventana_real.sh"

# Inside a server: --fila OUTPUT PROGRAM FOLDER FBMM XFT_DPI (- for none)
# [VAR=VALUE...] starts the program and, once its first frame is drawn (it
# sets the window icon then), writes OUTPUT.tamano (the window's size),
# OUTPUT.pico (the program's peak memory, in KiB) and OUTPUT.vivo (the
# program still runs by then).
if [ "${1:-}" = --fila ]; then
    salida=$2 programa=$3 carpeta=$4 fbmm=$5 xft=$6
    shift 6
    if [ "$fbmm" != - ]; then xrandr --fbmm "$fbmm" || exit 1; fi
    if [ "$xft" != - ]; then printf 'Xft.dpi: %s\n' "$xft" | xrdb -nocpp -merge || exit 1; fi
    (cd "$carpeta" && exec env "$@" "$programa") >"$salida.log" 2>&1 &
    pid=$!
    trap 'parar "$pid"' EXIT
    ventana=$(buscar_ventana '^KOVLIX Calculadora$') || exit 1
    con_icono() { xprop -id "$ventana" _NET_WM_ICON 2>/dev/null | grep -q '= '; }
    esperar con_icono || exit 1
    origen "$ventana"
    echo "${ANCHO}x$ALTO" >"$salida.tamano"
    sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" >"$salida.pico"
    kill -0 "$pid" 2>/dev/null && touch "$salida.vivo"
    exit 0
fi

empezar_suite "$1" "$2"

# The toolkit's own scaling off, for either toolkit (Plasma's "Force font
# DPI" turns Qt 5's off with QT_AUTO_SCREEN_SCALE_FACTOR=0).
sin_escalado=(QT_ENABLE_HIGHDPI_SCALING=0 QT_AUTO_SCREEN_SCALE_FACTOR=0)

# fila NAME FBMM XFT_DPI [VAR=VALUE...]: the program in a server of its own.
fila() {
    local nombre=$1 fbmm=$2 xft=$3
    shift 3
    "$aqui/con_xvfb.sh" "$0" --fila "$temporal/$nombre" "$programa" "$imagenes" "$fbmm" "$xft" "$@" ||
        echo "    $nombre: the window never drew its first frame"
}
tamano() { cat "$temporal/$1.tamano" 2>/dev/null; }
vivo() { [ -e "$temporal/$1.vivo" ]; }
# The window at most 8 times its 96 dpi size (795 x 407): the layout's
# bound, and the program's peak memory under 1 GiB.
acotada() {
    local t pico
    t=$(tamano "$1") pico=$(cat "$temporal/$1.pico" 2>/dev/null)
    echo "    $1: ${t:-no window}, ${pico:-?} KiB at its peak"
    [ -n "$t" ] && [ -n "$pico" ] && [ "${t%x*}" -le 6360 ] && [ "${t#*x}" -le 3256 ] &&
        [ "$pico" -lt $((1024 * 1024)) ]
}

# Screens of a millimetre or two: the toolkit scales by hundreds, and the
# program's pictures must not be scaled to match.
for fbmm in 1x1 2x1; do
    fila "mm_$fbmm" "$fbmm" -
    comprobar "a $fbmm mm screen: the window draws and the program still runs" vivo "mm_$fbmm"
done

# Absurd font DPIs with the toolkit's scaling off.
for ppp in 5000 1e9; do
    fila "xft_$ppp" - "$ppp" "${sin_escalado[@]}"
    comprobar "Xft.dpi $ppp: the program still runs" vivo "xft_$ppp"
    comprobar "Xft.dpi $ppp: the window and the memory within bounds" acotada "xft_$ppp"
done

# Xft.dpi as the toolkit reads it: the layout at 144 dpi, as with "144".
for texto in 144 +144 144.0; do
    fila "xft_texto_$texto" - "$texto" "${sin_escalado[@]}"
    comprobar "Xft.dpi \"$texto\": the window at 144 dpi, 1193 x 611" \
        test "$(tamano "xft_texto_$texto")" = 1193x611
done

# A display that takes the connection and never answers: an abstract X
# socket of a free display number (where the X library looks first),
# listening and silent.
muda() {
    python3 - "$programa" "$imagenes" "$temporal/muda" <<'PY'
import os, socket, subprocess, sys
programa, carpeta, salida = sys.argv[1:]
for numero in range(4000, 5000):
    escucha = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        escucha.bind("\0/tmp/.X11-unix/X%d" % numero)
        break
    except OSError:
        escucha.close()
escucha.listen(8)
entorno = dict(os.environ, DISPLAY=":%d" % numero)
entorno.pop("WAYLAND_DISPLAY", None)
entorno.pop("QT_QPA_PLATFORM", None)
try:
    hecho = subprocess.run([programa], cwd=carpeta, env=entorno, capture_output=True, timeout=60)
    estado = str(hecho.returncode)
except subprocess.TimeoutExpired as fuera:
    hecho, estado = fuera, "none within 60 s"
with open(salida + ".estado", "w") as f:
    f.write(estado + "\n")
with open(salida + ".error", "wb") as f:
    f.write(hecho.stderr or b"")
with open(salida + ".salida", "wb") as f:
    f.write(hecho.stdout or b"")
with open(salida + ".pantalla", "w") as f:
    f.write(":%d\n" % numero)
PY
}
muda
pantalla=$(cat "$temporal/muda.pantalla" 2>/dev/null)
al_fallar() { echo "    status $(cat "$temporal/muda.estado"), standard error: $(cat "$temporal/muda.error")"; }
comprobar "a silent display: start-up ends, with status 1" test "$(cat "$temporal/muda.estado")" = 1
comprobar "  saying so on standard error, alone" test "$(cat "$temporal/muda.error")" = \
    "kovlix-calculadora: la pantalla X \"$pantalla\" no responde; no se puede abrir la ventana"
comprobar "  and nothing on standard output" test ! -s "$temporal/muda.salida"
unset -f al_fallar

resumen
