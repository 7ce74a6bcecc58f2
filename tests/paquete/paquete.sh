#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the .deb, then
# checks the files, the desktop entry, the AppStream metadata, the manual
# page, the package's dependencies, and what lintian says of it (no error
# and no warning). Every command runs under a time limit.
# Usage: paquete.sh BUILD_DIR
set -uo pipefail
construccion=$1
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
sin_avisos_de_lintian() {
    local salida
    salida=$(limitado 300 lintian --tag-display-limit 0 "$1" 2>&1)
    local estado=$?
    printf '%s\n' "$salida"
    [ "$estado" -eq 0 ] && ! grep -q '^[EW]: ' <<<"$salida"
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
    for f in zavirez.png banner1resize.gif banner2resize.gif rozedurar.ico \
        zavirez@{2,3}x.png banner1resize@{2,3}x.gif banner2resize@{2,3}x.gif; do
        comprobar "$quien: picture $f" test -s "$datos/kovlix-calculadora/$f"
    done
    comprobar "$quien: icon under the application id" test -s "$datos/icons/hicolor/256x256/apps/$id.png"
    local entrada="$datos/applications/$id.desktop"
    comprobar "$quien: desktop entry validates" limitado 30 desktop-file-validate "$entrada"
    comprobar "$quien: entry starts where the pictures are" contiene "$entrada" "Path=$prefijo/share/kovlix-calculadora"
    comprobar "$quien: entry runs the program" contiene "$entrada" "Exec=kovlix-calculadora"
    comprobar "$quien: entry names the icon" contiene "$entrada" "Icon=$id"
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
    raiz="$temporal/raiz"
    comprobar "unpacks into a scratch root" dpkg-deb -x "$deb" "$raiz"
    revisar_arbol "$raiz" /usr package
    comprobar "package program is stripped" \
        sh -c "file -b '$raiz/usr/bin/kovlix-calculadora' | grep -q ', stripped'"
    comprobar "lintian: no errors and no warnings" sin_avisos_de_lintian "$deb"
fi
echo "$pasadas passed, $fallidas failed"
[ "$fallidas" -eq 0 ]
