#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the .deb, then
# checks the files, the desktop entry, the AppStream metadata, the manual
# page, the package's dependencies, and what lintian says of it (no error,
# no warning, no missing hardening). Both the install, moved elsewhere, and
# the unpacked package are started from / in a private X server: their
# windows must show the logo, the banner and the icon; under mutter on
# Wayland, the moved install activates its error window. Every command runs
# under a time limit.
# Usage: paquete.sh BUILD_DIR
set -uo pipefail
construccion=$1
aqui=$(cd "$(dirname "$0")" && pwd)
con_xvfb="$aqui/../ventana_real/con_xvfb.sh"
temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT
id=example.kovlix.Calculadora
pasadas=0
fallidas=0
comprobar() {
    local nombre=$1
    shift
    if "$@" >"$temporal/ultima.log" 2>&1; then
        pasadas=$((pasadas + 1))
        echo "ok: $nombre"
    else
        fallidas=$((fallidas + 1))
        echo "FAILED: $nombre"
        sed 's/^/    /' "$temporal/ultima.log"
    fi
}
contiene() { grep -qxF -- "$2" "$1"; }
# Under a time limit: the command ends within LIMIT seconds or fails.
limitado() {
    local limite=$1
    shift
    timeout "$limite" "$@"
}
# gzip -9 without name or time stamp, as Debian wants: the header's MTIME is
# zero and no file name follows it (FLG has no FNAME bit).
comprimido_sin_nombre() {
    gzip -t "$1" && [ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' ')" = 0000000000 ] &&
        [ "$(od -An -tx1 -j8 -N1 "$1" | tr -d ' ')" = 02 ]
}
# What lintian says of the package, every tag down to the pedantic ones,
# the overridden ones included (as "O:").
lintian_dice() { limitado 300 lintian -I --pedantic --show-overrides --tag-display-limit 0 "$1"; }
sin_avisos_de_lintian() { cat "$1" && ! grep -q '^[EW]: ' "$1"; }
# A hardening feature lintian finds missing, shown or overridden; only the
# fortified calls may be overridden, since none of the program's calls has a
# buffer size the compiler knows (paquete/lintian-overrides).
sin_falta_de_endurecimiento() { ! grep -E '^[EWIPX]: .*hardening-no-' "$1"; }
solo_anulado_lo_fortificado() { ! grep '^O: ' "$1" | grep -v ': hardening-no-fortify-functions '; }
# A hicolor icon: a PNG of the size its folder names.
icono_de() { file -b "$2" | grep -q "^PNG image data, $1 x $1,"; }

# Starts PROGRAM from / in a private X server and records its window in
# $ventanas/NAME (see ventana_instalada.sh).
ventanas="$temporal/ventanas"
mirar_ventana() {
    local nombre=$1 programa=$2
    mkdir -p "$ventanas/$nombre"
    limitado 120 "$con_xvfb" "$aqui/ventana_instalada.sh" "$programa" / "$ventanas/$nombre"
}
# The region WxH+X+Y of a screenshot holds a picture: many colours, where
# the bare window is one.
dibujado() {
    local colores
    colores=$(convert "$1" -crop "$2" +repage -format %k info:) || return 1
    echo "$colores colours in $2"
    [ "$colores" -gt 16 ]
}
sin_dibujo() { ! dibujado "$@"; }
# The logo button is at 20,30 (191x221), the banner at -2,340 (800x70) of
# the 795x407 window.
region_del_logo=191x221+20+30
region_del_banner=795x67+0+340
# The window recorded in $ventanas/NAME shows the logo, the banner and the
# window icon.
revisar_ventana() {
    local nombre=$1 quien=$2
    comprobar "$quien: logo shows" dibujado "$ventanas/$nombre/captura.png" "$region_del_logo"
    comprobar "$quien: banner shows" dibujado "$ventanas/$nombre/captura.png" "$region_del_banner"
    comprobar "$quien: window icon is set" contiene "$ventanas/$nombre/icono" si
}
paginas_de_manual_sin_avisos() {
    local avisos
    avisos=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 limitado 30 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
    printf '%s\n' "$avisos"
    [ -z "$avisos" ]
}

# The files every install must hold, under a root ($1) and prefix ($2).
revisar_arbol() {
    local raiz=$1 prefijo=$2 quien=$3
    local datos="$raiz$prefijo/share"
    comprobar "$quien: program in bin/" test -x "$raiz$prefijo/bin/kovlix-calculadora"
    comprobar "$quien: the Wayland activation module in lib/.../kovlix-calculadora/" \
        sh -c "find '$raiz$prefijo/lib' -path '*/kovlix-calculadora/kovlix-activacion-wayland.so' | grep -q ."
    for f in zavirez.png banner1resize.gif banner2resize.gif rozedurar.ico \
        zavirez@{2,3}x.png banner1resize@{2,3}x.gif banner2resize@{2,3}x.gif; do
        comprobar "$quien: picture $f" test -s "$datos/kovlix-calculadora/$f"
    done
    local lado
    for lado in 16 24 32 48 64 256; do
        comprobar "$quien: ${lado} px icon under the application id" \
            icono_de "$lado" "$datos/icons/hicolor/${lado}x$lado/apps/$id.png"
    done
    local entrada="$datos/applications/$id.desktop"
    comprobar "$quien: desktop entry validates" limitado 30 desktop-file-validate "$entrada"
    # The program finds its pictures from anywhere: a fixed folder to start
    # in would break a moved install.
    comprobar "$quien: entry starts anywhere" sh -c "! grep -q '^Path=' '$entrada'"
    comprobar "$quien: entry runs the program" contiene "$entrada" "Exec=kovlix-calculadora"
    comprobar "$quien: entry names the icon" contiene "$entrada" "Icon=$id"
    comprobar "$quien: entry names the windows' class" contiene "$entrada" "StartupWMClass=kovlix-calculadora"
    local metainfo="$datos/metainfo/$id.metainfo.xml"
    comprobar "$quien: AppStream metadata validates" limitado 60 appstreamcli validate --no-net "$metainfo"
    comprobar "$quien: it launches the desktop entry" \
        grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
    local manual="$datos/man/man1/kovlix-calculadora.1.gz"
    comprobar "$quien: manual page, compressed with gzip -9n" comprimido_sin_nombre "$manual"
    comprobar "$quien: manual page formats without warnings" paginas_de_manual_sin_avisos "$manual"
    local doc="$datos/doc/kovlix-calculadora"
    comprobar "$quien: changelog, compressed with gzip -9n" comprimido_sin_nombre "$doc/changelog.gz"
    comprobar "$quien: changelog names this version" \
        sh -c "zcat '$doc/changelog.gz' | head -n 1 | grep -qF 'kovlix-calculadora (1.0.0)'"
    comprobar "$quien: copyright file in the machine-readable format" \
        sh -c "head -n 1 '$doc/copyright' | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'"
    comprobar "$quien: copyright names MIT for the program" contiene "$doc/copyright" "License: MIT"
    comprobar "$quien: and LGPL-3 for Qt 5 and GMP" grep -q 'LGPL-3' "$doc/copyright"
}

prefijo="$temporal/prefijo"
comprobar "cmake --install" limitado 120 cmake --install "$construccion" --prefix "$prefijo"
revisar_arbol "" "$prefijo" install

# The install, moved elsewhere and started from another folder, still finds
# its pictures beside itself; its windows' class is what the entry says.
movido="$temporal/movido"
comprobar "the install moves elsewhere" mv "$prefijo" "$movido"
if comprobar "moved install: window opens, started from /" \
    mirar_ventana movido "$movido/bin/kovlix-calculadora"; then
    revisar_ventana movido "moved install"
    comprobar "moved install: X11 class is the entry's StartupWMClass" \
        contiene "$movido/share/applications/$id.desktop" "StartupWMClass=$(cat "$ventanas/movido/clase")"
fi
# On Wayland (mutter, headless) the moved install loads the activation
# module from its own tree and gives the keyboard back to the error window.
comprobar "moved install: on Wayland its own activation module brings the error window back" \
    limitado 200 "$aqui/../ventana_real/relevo_hostil.py" fiel "$movido/bin/kovlix-calculadora" \
    "$movido/share/kovlix-calculadora"
# Without its pictures' folder it shows none, as with a picture missing
# from the working directory: what tells the two apart above.
aparte="$movido/share/kovlix-calculadora.aparte"
mv "$movido/share/kovlix-calculadora" "$aparte"
if comprobar "without its pictures: window opens" mirar_ventana sin_imagenes "$movido/bin/kovlix-calculadora"; then
    comprobar "without its pictures: no logo" sin_dibujo "$ventanas/sin_imagenes/captura.png" "$region_del_logo"
    comprobar "without its pictures: no banner" sin_dibujo "$ventanas/sin_imagenes/captura.png" "$region_del_banner"
    comprobar "without its pictures: no window icon" contiene "$ventanas/sin_imagenes/icono" no
fi
mv "$aparte" "$movido/share/kovlix-calculadora"

comprobar "cpack -G DEB" limitado 300 cpack -G DEB --config "$construccion/CPackConfig.cmake" -B "$temporal/deb"
deb=$(ls "$temporal"/deb/*.deb 2>/dev/null | head -n 1)
comprobar "a .deb was written" test -n "$deb"
if [ -n "$deb" ]; then
    dpkg-deb -f "$deb" Depends >"$temporal/depends" 2>&1
    comprobar "depends on Qt 5 Widgets" grep -q 'libqt5widgets5' "$temporal/depends"
    comprobar "depends on GMP" grep -q 'libgmp' "$temporal/depends"
    comprobar "depends on the C++ runtime" grep -q 'libstdc++6' "$temporal/depends"
    comprobar "has an extended description" \
        sh -c "dpkg-deb -f '$deb' Description | sed -n '2p' | grep -q '^ [^ ]'"
    comprobar "depends on the font of the layout" grep -q 'fonts-liberation2 | fonts-liberation' "$temporal/depends"
    dpkg-deb -f "$deb" Recommends >"$temporal/recommends" 2>&1
    for recomendado in xdg-utils qttranslations5-l10n qtwayland5; do
        comprobar "recommends $recomendado" grep -qw "$recomendado" "$temporal/recommends"
    done
    raiz="$temporal/raiz"
    comprobar "unpacks into a scratch root" dpkg-deb -x "$deb" "$raiz"
    revisar_arbol "$raiz" /usr package
    comprobar "package program is stripped" \
        sh -c "file -b '$raiz/usr/bin/kovlix-calculadora' | grep -q ', stripped'"
    # Unpacked anywhere but /usr, the packaged program finds its pictures.
    if comprobar "package program: window opens, started from /" \
        mirar_ventana paquete "$raiz/usr/bin/kovlix-calculadora"; then
        revisar_ventana paquete "package program"
    fi
    lintian_dice "$deb" >"$temporal/lintian.log" 2>&1
    estado_de_lintian=$?
    comprobar "lintian runs" test "$estado_de_lintian" -eq 0
    comprobar "lintian: no errors and no warnings" sin_avisos_de_lintian "$temporal/lintian.log"
    comprobar "lintian: no hardening missing" sin_falta_de_endurecimiento "$temporal/lintian.log"
    comprobar "lintian: only the fortified calls overridden" solo_anulado_lo_fortificado "$temporal/lintian.log"
fi
echo "$pasadas passed, $fallidas failed"
[ "$fallidas" -eq 0 ]
