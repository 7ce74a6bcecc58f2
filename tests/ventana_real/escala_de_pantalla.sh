#!/usr/bin/env bash
# The scale the real program draws at on X servers whose screen's width in
# whole millimetres does not give its dots per inch exactly: a 96 dpi server
# keeps 1366 pixels as 361 mm (96.11 dpi) and 1280 as 339 mm (95.91), a
# 192 dpi one 2732 as 361 mm. Each window is compared, pixel for pixel, with
# the same program's window on a screen whose millimetres are exact (1920
# pixels in 508 mm, 3840 at 192 dpi), started the same way; at 96 dpi it is
# 795 x 407 and the logo and the banner show their own files' pixels (at
# 192 dpi, without Xft.dpi, Qt 5 draws both at 2, told so by the program
# whatever its release would take by itself, and Qt 6 at 1). Real
# fractional scales stay fractional (Xft.dpi 120, QT_SCALE_FACTOR=1.5). At
# QT_SCALE_FACTOR 2 and 3 the logo and the banner show their @2x and @3x
# files' pixels, as sharp as the text. And
# the web browser the program starts is not told the dots per inch the
# toolkit was given.
# Runs its own X servers (con_xvfb.sh), one after another, without a window
# manager. Needs Xvfb, xdotool, xwininfo, xrdb and ImageMagick.
# Usage: escala_de_pantalla.sh [--qt 5|6] PROGRAM IMAGES_DIR   (--qt: the
#        toolkit the program was built with, 5 by default)
set -uo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$aqui/ventana_real.sh"

# Inside a server: --captura OUTPUT PROGRAM FOLDER XFT_DPI (- for none)
# writes OUTPUT (the window once it stops changing), OUTPUT.tamano (its
# size) and OUTPUT.entorno (what the browser launcher was told).
if [ "${1:-}" = --captura ]; then
    salida=$2 programa=$3 carpeta=$4 xft=$5
    if [ "$xft" != - ]; then printf 'Xft.dpi: %s\n' "$xft" | xrdb -nocpp -merge || exit 1; fi
    mkdir -p "$salida.bin"
    cat >"$salida.bin/xdg-open" <<FALSO
#!/bin/sh
echo "QT_FONT_DPI=\${QT_FONT_DPI-unset}" >>"$salida.entorno"
FALSO
    chmod +x "$salida.bin/xdg-open"
    (cd "$carpeta" && PATH="$salida.bin:$PATH" exec "$programa") >"$salida.log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
    ventana=$(buscar_ventana '^KOVLIX Calculadora$') || exit 1
    capturar_quieta "$ventana" "$salida" || exit 1
    origen "$ventana"
    echo "${ANCHO}x$ALTO" >"$salida.tamano"
    # A click on the middle of the logo opens the web page.
    xdotool mousemove $((X + ANCHO * 115 / 795)) $((Y + ALTO * 140 / 407)) click 1
    esperar test -s "$salida.entorno"
    exit 0
fi

qt=5
if [ "${1:-}" = --qt ]; then
    qt=$2
    shift 2
fi
empezar_suite "$1" "$2"
# The pictures with their variants; the second banner is the first, so that
# a rotation during a capture changes nothing.
carpeta="$temporal/imagenes"
mkdir "$carpeta"
cp "$imagenes"/*.png "$imagenes"/*.gif "$imagenes"/*.ico "$carpeta/"
for v in "" @2x @3x; do cp "$imagenes/banner1resize$v.gif" "$carpeta/banner2resize$v.gif"; done

# capturar NAME SCREEN DPI XFT_DPI [VAR=VALUE...]: the window in a server of
# its own, as $temporal/NAME.png.
capturar() {
    local nombre=$1 pantalla=$2 ppp=$3 xft=$4
    shift 4
    env "$@" "$aqui/con_xvfb.sh" --pantalla "$pantalla" --ppp "$ppp" "$0" --captura \
        "$temporal/$nombre.png" "$programa" "$carpeta" "$xft"
}
tamano() { cat "$temporal/$1.png.tamano" 2>/dev/null; }
distintos() { compare -metric AE "$@" null: 2>&1; }
al_fallar() {
    echo "    $caso: $(tamano "$caso") against $(tamano "$referencia")"
    [ -f "$temporal/$caso.png" ] && [ -f "$temporal/$referencia.png" ] &&
        echo "    $(distintos "$temporal/$caso.png" "$temporal/$referencia.png") pixels differ"
}
igual_que() {
    [ "$(tamano "$1")" = "$(tamano "$2")" ] &&
        [ "$(distintos "$temporal/$1.png" "$temporal/$2.png")" = 0 ]
}
# The window's logo and banner against the files' own pixels, drawn over the
# window's background: the logo's 190 x 220 picture centred on its 191 x 221
# button at 20,30, the banner's 800 x 70 one at -2,340, clipped by the
# window. Edge pixels of the logo are blended with its alpha, so a unit of
# rounding is allowed there. At a scale N of 2 or 3 (con_sus_pixeles NAME N)
# everything is N times as large and the pictures are their @Nx variants,
# drawn with the screen's pixels; the toolkit rounds the half pixels of
# their centring either way, so each may lie a pixel off its place.
con_sus_pixeles() {
    local captura="$temporal/$1.png" n=${2:-1} v="" fondo
    [ "$n" = 1 ] || v=@${n}x
    fondo=$(convert "$captura" -format '%[pixel:p{5,5}]' info:)
    convert "$imagenes/zavirez$v.png" -background "$fondo" -flatten "$temporal/logo.png"
    convert "$imagenes/banner1resize$v.gif[0]" -background "$fondo" -flatten \
        -crop $((795 * n))x$((67 * n))+$((2 * n))+0 +repage "$temporal/banner.png"
    en_su_sitio "$captura" "$temporal/logo.png" $((21 * n)) $((31 * n)) "$n" -fuzz 1% &&
        en_su_sitio "$captura" "$temporal/banner.png" 0 $((340 * n)) "$n"
}
# en_su_sitio CAPTURE PICTURE X Y N [COMPARE OPTIONS...]: PICTURE is in
# CAPTURE at X,Y, or at 2 or 3 (N) up to a pixel off it.
en_su_sitio() {
    local captura=$1 imagen=$2 x=$3 y=$4 n=$5 tamano dx dy holgura=0
    shift 5
    [ "$n" = 1 ] || holgura=1
    tamano=$(identify -format '%wx%h' "$imagen")
    for dx in $(seq $((-holgura)) "$holgura"); do
        for dy in $(seq $((-holgura)) "$holgura"); do
            [ $((x + dx)) -ge 0 ] || continue
            convert "$captura" -crop "$tamano+$((x + dx))+$((y + dy))" +repage \
                "$temporal/visto.png"
            [ "$(distintos "$@" "$temporal/visto.png" "$imagen")" = 0 ] && return 0
        done
    done
    return 1
}
sin_ppp_heredados() { [ "$(cat "$temporal/$1.png.entorno" 2>/dev/null)" = QT_FONT_DPI=unset ]; }

# name, screen, dots per inch, Xft.dpi, environment; the reference of each
# is the row named in referencia_de.
casos=(
    "exacta_96 1920x1200 96 -"
    "1366_a_96 1366x768 96 -"
    "1280_a_96 1280x800 96 -"
    "exacta_192 3840x2400 192 -"
    "2732_a_192 2732x1536 192 -"
    "exacta_xft_120 1920x1200 96 120"
    "1366_xft_120 1366x768 96 120"
    "exacta_1_5 1920x1200 96 - QT_SCALE_FACTOR=1.5"
    "1366_1_5 1366x768 96 - QT_SCALE_FACTOR=1.5"
    "escala_2 1920x1200 96 - QT_SCALE_FACTOR=2"
    "escala_3 2560x1600 96 - QT_SCALE_FACTOR=3"
)
declare -A referencia_de=([1366_a_96]=exacta_96 [1280_a_96]=exacta_96 [2732_a_192]=exacta_192
    [1366_xft_120]=exacta_xft_120 [1366_1_5]=exacta_1_5)
for fila in "${casos[@]}"; do
    # shellcheck disable=SC2086
    capturar $fila || echo "    ${fila%% *}: no window captured"
done

caso=exacta_96 referencia=exacta_96
comprobar "exact 96 dpi: 795 x 407" test "$(tamano exacta_96)" = 795x407
comprobar "exact 96 dpi: the logo and the banner show their files' pixels" con_sus_pixeles exacta_96
caso=exacta_192 referencia=exacta_96
if [ "$qt" = 5 ]; then
    comprobar "exact 192 dpi, Qt 5: drawn at 2" test "$(tamano exacta_192)" = 1590x814
else
    comprobar "exact 192 dpi, Qt 6 without Xft.dpi: drawn at 1" test "$(tamano exacta_192)" = 795x407
fi
for caso in 1366_a_96 1280_a_96 2732_a_192 1366_xft_120 1366_1_5; do
    referencia=${referencia_de[$caso]}
    comprobar "$caso: the same window as $referencia" igual_que "$caso" "$referencia"
done
for caso in 1366_a_96 1280_a_96; do
    referencia=exacta_96
    comprobar "$caso: 795 x 407" test "$(tamano "$caso")" = 795x407
    comprobar "$caso: the logo and the banner show their files' pixels" con_sus_pixeles "$caso"
done
caso=1366_xft_120 referencia=exacta_96
comprobar "Xft.dpi 120: drawn at 1.25, not at 1" test "$(tamano 1366_xft_120)" != 795x407
caso=1366_1_5 referencia=exacta_96
comprobar "QT_SCALE_FACTOR=1.5: drawn at 1.5, not at 1" test "$(tamano 1366_1_5)" != 795x407
for n in 2 3; do
    caso=escala_$n referencia=exacta_96
    comprobar "QT_SCALE_FACTOR=$n: $((795 * n)) x $((407 * n))" \
        test "$(tamano "$caso")" = $((795 * n))x$((407 * n))
    comprobar "QT_SCALE_FACTOR=$n: the logo and the banner show their @${n}x files' pixels" \
        con_sus_pixeles "$caso" "$n"
done
for caso in 1366_a_96 2732_a_192; do
    comprobar "$caso: the web browser is not told the toolkit's dots per inch" \
        sin_ppp_heredados "$caso"
done

resumen
