#!/usr/bin/env bash
# Draws the program's pictures into images/: the logo, the two banners and
# the window icon. Needs ImageMagick and the DejaVu fonts (Debian packages
# imagemagick and fonts-dejavu-core). The results are committed; run this
# only to change them.
set -euo pipefail
cd "$(dirname "$0")/../images"
fuente=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
fuente_normal=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
naranja='#f26b1d'
azul='#1d3b5c'

# A print nozzle over a piece growing layer by layer, in a 100x100 box.
motivo() {
    local x=$1 y=$2 escala=$3 color=$4
    printf "%s " "-fill $color -stroke none"
    # nozzle: carriage, cone and tip
    printf "%s " "-draw \"translate $x,$y scale $escala,$escala rectangle 30,0 70,18\""
    printf "%s " "-draw \"translate $x,$y scale $escala,$escala polygon 36,18 64,18 54,34 46,34\""
    printf "%s " "-draw \"translate $x,$y scale $escala,$escala rectangle 47,34 53,40\""
    # layers of the piece, each a little narrower
    local i
    for i in 0 1 2 3 4; do
        local top=$((90 - i * 9)) izq=$((14 + i * 5)) der=$((86 - i * 5))
        printf "%s " "-draw \"translate $x,$y scale $escala,$escala roundrectangle $izq,$top $der,$((top + 6)) 2,2\""
    done
}

# Logo, 190x220, so that the 191x221 logo button shows it whole: the motif
# over the name.
eval convert -size 190x220 xc:none \
    -fill white -stroke "'$azul'" -strokewidth 5 -draw "'roundrectangle 4,4 185,215 22,22'" \
    "$(motivo 25 18 1.4 "'$naranja'")" \
    -stroke none -fill "'$azul'" -font "$fuente" -pointsize 34 -gravity south \
    -annotate +0+18 KOVLIX \
    -strip zavirez.png

# Banners, 817x150, visibly different. The 800x70 banner button shows the
# middle band (rows 40 to 110), so everything is drawn there: dark with the
# motif on the left, and light with it on the right.
eval convert -size 817x150 "xc:'$azul'" \
    "$(motivo 40 42 0.66 "'$naranja'")" \
    -fill white -font "$fuente" -pointsize 44 -annotate +120+94 KOVLIX \
    -fill "'$naranja'" -font "$fuente_normal" -pointsize 24 \
    -annotate +335+90 "'Piezas impresas en 3D a tu medida'" \
    -strip banner1resize.gif
eval convert -size 817x150 "xc:'$naranja'" \
    "$(motivo 710 42 0.66 "'$azul'")" \
    -fill "'$azul'" -font "$fuente" -pointsize 44 -annotate +40+94 KOVLIX \
    -fill white -font "$fuente_normal" -pointsize 24 \
    -annotate +255+90 "'Calculá el precio de cada impresión'" \
    -strip banner2resize.gif

# Window icon: the motif alone, at the usual icon sizes.
eval convert -size 256x256 xc:none \
    -fill white -stroke "'$azul'" -strokewidth 10 -draw "'roundrectangle 8,8 247,247 40,40'" \
    "$(motivo 28 30 2.0 "'$naranja'")" -strip \
    -define icon:auto-resize=256,48,32,16 rozedurar.ico

# The same icon as a PNG for the desktop's icon theme.
convert 'rozedurar.ico[0]' -depth 8 -strip kovlix-calculadora.png
ls -l zavirez.png banner1resize.gif banner2resize.gif rozedurar.ico kovlix-calculadora.png
