#!/usr/bin/env bash
# Installs the built program into a scratch prefix, and builds the source
# and binary packages with dpkg-buildpackage from a clean copy of the
# sources (with the build-time tests), then checks the files, the desktop
# entry, the AppStream metadata, the manual page, the package's
# dependencies, the hardening of the build (blhc on its log,
# hardening-check on the programs), and what lintian says of the packages
# (no error, no warning, nothing overridden without its reason in
# debian/). Both the install, moved elsewhere, and the unpacked package are
# started from / in a private X server: their windows must show the logo,
# the banner and the icon; under mutter on Wayland, the moved install
# activates its error window. Last, the package's own test (debian/tests) runs
# against the package: through autopkgtest, installed, where this runs as
# root, else against the package unpacked in a scratch root. Every command
# runs under a time limit.
# Usage: paquete.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
construccion=$1
fuente=$(cd "$2" && pwd)
aqui=$(cd "$(dirname "$0")" && pwd)
con_xvfb="$aqui/../ventana_real/con_xvfb.sh"
# The shell suites' helpers: comprobar, each check's output shown only
# when it fails, and resumen.
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$aqui/../ventana_real/ventana_real.sh"
temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT
comprobar_registro="$temporal/ultima.log"
id=example.kovlix.Calculadora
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
# What lintian says of the packages, every tag down to the pedantic ones,
# the overridden ones included (as "O:"); it fails on an error or a warning.
lintian_dice() {
    limitado 300 lintian -I --pedantic --show-overrides --tag-display-limit 0 --fail-on error,warning "$1"
}
sin_avisos_de_lintian() { cat "$1" && ! grep -q '^[EW]: ' "$1"; }
# A hardening feature lintian finds missing, shown at any level.
sin_falta_de_endurecimiento() { ! grep -E '^[EWIPX]: .*hardening-no-' "$1"; }
# What is overridden is what debian/ overrides, each with its reason: the
# fortified calls lintian cannot see (blhc shows the flag on every
# compilation), and a Spanish word of the trace.
solo_lo_anulado_a_sabiendas() {
    ! grep '^O: ' "$1" | grep -vE ': (hardening-no-fortify-functions|spelling-error-in-binary funcion function|typo-in-manual-page funcion function)( |$)'
}
# A package build takes the hardening flags from dpkg-buildflags, and CMake
# adds none of its own on top: each at most once on every compiler line of
# the build log.
banderas_una_vez() {
    awk '/\/usr\/bin\/(c\+\+|g\+\+|cc|gcc)(-[0-9]+)? / {
        n = split("-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now", b, " ")
        for (i = 1; i <= n; i++) {
            c = 0
            for (j = 1; j <= NF; j++) if ($j == b[i]) c++
            if (c > 1) { print b[i] " " c " times: " $0; malas++ }
        }
        lineas++
    } END { exit (malas > 0 || lineas == 0) }' "$1"
}
# Every program and library of a tree is PIE (a library is position
# independent anyway), with stack protector and relro resolved at start.
# The fortified calls are left to blhc: hardening-check, like lintian, can
# only look for calls that had a buffer size to check; control-flow
# protection is not among the flags of this dpkg-buildflags.
endurecidos() {
    local elf hallados=0
    while IFS= read -r -d '' elf; do
        file -b "$elf" | grep -q '^ELF ' || continue
        hallados=$((hallados + 1))
        limitado 60 hardening-check --nofortify --nocfprotection "$elf" || return 1
    done < <(find "$1" -type f -print0)
    [ "$hallados" -gt 0 ]
}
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

# The files every install must hold, under a root ($1) and prefix ($2);
# $4 is "si" where the manual page and the changelog are compressed.
revisar_arbol() {
    local raiz=$1 prefijo=$2 quien=$3 comprimidos=$4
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
    # An install takes them as they are; the package compresses them the
    # way Debian wants (dh_compress).
    local manual="$datos/man/man1/kovlix-calculadora.1" doc="$datos/doc/kovlix-calculadora"
    local registro="$doc/changelog"
    if [ "$comprimidos" = si ]; then
        manual=$manual.gz
        registro=$registro.gz
        comprobar "$quien: manual page, compressed with gzip -9n" comprimido_sin_nombre "$manual"
        comprobar "$quien: changelog, compressed with gzip -9n" comprimido_sin_nombre "$registro"
    fi
    comprobar "$quien: manual page formats without warnings" paginas_de_manual_sin_avisos "$manual"
    comprobar "$quien: changelog names this version" \
        sh -c "zcat -f '$registro' | head -n 1 | grep -qF 'kovlix-calculadora (1.0.0)'"
    comprobar "$quien: copyright file in the machine-readable format" \
        sh -c "head -n 1 '$doc/copyright' | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'"
    comprobar "$quien: copyright names MIT for the program" contiene "$doc/copyright" "License: MIT"
    comprobar "$quien: and LGPL-3 for Qt 5 and GMP" grep -q 'LGPL-3' "$doc/copyright"
}

prefijo="$temporal/prefijo"
comprobar "cmake --install" limitado 120 cmake --install "$construccion" --prefix "$prefijo"
revisar_arbol "" "$prefijo" install no
# The plain build is hardened too, by CMake's defaults.
comprobar "install: hardened" endurecidos "$prefijo"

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
    limitado 200 env PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -p no:cacheprovider -v \
    "$aqui/../ventana_real/relevo_hostil.py" -m fiel --programa "$movido/bin/kovlix-calculadora" \
    --imagenes "$movido/share/kovlix-calculadora"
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

# A clean copy of the sources: what git tracks, and the new files it would
# take, without build trees; where there is no git, the tree without them.
copia_limpia() {
    local destino=$1
    mkdir -p "$destino"
    if git -C "$fuente" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$fuente" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$fuente/$f" ] && printf '%s\0' "$f"; done |
            tar -C "$fuente" --null -T - -cf - | tar -C "$destino" -xf -
    else
        tar -C "$fuente" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . |
            tar -C "$destino" -xf -
    fi
}
arbol="$temporal/fuentes/kovlix-calculadora-1.0.0"
comprobar "a clean copy of the sources" copia_limpia "$arbol"
# The build-time tests (unit and gui) run, as on a Debian build daemon: the
# path a nocheck build skips stays tried, for the cost of building the tests
# once more (the real-window suites are not run again).
export DEB_BUILD_OPTIONS="parallel=${KOVLIX_TRABAJOS:-$(nproc)}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
construir_paquetes() { (cd "$arbol" && limitado 600 dpkg-buildpackage -us -uc); }
if comprobar "dpkg-buildpackage -us -uc builds the source and binary packages" \
    construir_paquetes; then
    cp "$temporal/ultima.log" "$temporal/construccion.log"
fi
comprobar "build log: every compilation and link hardened (blhc)" \
    limitado 120 blhc --all --arch="$(dpkg --print-architecture)" "$temporal/construccion.log"
comprobar "build log: no hardening flag given twice" banderas_una_vez "$temporal/construccion.log"
# The first of these files that exists.
primero() { for f in "$@"; do [ -e "$f" ] && echo "$f" && return; done; }
cambios=$(primero "$temporal"/fuentes/kovlix-calculadora_*.changes)
dsc=$(primero "$temporal"/fuentes/kovlix-calculadora_*.dsc)
deb=$(primero "$temporal"/fuentes/kovlix-calculadora_*.deb)
comprobar "a .changes, a .dsc and a .deb were written" test -n "$cambios" -a -n "$dsc" -a -n "$deb"
if [ -n "$cambios" ]; then
    lintian_dice "$cambios" >"$temporal/lintian.log" 2>&1
    estado_de_lintian=$?
    comprobar "lintian on the source and binary packages passes" \
        sh -c "cat '$temporal/lintian.log'; test $estado_de_lintian -eq 0"
    comprobar "lintian: no errors and no warnings" sin_avisos_de_lintian "$temporal/lintian.log"
    comprobar "lintian: no hardening missing" sin_falta_de_endurecimiento "$temporal/lintian.log"
    comprobar "lintian: only what debian/ overrides with its reason" solo_lo_anulado_a_sabiendas \
        "$temporal/lintian.log"
fi
raiz="$temporal/raiz"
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
    comprobar "unpacks into a scratch root" dpkg-deb -x "$deb" "$raiz"
    revisar_arbol "$raiz" /usr package si
    comprobar "package program is stripped" \
        sh -c "file -b '$raiz/usr/bin/kovlix-calculadora' | grep -q ', stripped'"
    comprobar "package: hardened" endurecidos "$raiz"
    # Unpacked anywhere but /usr, the packaged program finds its pictures.
    if comprobar "package program: window opens, started from /" \
        mirar_ventana paquete "$raiz/usr/bin/kovlix-calculadora"; then
        revisar_ventana paquete "package program"
    fi
fi

# The package's own test. autopkgtest's runner on this machine (null)
# installs the package and the test's dependencies, so it needs root; it
# leaves the machine as it found it (the package is removed again unless it
# was installed before), and one such run at a time (lock). Without root the
# same test runs against the package unpacked in the scratch root.
prueba_instalada() {
    (
        flock -w 600 9 || exit 1
        local estaba=0 estado
        dpkg-query -W -f='${Status}' kovlix-calculadora 2>/dev/null | grep -q 'install ok installed' && estaba=1
        limitado 600 autopkgtest --output-dir "$temporal/autopkgtest" "$dsc" "$deb" -- null
        estado=$?
        [ "$estaba" = 1 ] || limitado 120 dpkg --purge kovlix-calculadora >/dev/null
        exit "$estado"
    ) 9>/tmp/kovlix-calculadora-autopkgtest.lock
}
if [ -n "$dsc" ] && [ -n "$deb" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        comprobar "autopkgtest, the package installed (null runner)" \
            prueba_instalada
    else
        echo "not root: autopkgtest's null runner would install the package; the test runs unpacked"
        comprobar "debian/tests/ventana against the unpacked package" \
            limitado 300 env KOVLIX_PROGRAMA="$raiz/usr/bin/kovlix-calculadora" "$arbol/debian/tests/ventana"
    fi
fi
resumen
