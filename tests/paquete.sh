#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the .deb, then
# checks the files, the desktop entry and the package's dependencies.
# Usage: paquete.sh BUILD_DIR
set -uo pipefail
construccion=$1
temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT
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

prefijo="$temporal/prefijo"
comprobar "cmake --install" cmake --install "$construccion" --prefix "$prefijo"
comprobar "program in bin/" test -x "$prefijo/bin/kovlix-calculadora"
for f in zavirez.png banner1resize.gif banner2resize.gif rozedurar.ico; do
    comprobar "picture $f" test -s "$prefijo/share/kovlix-calculadora/$f"
done
comprobar "icon in the hicolor theme" test -s "$prefijo/share/icons/hicolor/256x256/apps/kovlix-calculadora.png"
entrada="$prefijo/share/applications/kovlix-calculadora.desktop"
comprobar "desktop entry validates" desktop-file-validate "$entrada"
comprobar "entry starts where the pictures are" contiene "$entrada" "Path=$prefijo/share/kovlix-calculadora"
comprobar "entry runs the program" contiene "$entrada" "Exec=kovlix-calculadora"
comprobar "entry names the icon" contiene "$entrada" "Icon=kovlix-calculadora"

comprobar "cpack -G DEB" cpack -G DEB --config "$construccion/CPackConfig.cmake" -B "$temporal/deb"
deb=$(ls "$temporal"/deb/*.deb 2>/dev/null | head -n 1)
comprobar "a .deb was written" test -n "$deb"
if [ -n "$deb" ]; then
    dpkg-deb -f "$deb" Depends >"$temporal/depends" 2>&1
    comprobar "depends on Qt 5 Widgets" grep -q 'libqt5widgets5' "$temporal/depends"
    comprobar "depends on GMP" grep -q 'libgmp' "$temporal/depends"
    comprobar "depends on the C++ runtime" grep -q 'libstdc++6' "$temporal/depends"
    comprobar "depends on the font of the layout" grep -q 'fonts-liberation2 | fonts-liberation' "$temporal/depends"
    raiz="$temporal/raiz"
    comprobar "unpacks into a scratch root" dpkg-deb -x "$deb" "$raiz"
    comprobar "package program in /usr/bin" test -x "$raiz/usr/bin/kovlix-calculadora"
    comprobar "package pictures" test -s "$raiz/usr/share/kovlix-calculadora/banner2resize.gif"
    comprobar "package icon" test -s "$raiz/usr/share/icons/hicolor/256x256/apps/kovlix-calculadora.png"
    comprobar "package entry validates" desktop-file-validate "$raiz/usr/share/applications/kovlix-calculadora.desktop"
    comprobar "package entry starts in /usr/share/kovlix-calculadora" \
        contiene "$raiz/usr/share/applications/kovlix-calculadora.desktop" "Path=/usr/share/kovlix-calculadora"
fi
echo "$pasadas passed, $fallidas failed"
[ "$fallidas" -eq 0 ]
