# Shared set-up of ./run and ./check, sourced by both: installs the Debian
# packages that are missing (and nothing when all are there), and where there
# is no apt-get, says which Debian packages are needed and leaves CMake to
# report what is missing.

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

# Prints those of the given Debian packages that are not installed.
paquetes_que_faltan() {
    local paquete
    for paquete in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$paquete"
        fi
    done
}

instalar_paquetes() {
    [ $# -gt 0 ] || return 0
    if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
        echo "No apt-get here. This needs these Debian packages, or their equivalents:" >&2
        echo "    $*" >&2
        return 0
    fi
    local faltan
    mapfile -t faltan < <(paquetes_que_faltan "$@")
    [ ${#faltan[@]} -gt 0 ] || return 0
    echo "Installing: ${faltan[*]}"
    local apt=(apt-get -o DPkg::Lock::Timeout=600 -q)
    como_root "${apt[@]}" update
    como_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${faltan[@]}"
}

# The sanitizer and fuzzer runtime of the clang that is installed: clang
# follows the distribution, and its runtime package carries its version.
paquete_del_runtime_de_clang() {
    local version
    version=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
    if [ -n "$version" ]; then
        echo "libclang-rt-$version-dev"
    else
        echo "No clang: the sanitized build needs it and libclang-rt-VERSION-dev of its version." >&2
    fi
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

# fonts-liberation2: the font the window's fixed layout is drawn for;
# zlib1g-dev: the tests, configured with the program, write huge PNG headers
# with it; the toolkit's platform interface (qtbase5-private-dev), and the
# Wayland client library, its protocol generator and the activation
# protocol's description (libwayland-dev, libwayland-bin, wayland-protocols):
# the module that activates the error window on Wayland, which the program
# builds without when they are missing; the XCB headers (libxcb1-dev): the
# desktop entry's name on the X11 windows.
paquetes_de_compilacion=(g++ cmake make pkg-config qtbase5-dev libgmp-dev fonts-liberation2 zlib1g-dev libxcb1-dev
    qtbase5-private-dev libwayland-dev libwayland-bin wayland-protocols)
# The tests: the decimal-comma locale; clang for the sanitized build (its
# runtime follows, see above) and clang-format for the style check; an X
# server, a window manager and the X tools for the real-window tests, with
# the accessibility bus and its Python bindings, and a screen reader (orca);
# xclip reads the clipboard and ImageMagick the window's pixels; the
# toolkit's Spanish texts and a platform theme that sets its own font
# (qt5ct); the package checkers (man-db checks the manual page); and the
# window managers of the desktops.
paquetes_de_prueba=(locales clang clang-format xvfb xdotool x11-utils x11-xserver-utils openbox xclip imagemagick
    dbus-daemon at-spi2-core python3 python3-pyatspi orca qttranslations5-l10n qt5ct
    desktop-file-utils appstream lintian man-db dpkg-dev file
    # the window managers of the desktops, for the escritorio suites: mutter
    # and gnome-shell (GNOME; gdbus leaves its overview), kwin (KDE Plasma,
    # with its Breeze frames), openbox above
    mutter gnome-shell libglib2.0-bin kwin-x11 kwin-style-breeze
    # the sessions' Qt platform themes and widget styles as their users have
    # them, under which a marked field must read too: Plasma's with the
    # Breeze style and colours and Noto Sans; QGnomePlatform with Adwaita and
    # Cantarell (Qt 5), the gtk3 theme (Qt 6, below)
    plasma-integration kde-style-breeze breeze fonts-noto-core qgnomeplatform-qt5 adwaita-qt
    fonts-cantarell
    # and on Wayland: kwin and weston, the toolkit's Wayland platform, pytest,
    # which runs that suite, Python's D-Bus bindings for mutter's remote
    # desktop input, and kwin's protocols for the input client that kwin takes
    # (C, built with gcc, with the Wayland packages of the build list)
    kwin-wayland weston qtwayland5 python3-pytest python3-dbus gcc plasma-wayland-protocols)
# The build against Qt 6 (the qt6 preset, which ./check runs as well):
# qt6-base-dev brings Widgets and QtTest with their tools (moc), and
# libqt6gui6 the xcb and offscreen platforms and the GIF and ICO picture
# plug-ins; the XKB headers its CMake files look for; its platform interface
# (qt6-base-private-dev), through which the activation module is reached,
# and its Wayland platform (qt6-wayland), for the desktop suites of the qt6
# preset; the toolkit's Spanish texts, and qt6ct for the theme test; the
# Adwaita style and GTK's platform theme, for the marks' test and GNOME's
# sessions.
paquetes_de_qt6=(qt6-base-dev qt6-base-dev-tools libqt6gui6 libqt6test6 libxkbcommon-dev qt6-base-private-dev
    qt6-wayland qt6-translations-l10n qt6ct adwaita-qt6 qt6-gtk-platformtheme)
# Benchmarks (bench/programa.sh): Google Benchmark, and XCB with its DAMAGE
# extension for the start-up measuring tool; valgrind for the instruction
# counts (bench/instrucciones.sh, and its hook's callgrind.h).
paquetes_de_banco=(gcc xvfb libbenchmark-dev libxcb1-dev libxcb-damage0-dev valgrind)

# construir_banco SOURCE_DIR BUILD_DIR TARGET...: the benchmarks' packages,
# and these targets built in Release with the benchmarks on (bench/*.sh).
construir_banco() {
    local raiz=$1 construccion=$2
    shift 2
    instalar_paquetes "${paquetes_de_compilacion[@]}" "${paquetes_de_banco[@]}"
    cmake -S "$raiz" -B "$construccion" -DKOVLIX_BENCH=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$construccion" -j "${KOVLIX_TRABAJOS:-6}" --target "$@" >/dev/null
}
