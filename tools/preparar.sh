# Shared set-up of ./run and ./check, sourced by both: installs the Debian
# packages that are missing, makes sure the es_ES.UTF-8 locale exists (the
# tests run the calculation under it), then configures and builds in build/.
# Usage: preparar "package ..."   (extra packages on top of the build ones)

como_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

instalar_paquetes() {
    local faltan=()
    local paquete
    for paquete in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q 'install ok installed'; then
            faltan+=("$paquete")
        fi
    done
    if [ ${#faltan[@]} -gt 0 ]; then
        echo "Installing: ${faltan[*]}"
        como_root apt-get update -q
        como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltan[@]}"
    fi
}

asegurar_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
        echo "Generating the es_ES.UTF-8 locale"
        como_root localedef -i es_ES -f UTF-8 es_ES.UTF-8
    fi
}

paquetes_de_compilacion=(g++ cmake make pkg-config qtbase5-dev libgmp-dev zlib1g-dev locales)
# Real-window tests: an X server, a window manager and the X tools.
paquetes_de_prueba=(clang libclang-rt-14-dev xvfb xdotool x11-utils x11-xserver-utils openbox desktop-file-utils dpkg-dev file)

preparar() {
    # shellcheck disable=SC2206
    local extra=($1)
    instalar_paquetes "${paquetes_de_compilacion[@]}" "${extra[@]}"
    asegurar_locale
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KOVLIX_CMAKE_ARGS:-} >/dev/null
    cmake --build build -j "$(nproc)"
}
