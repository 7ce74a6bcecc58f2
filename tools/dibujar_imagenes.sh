#!/usr/bin/env bash
# Draws the program's pictures into images/: the logo, the two banners, the
# window icon and the desktop icon at its sizes. Needs ImageMagick, the
# DejaVu fonts and Python 3 (Debian packages imagemagick, fonts-dejavu-core
# and python3). The results are committed; run this only to change them.
#
# The program reads them at every start, so they are kept cheap to decode:
# the logo is an 8-bit palette PNG that the toolkit draws as it reads it
# (a 16-bit or RGBA one is converted again, on a pool of threads), and the window icon holds only the sizes a window
# manager asks for, each as a plain bitmap entry that the ICO reader decodes
# itself (a PNG-coded entry, which ImageMagick writes for 256 px, makes the
# reader probe every image plug-in).
set -euo pipefail
cd "$(dirname "$0")/../images"
fuente=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
fuente_normal=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
naranja='#f26b1d'
azul='#1d3b5c'
temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT

# A print nozzle over a piece growing layer by layer, in a 100x100 box, at
# X,Y scaled by ESCALA: appends the drawing options to the array "dibujo".
motivo() {
    local x=$1 y=$2 escala=$3 color=$4
    local lugar="translate $x,$y scale $escala,$escala"
    dibujo+=(-fill "$color" -stroke none)
    # nozzle: carriage, cone and tip
    dibujo+=(-draw "$lugar rectangle 30,0 70,18")
    dibujo+=(-draw "$lugar polygon 36,18 64,18 54,34 46,34")
    dibujo+=(-draw "$lugar rectangle 47,34 53,40")
    # layers of the piece, each a little narrower
    local i
    for i in 0 1 2 3 4; do
        local top=$((90 - i * 9)) izq=$((14 + i * 5)) der=$((86 - i * 5))
        dibujo+=(-draw "$lugar roundrectangle $izq,$top $der,$((top + 6)) 2,2")
    done
}

# A number times the scale, and a pixel's coordinate at the scale (the same
# spot of the picture: pixel centres are at half pixels).
por() { awk -v a="$1" -v s="$escala" 'BEGIN { print a * s }'; }
en() { awk -v a="$1" -v s="$escala" 'BEGIN { print (a + 0.5) * s - 0.5 }'; }

# Logo, 190x220, so that the 191x221 logo button shows it whole: the motif
# over the name. At ESCALA the same drawing with ESCALA times the pixels.
logo() {
    local salida=$2 ancho=$((190 * $1)) alto=$((220 * $1))
    escala=$1
    dibujo=()
    motivo "$((25 * escala))" "$((18 * escala))" "$(por 1.4)" "$naranja"
    convert -size "${ancho}x${alto}" xc:none \
        -fill white -stroke "$azul" -strokewidth "$((5 * escala))" \
        -draw "roundrectangle $(en 4),$(en 4) $(en 185),$(en 215) $(por 22),$(por 22)" \
        "${dibujo[@]}" \
        -stroke none -fill "$azul" -font "$fuente" -pointsize "$((34 * escala))" -gravity south \
        -annotate "+0+$((18 * escala))" KOVLIX \
        -strip -depth 8 PNG32:"$temporal/logo.png"
    # Stored with a palette: RGBA with 8 bits a channel would still be
    # converted to premultiplied form before it is drawn, on a pool of threads.
    convert "$temporal/logo.png" -depth 8 rgba:- |
        python3 ../tools/paleta_png.py "$ancho" "$alto" "$salida"
}

# Banners, drawn at 817x150, visibly different: dark with the motif on the
# left, and light with it on the right. The 800x70 banner button, which
# centres its picture, shows only the band at columns 8 to 807 and rows 40
# to 109 of such a picture; the files keep just that band (cut from the
# finished GIF, so that its colours stay), so the window shows the same
# pixels and reads less than half as many at every tick.
banners() {
    local sufijo=$2
    escala=$1
    local corte="$((800 * escala))x$((70 * escala))+$((8 * escala))+$((40 * escala))"
    local tamano="$((817 * escala))x$((150 * escala))"
    dibujo=()
    motivo "$((40 * escala))" "$((42 * escala))" "$(por 0.66)" "$naranja"
    convert -size "$tamano" "xc:$azul" \
        "${dibujo[@]}" \
        -fill white -font "$fuente" -pointsize "$((44 * escala))" \
        -annotate "+$((120 * escala))+$((94 * escala))" KOVLIX \
        -fill "$naranja" -font "$fuente_normal" -pointsize "$((24 * escala))" \
        -annotate "+$((335 * escala))+$((90 * escala))" 'Piezas impresas en 3D a tu medida' \
        -strip "$temporal/banner1.gif"
    convert "$temporal/banner1.gif" -crop "$corte" +repage -strip "banner1resize$sufijo.gif"
    dibujo=()
    motivo "$((710 * escala))" "$((42 * escala))" "$(por 0.66)" "$azul"
    convert -size "$tamano" "xc:$naranja" \
        "${dibujo[@]}" \
        -fill "$azul" -font "$fuente" -pointsize "$((44 * escala))" \
        -annotate "+$((40 * escala))+$((94 * escala))" KOVLIX \
        -fill white -font "$fuente_normal" -pointsize "$((24 * escala))" \
        -annotate "+$((255 * escala))+$((90 * escala))" 'Calculá el precio de cada impresión' \
        -strip "$temporal/banner2.gif"
    convert "$temporal/banner2.gif" -crop "$corte" +repage -strip "banner2resize$sufijo.gif"
}

# The pictures the window shows, and beside them the same drawings at 2 and
# 3 times the pixels, for screens scaled above 1 ("zavirez@2x.png"...).
logo 1 zavirez.png
banners 1 ''
for escala in 2 3; do
    logo "$escala" "zavirez@${escala}x.png"
    banners "$escala" "@${escala}x"
done

# Icon: the motif alone, drawn at 256 px.
escala=1
dibujo=()
motivo 28 30 2.0 "$naranja"
convert -size 256x256 xc:none \
    -fill white -stroke "$azul" -strokewidth 10 -draw 'roundrectangle 8,8 247,247 40,40' \
    "${dibujo[@]}" -strip -depth 8 PNG32:"$temporal/icono.png"

# The window icon, at the sizes a window manager uses, on screens scaled up
# to 3 too (all below 256, so every entry is a bitmap).
convert "$temporal/icono.png" -define icon:auto-resize=128,96,64,48,32,24,16 rozedurar.ico

# The desktop's icon theme keeps the large size, and the small sizes that
# menus, docks and title bars ask for, scaled from the same drawing.
convert "$temporal/icono.png" -depth 8 -strip kovlix-calculadora.png
for lado in 16 24 32 48 64; do
    convert "$temporal/icono.png" -resize "${lado}x$lado" -depth 8 -strip "kovlix-calculadora-$lado.png"
done
ls -l zavirez*.png banner1resize*.gif banner2resize*.gif rozedurar.ico kovlix-calculadora*.png
