#!/usr/bin/env bash
# The real program left open across banner rotations (run under con_xvfb.sh):
# its anonymous memory stays flat, a banner file replaced on disk shows at
# the next step that sets it, of the image plug-ins only GIF and ICO are
# ever loaded, and nothing of Wayland. Takes about 17 s: the rotation period is the program's own.
# Usage: memoria.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
cp "$imagenes"/zavirez*.png "$imagenes"/banner1resize*.gif "$imagenes"/banner2resize*.gif \
    "$imagenes"/rozedurar.ico "$temporal/"

(cd "$temporal" && exec "$programa" >/dev/null) &
pid=$!
esperar_ventana || {
    echo "FAILED: the window did not show"
    exit 1
}
# The start-up's last picture is the window's icon, read once the first
# frame is drawn: with the icon on the window, every picture of the start-up
# has been read.
con_icono() { xprop -id "$ventana" _NET_WM_ICON | grep -q 'CARDINAL) = '; }
esperar con_icono || {
    echo "FAILED: the window got no icon"
    exit 1
}

# The process's anonymous memory, in KiB.
anonima() { sed -n 's/^Anonymous: *\([0-9]*\) kB/\1/p' "/proc/$pid/smaps_rollup"; }
# Image plug-ins in the process's memory map other than GIF and ICO.
otros_formatos() {
    grep -o '/imageformats/[^ ]*' "/proc/$pid/maps" | sort -u | grep -v -e '/libqgif\.so$' -e '/libqico\.so$'
    grep -o -e '[^/ ]*libjpeg[^ ]*' -e '[^/ ]*Qt5Svg[^ ]*' "/proc/$pid/maps" | sort -u
}
solo_gif_e_ico() {
    local otros
    otros=$(otros_formatos)
    [ -z "$otros" ] || {
        echo "    also loaded: $otros"
        return 1
    }
}
comprobar "after start-up, no image plug-in but GIF and ICO" solo_gif_e_ico
# Nor, on X11, the Wayland activation module, or the Wayland client library
# that it would bring.
sin_wayland() {
    local cargadas
    cargadas=$(grep -o -e '[^/ ]*libwayland-client[^ ]*' -e '[^/ ]*kovlix-activacion-wayland[^ ]*' \
        "/proc/$pid/maps" | sort -u)
    [ -z "$cargadas" ] || {
        echo "    loaded: $cargadas"
        return 1
    }
}
comprobar "on X11, neither the Wayland client library nor the activation module is loaded" sin_wayland

# The first rotation: the banner changes.
primero=$(banner)
cambia() { [ "$(banner)" != "$primero" ]; }
for _ in $(seq 60); do
    cambia && break
    sleep 0.2
done
segundo=$(banner)
comprobar "the banner rotates" [ "$segundo" != "$primero" ]
sleep 0.3
antes=$(anonima)

# The first banner's file now holds a third picture (the second one's
# negative); the next step, which shows something other than the second
# picture, shows it where the first picture was.
convert "$temporal/banner2resize.gif" -negate "$temporal/nuevo.gif"
mv -f "$temporal/nuevo.gif" "$temporal/banner1resize.gif"
distinto_de() { [ "$(banner)" != "$1" ]; }
esperar distinto_de "$segundo"
tercero=$(banner)
nuevo() { [ "$tercero" != "$primero" ] && [ "$tercero" != "$segundo" ]; }
comprobar "a banner file replaced on disk shows at the next step" nuevo

# Two rotations after the first: the next step shows the second picture
# again.
esperar distinto_de "$tercero"
despues=$(anonima)
echo "    anonymous memory: $antes KiB after the first rotation, $despues KiB two rotations later"
# A banner decoded again and kept in a cache is some 220 KiB; a quarter of
# a MiB over two rotations tells one that is from heap noise.
comprobar "anonymous memory grows by less than 256 KiB across two rotations" \
    [ $((despues - antes)) -lt 256 ]
comprobar "after the rotations, still no image plug-in but GIF and ICO" solo_gif_e_ico

parar "$pid"
pid=""
resumen
