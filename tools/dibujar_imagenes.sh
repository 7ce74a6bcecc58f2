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

# Logo, 190x220, so that the 191x221 logo button shows it whole: the motif
# over the name.
dibujo=()
motivo 25 18 1.4 "$naranja"
convert -size 190x220 xc:none \
    -fill white -stroke "$azul" -strokewidth 5 -draw 'roundrectangle 4,4 185,215 22,22' \
    "${dibujo[@]}" \
    -stroke none -fill "$azul" -font "$fuente" -pointsize 34 -gravity south \
    -annotate +0+18 KOVLIX \
    -strip -depth 8 PNG32:"$temporal/logo.png"
# Stored with a palette: RGBA with 8 bits a channel would still be converted
# to premultiplied form before it is drawn, on a pool of threads.
convert "$temporal/logo.png" -depth 8 rgba:- | python3 ../tools/paleta_png.py 190 220 zavirez.png

# Banners, drawn at 817x150, visibly different: dark with the motif on the
# left, and light with it on the right. The 800x70 banner button, which
# centres its picture, shows only the band at columns 8 to 807 and rows 40
# to 109 of such a picture; the files keep just that band (cut from the
# finished GIF, so that its colours stay), so the window shows the same
# pixels and reads less than half as many at every tick.
dibujo=()
motivo 40 42 0.66 "$naranja"
convert -size 817x150 "xc:$azul" \
    "${dibujo[@]}" \
    -fill white -font "$fuente" -pointsize 44 -annotate +120+94 KOVLIX \
    -fill "$naranja" -font "$fuente_normal" -pointsize 24 \
    -annotate +335+90 'Piezas impresas en 3D a tu medida' \
    -strip "$temporal/banner1.gif"
convert "$temporal/banner1.gif" -crop 800x70+8+40 +repage -strip banner1resize.gif
dibujo=()
motivo 710 42 0.66 "$azul"
convert -size 817x150 "xc:$naranja" \
    "${dibujo[@]}" \
    -fill "$azul" -font "$fuente" -pointsize 44 -annotate +40+94 KOVLIX \
    -fill white -font "$fuente_normal" -pointsize 24 \
    -annotate +255+90 'Calculá el precio de cada impresión' \
    -strip "$temporal/banner2.gif"
convert "$temporal/banner2.gif" -crop 800x70+8+40 +repage -strip banner2resize.gif

# Icon: the motif alone, drawn at 256 px.
dibujo=()
motivo 28 30 2.0 "$naranja"
convert -size 256x256 xc:none \
    -fill white -stroke "$azul" -strokewidth 10 -draw 'roundrectangle 8,8 247,247 40,40' \
    "${dibujo[@]}" -strip -depth 8 PNG32:"$temporal/icono.png"

# The window icon, at the sizes a window manager uses (all below 256, so
# every entry is a bitmap).
convert "$temporal/icono.png" -define icon:auto-resize=64,48,32,24,16 rozedurar.ico

# The desktop's icon theme keeps the large size, and the small sizes that
# menus, docks and title bars ask for, scaled from the same drawing.
convert "$temporal/icono.png" -depth 8 -strip kovlix-calculadora.png
for lado in 16 24 32 48 64; do
    convert "$temporal/icono.png" -resize "${lado}x$lado" -depth 8 -strip "kovlix-calculadora-$lado.png"
done
ls -l zavirez.png banner1resize.gif banner2resize.gif rozedurar.ico kovlix-calculadora*.png
