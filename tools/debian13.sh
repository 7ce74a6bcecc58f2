#!/usr/bin/env bash
# The "Debian 13" stage of ./check: runs ./check's other stages again inside
# a Debian 13 (trixie) root, so that both supported releases are checked on
# a Debian 12 machine. The root is made with mmdebstrap from the mirror this
# machine's own apt uses, with every build dependency of debian/control
# (profile pkg.kovlix-calculadora.pruebas) installed, and kept under
# /var/cache/kovlix-calculadora/ (KOVLIX_CACHE_DEBIAN13): it is brought up
# to date when debian/control changes and made anew when it is older than
# KOVLIX_DEBIAN13_DIAS days (7). What is checked there is a clone of this
# checkout's HEAD with its uncommitted changes to tracked files applied:
# the same files the other stages check here.
# The root gets /proc, /sys, /dev, /dev/pts, a tmpfs /dev/shm and /run;
# whatever is mounted is unmounted however the stage ends.
# Needs root, mmdebstrap and the archive. Where it cannot run it says why
# and fails, unless KOVLIX_SIN_DEBIAN13=1 asks to skip it.
# Usage: tools/debian13.sh [STAGE...]   (STAGE: formato, default, qt6,
#        saneado, as ./check's KOVLIX_ETAPAS; none: KOVLIX_ETAPAS_DEBIAN13,
#        or all of them)
set -euo pipefail
raiz_fuentes=$(cd "$(dirname "$0")/.." && pwd)
suite=trixie

no_se_puede() {
    echo "The Debian 13 stage cannot run here: $*" >&2
    if [ "${KOVLIX_SIN_DEBIAN13:-0}" = 1 ]; then
        echo "Skipped (KOVLIX_SIN_DEBIAN13=1)." >&2
        exit 0
    fi
    echo "Set KOVLIX_SIN_DEBIAN13=1 to skip it." >&2
    exit 1
}

if [ "${KOVLIX_SIN_DEBIAN13:-0}" = 1 ]; then
    echo "The Debian 13 stage is skipped (KOVLIX_SIN_DEBIAN13=1)."
    exit 0
fi
# Under Debian 13 itself the other stages have already run under it.
if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = "$suite" ]; then
    echo "This system is Debian 13: the other stages ran under it."
    exit 0
fi
[ "$(id -u)" -eq 0 ] || no_se_puede "it needs root (chroot and mounts)."
command -v mmdebstrap >/dev/null 2>&1 ||
    no_se_puede "no mmdebstrap (Debian package mmdebstrap, in debian/control's profile pkg.kovlix-calculadora.pruebas)."

# espejos: the archive and its security archive as this machine's apt has
# them (deb822 .sources files, or the one-line sources.list), one URI a line:
# "principal URI" and "seguridad URI".
espejos() {
    local archivo
    for archivo in /etc/apt/sources.list.d/*.sources; do
        [ -r "$archivo" ] || continue
        awk '
            function fin() {
                if (tipos ~ /(^| )deb( |$)/ && uris != "")
                    print (suites ~ /-security/ ? "seguridad " : "principal ") uris
                tipos = ""; uris = ""; suites = ""
            }
            /^[ \t]*$/ { fin(); next }
            /^[ \t]*#/ { next }
            tolower($1) == "types:" { $1 = ""; tipos = $0 }
            tolower($1) == "uris:" { uris = $2 }
            tolower($1) == "suites:" { $1 = ""; suites = $0 }
            tolower($1) == "enabled:" && tolower($2) == "no" { tipos = "" }
            END { fin() }' "$archivo"
    done
    local otras=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    for archivo in "${otras[@]}"; do
        [ -r "$archivo" ] || continue
        awk '$1 == "deb" {
                linea = $0
                sub(/^deb[ \t]+(\[[^]]*\][ \t]+)?/, "", linea)
                split(linea, campos, /[ \t]+/)
                print (campos[2] ~ /-security/ ? "seguridad " : "principal ") campos[1]
            }' "$archivo"
    done
}
principal=$(espejos | awk '$1 == "principal" && $2 ~ /^https?:/ { print $2; exit }')
seguridad=$(espejos | awk '$1 == "seguridad" && $2 ~ /^https?:/ { print $2; exit }')
[ -n "$principal" ] || no_se_puede "no Debian mirror in this machine's apt configuration."

cache=${KOVLIX_CACHE_DEBIAN13:-/var/cache/kovlix-calculadora/debian13}
dias=${KOVLIX_DEBIAN13_DIAS:-7}
raiz=$cache/raiz
mkdir -p "$cache"
# One run at a time uses the cached root.
exec 9>"$cache/cerrojo"
if ! flock -w 3600 9; then
    no_se_puede "another run has held $cache/cerrojo for an hour."
fi

montados=()
# desmontar: unmounts what this run mounted, the last mounted first.
desmontar() {
    local i
    for ((i = ${#montados[@]} - 1; i >= 0; i--)); do
        umount "${montados[i]}" 2>/dev/null || umount -l "${montados[i]}" 2>/dev/null || true
    done
    montados=()
}
al_terminar() {
    local estado=$?
    desmontar
    exit "$estado"
}
trap al_terminar EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# montar ROOT: the file systems the suites need inside ROOT.
montar() {
    local r=$1
    mount -t proc proc "$r/proc" && montados+=("$r/proc")
    mount --rbind /sys "$r/sys" && mount --make-rslave "$r/sys" && montados+=("$r/sys")
    mount --bind /dev "$r/dev" && montados+=("$r/dev")
    mount --bind /dev/pts "$r/dev/pts" && montados+=("$r/dev/pts")
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$r/dev/shm" && montados+=("$r/dev/shm")
    mount -t tmpfs -o mode=755,nosuid,nodev run "$r/run" && montados+=("$r/run")
}

# en_raiz ROOT COMMAND...: COMMAND inside ROOT, with a clean environment.
en_raiz() {
    local r=$1
    shift
    chroot "$r" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# dependencias ROOT: debian/control's build dependencies (every suite's)
# installed in ROOT, and the control file they came from noted there.
dependencias() {
    local r=$1
    mkdir -p "$r/var/lib/kovlix-control/debian"
    cp "$raiz_fuentes/debian/control" "$r/var/lib/kovlix-control/debian/control"
    montar "$r"
    en_raiz "$r" apt-get -o DPkg::Lock::Timeout=600 -q update
    en_raiz "$r" apt-get -o DPkg::Lock::Timeout=600 -q -y dist-upgrade
    en_raiz "$r" apt-get -o DPkg::Lock::Timeout=600 -q -y --no-install-recommends build-dep \
        -P pkg.kovlix-calculadora.pruebas /var/lib/kovlix-control
    # D-Bus and the accessibility bus want a machine id.
    en_raiz "$r" sh -c 'test -s /etc/machine-id || dbus-uuidgen --ensure=/etc/machine-id'
    desmontar
    sha256sum <"$raiz_fuentes/debian/control" >"$r/var/lib/kovlix-control/sha256"
}

hacer_raiz() {
    local nueva=$cache/raiz.nueva
    rm -rf "$nueva"
    echo "Making the Debian 13 root in $raiz from $principal"
    local fuentes=("deb $principal $suite main" "deb $principal $suite-updates main")
    [ -z "$seguridad" ] || fuentes+=("deb $seguridad $suite-security main")
    if ! mmdebstrap --variant=apt --include=build-essential,ca-certificates,git,dbus \
        --customize-hook='printf "#!/bin/sh\nexit 101\n" >"$1/usr/sbin/policy-rc.d"; chmod 755 "$1/usr/sbin/policy-rc.d"' \
        "$suite" "$nueva" "${fuentes[@]}"; then
        rm -rf "$nueva"
        no_se_puede "mmdebstrap could not make a Debian 13 root from $principal (no network to the archive?)."
    fi
    dependencias "$nueva"
    rm -rf "$raiz"
    mv "$nueva" "$raiz"
}

if [ ! -f "$raiz/var/lib/kovlix-control/sha256" ] ||
    [ -n "$(find "$raiz/var/lib/kovlix-control/sha256" -mtime +"$dias")" ]; then
    hacer_raiz
elif ! sha256sum <"$raiz_fuentes/debian/control" | cmp -s - "$raiz/var/lib/kovlix-control/sha256"; then
    echo "debian/control changed: bringing the Debian 13 root's packages up to date"
    touch -r "$raiz/var/lib/kovlix-control/sha256" "$cache/fecha"
    dependencias "$raiz"
    # The root's age is that of its making, not of this update.
    touch -r "$cache/fecha" "$raiz/var/lib/kovlix-control/sha256"
fi

# The checkout as the other stages see it: HEAD and the changes to tracked
# files that are not committed yet. It stays after the run, for its logs,
# until the next run.
clon=$raiz/srv/kovlix-calculadora
rm -rf "$clon"
git clone -q --no-hardlinks "$raiz_fuentes" "$clon"
(cd "$raiz_fuentes" && git diff --binary HEAD) | git -C "$clon" apply --allow-empty
montar "$raiz"
echo "Running ./check in the Debian 13 root ($(. "$raiz/etc/os-release" && echo "$PRETTY_NAME"))"
estado=0
en_raiz "$raiz" KOVLIX_TRABAJOS="${KOVLIX_TRABAJOS:-}" KOVLIX_ETAPAS="${*:-${KOVLIX_ETAPAS_DEBIAN13:-formato default qt6 saneado}}" \
    bash -c 'cd /srv/kovlix-calculadora && ./check' || estado=$?
exit "$estado"
