# Shared set-up of ./run and ./check, sourced by both: installs the Debian
# packages that are missing (and nothing when all are there). The one list
# of them is the Build-Depends of debian/control, grouped by purpose there;
# build profiles pick the groups (see instalar_dependencias). Where there is
# no apt-get, it says so and leaves CMake to report what is missing.

# The root of the sources, whoever sources this.
kovlix_raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

como_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Needs root: $*" >&2
        return 1
    fi
}

# instalar_dependencias [PROFILE...]: the build dependencies of
# debian/control with these build profiles (none: the build and its
# build-time tests; nocheck: the program's build alone, for ./run;
# pkg.kovlix-calculadora.pruebas: every suite of ./check;
# nocheck,pkg.kovlix-calculadora.banco: the benchmarks), through
# apt-get build-dep. dpkg-checkbuilddeps (dpkg-dev, part of every build's
# build-essential) says first whether anything is missing: when it is not
# there yet, neither is build-essential. On a fresh machine apt knows no
# packages before apt-get update.
instalar_dependencias() {
    local perfiles control="$kovlix_raiz/debian/control"
    perfiles=$(IFS=,; echo "$*")
    local con_perfiles=()
    [ -z "$perfiles" ] || con_perfiles=(-P "$perfiles")
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "No apt-get here. This needs the Build-Depends of debian/control${perfiles:+ (build profiles $perfiles)}, or their equivalents." >&2
        return 0
    fi
    if command -v dpkg-checkbuilddeps >/dev/null 2>&1 &&
        dpkg-checkbuilddeps "${con_perfiles[@]}" "$control" 2>/dev/null; then
        return 0
    fi
    echo "Installing the build dependencies of debian/control${perfiles:+ (build profiles $perfiles)}"
    local apt=(apt-get -o DPkg::Lock::Timeout=600 -q)
    como_root "${apt[@]}" update
    como_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" build-dep -y --no-install-recommends \
        "${con_perfiles[@]}" "$kovlix_raiz"
}

# instalar_lo_que_el_programa_pide: what the package depends on besides the
# libraries it links (the Depends of debian/control's binary package but the
# substitution variables, each by its first alternative: the layout's
# font), for ./run, which builds without the tests (the nocheck profile).
instalar_lo_que_el_programa_pide() {
    local control="$kovlix_raiz/debian/control" faltan=() paquete
    command -v apt-get >/dev/null 2>&1 || return 0
    for paquete in $(awk '/^Package:/ { binario = 1 }
        binario && /^[A-Za-z-]+:/ { campo = ($1 == "Depends:") }
        binario && campo && /^ / && !/\$\{/ { sub(/^ +/, ""); sub(/ *[|,(].*/, ""); print }' "$control"); do
        dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q ' installed$' ||
            faltan+=("$paquete")
    done
    [ ${#faltan[@]} -gt 0 ] || return 0
    echo "Installing what the program needs to start: ${faltan[*]}"
    como_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q install -y \
        --no-install-recommends "${faltan[@]}"
}

# The tests run the number layer and the calculation under a decimal-comma
# locale.
asegurar_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
        if command -v localedef >/dev/null 2>&1; then
            echo "Generating the es_ES.UTF-8 locale"
            como_root localedef -i es_ES -f UTF-8 es_ES.UTF-8
        else
            echo "No localedef: the tests need the es_ES.UTF-8 locale (Debian package locales)." >&2
        fi
    fi
}

# The benchmarks' packages: the program's and the banco profile's.
instalar_dependencias_del_banco() { instalar_dependencias nocheck pkg.kovlix-calculadora.banco; }

# construir_banco SOURCE_DIR BUILD_DIR TARGET...: the benchmarks' packages,
# and these targets built in Release with the benchmarks on (bench/*.sh).
construir_banco() {
    local raiz=$1 construccion=$2
    shift 2
    instalar_dependencias_del_banco
    cmake -S "$raiz" -B "$construccion" -DKOVLIX_BENCH=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$construccion" -j "${KOVLIX_TRABAJOS:-6}" --target "$@" >/dev/null
}
