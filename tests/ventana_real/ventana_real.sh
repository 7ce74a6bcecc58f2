# Helpers of the shell suites (e2e.sh, confiabilidad.sh, escritorios.sh,
# lector_de_pantalla.sh..., tests/paquete/paquete.sh) and of con_xvfb.sh,
# sourced by each, and the suites' common start, empezar_suite. Also here: waiting, stopping a process, a
# stand-in browser launcher, reading a window's place and taking its
# picture, and clicking and typing into the calculator's fields with real X
# events.

# empezar_suite PROGRAM [IMAGES_DIR]: strict mode, programa and imagenes
# (absolute), and a scratch folder $temporal. At exit the program started
# last ($pid) is stopped, then what the suite's own limpiar stops, if it
# defines one, and the folder is removed. A suite that starts so ends with
# resumen, the counts and its status.
empezar_suite() {
    set -uo pipefail
    programa=$(realpath "$1")
    imagenes=""
    [ $# -lt 2 ] || imagenes=$(realpath "$2")
    temporal=$(mktemp -d)
    pid=""
    trap al_salir EXIT
}
al_salir() {
    parar "$pid"
    if declare -F limpiar >/dev/null; then limpiar; fi
    rm -rf "$temporal"
}

# comprobar NAME COMMAND...: one check, counted in pasadas and fallidas; its
# status is the command's, so that checks that need this one can go under
# "if comprobar ...". A suite may define al_fallar to say more about a
# failed check. With
# comprobar_registro set (a file), the command's output goes there and is
# shown, indented, only when the check fails.
pasadas=0
fallidas=0
comprobar_registro=""
comprobar() {
    local nombre=$1 bien
    shift
    if [ -n "$comprobar_registro" ]; then
        "$@" >"$comprobar_registro" 2>&1
    else
        "$@"
    fi
    bien=$?
    if [ "$bien" -eq 0 ]; then
        pasadas=$((pasadas + 1))
        echo "ok: $nombre"
    else
        fallidas=$((fallidas + 1))
        echo "FAILED: $nombre"
        [ -z "$comprobar_registro" ] || sed 's/^/    /' "$comprobar_registro"
        if declare -F al_fallar >/dev/null; then al_fallar; fi
    fi
    return "$bien"
}

# resumen [NAME]: the counts of the checks, last thing a suite does; its
# status is the suite's.
resumen() {
    echo "${1:+$1: }$pasadas passed, $fallidas failed"
    [ "$fallidas" -eq 0 ]
}

# Polls a command for up to 30 s: on a loaded machine the program, or the
# launcher it starts, can take that long to get its turn.
esperar() {
    local i
    for i in $(seq 600); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# Client-area origin and size of a window: X, Y, ANCHO, ALTO.
origen() {
    local info
    info=$(xwininfo -id "$1")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    ANCHO=$(sed -n 's/.*Width: *//p' <<<"$info")
    ALTO=$(sed -n 's/.*Height: *//p' <<<"$info")
}

visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
no_visible() { ! visible "$1"; }

# A window that only draws another one's frame: mutter 44 and later (Debian
# 13's mutter 48) draw the title bars in a separate X client,
# mutter-x11-frames, whose frame window carries the title of the window it
# frames and is its parent.
es_marco() {
    timeout 5 xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"mutter-x11-frames"'
}

# Prints the first visible window named NAME (a regular expression) that is
# not a window manager's frame, waiting for it up to about 20 s. A search
# that fails is tried again: xdotool ends on an X error, as when a window
# goes away while it reads it (window managers open and close windows of
# their own as they start).
buscar_ventana() {
    local encontrada
    for _ in $(seq 400); do
        for encontrada in $(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            if ! es_marco "$encontrada"; then
                echo "$encontrada"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# parar PID: ends a process and waits for it, 5 s at most before it is
# killed outright (no PID: nothing). Never fails, also under set -e.
parar() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Desktop portals on the suite's own private session bus (dbus-run-session):
# Qt 6.8 asks the desktop portal for the desktop's settings, and the bus
# starts it, and the portal the document portal, with a FUSE mount in
# $XDG_RUNTIME_DIR/doc. They outlive the bus (Debian 13's document portal
# stays, its mount too, and holds the output of the test that started it,
# so ctest never sees the test end). portales_en_temporal, at the start,
# has what the bus starts use the suite's scratch folder; parar_portales, at
# the end, takes the document portal's mount away, which ends it, and stops
# every portal by the process id the bus gives for its name. Only for a
# suite run under a bus of its own.
portales_en_temporal() {
    dbus-update-activation-environment XDG_RUNTIME_DIR="$temporal" HOME="$temporal" \
        >/dev/null 2>&1 || true
}
parar_portales() {
    local nombre pid
    if grep -qF " $temporal/doc " /proc/self/mounts 2>/dev/null; then
        fusermount3 -u -z "$temporal/doc" 2>/dev/null || umount -l "$temporal/doc" 2>/dev/null
    fi
    for nombre in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null |
        sed -n 's/^ *string "\(org\.freedesktop\.\(impl\.\)\{0,1\}portal\.[^"]*\)"$/\1/p' |
        sort -u); do
        pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$nombre" 2>/dev/null |
            sed -n 's/^ *uint32 \([0-9]*\)$/\1/p')
        [ -z "$pid" ] || [ "$pid" = $$ ] || parar "$pid"
    done
}

# --- barriers, before a check that something did not happen
# A page not opened, a window not closed or not raised: before looking, a
# later event is sent whose effect must show, and waited for. The program
# handles its events in order on one thread and writes its trace in order,
# and the window manager handles its requests in order: once the later
# effect is seen, the earlier event has been handled, however slow the
# machine, and whatever it did is there to be seen.

# lineas_del_logo TRACE: how many times the trace says the logo was clicked.
lineas_del_logo() { grep -cx 'Se clickeo el logo' "$1"; }
paginas_abiertas() { wc -l <"$KOVLIX_REGISTRO"; }
# mas_de N COMMAND...: the command prints a number above N.
mas_de() {
    local n=$1
    shift
    [ "$("$@")" -gt "$n" ]
}
# tras_el_logo TRACE: a click on the logo (it opens the page, also while the
# error window is shown), waited for until its line is in the trace and its
# page in $KOVLIX_REGISTRO.
tras_el_logo() {
    local logo paginas
    logo=$(lineas_del_logo "$1")
    paginas=$(paginas_abiertas)
    clic 115 140
    esperar mas_de "$logo" lineas_del_logo "$1" && esperar mas_de "$paginas" paginas_abiertas
}
# tras_el_gestor WINDOW: a move of the window, 10 pixels to the right, asked
# of the window manager and waited for until it shows: what reached the
# manager before (a resize asked, a click that raises) has been handled.
# (The main window's X0, Y0 must then follow it.)
tras_el_gestor() {
    origen "$1"
    local antes="$X,$Y"
    timeout 10 xdotool windowmove "$1" $((X + 10)) "$Y" >/dev/null 2>&1
    esperar movida "$1" "$antes"
}
movida() { origen "$1" && [ "$X,$Y" != "$2" ]; }

# navegador_falso DIR: a stand-in browser launcher, DIR/bin/xdg-open, that
# records each address it is given in $KOVLIX_REGISTRO (DIR/abiertas.txt).
navegador_falso() {
    mkdir -p "$1/bin"
    cat >"$1/bin/xdg-open" <<'FALSO'
#!/bin/sh
printf '%s\n' "$*" >>"$KOVLIX_REGISTRO"
FALSO
    chmod +x "$1/bin/xdg-open"
    export KOVLIX_REGISTRO="$1/abiertas.txt"
}

# A private runtime folder (without one the toolkit warns on standard
# error) and the stand-in web browser, for a suite that starts the program
# itself.
entorno_privado() {
    mkdir -m 700 "$temporal/runtime"
    export XDG_RUNTIME_DIR="$temporal/runtime"
    navegador_falso "$temporal"
}

# tema_de_sesion SESION QT: a session's Qt platform theme as its start-up
# leaves it for every program, its settings written into $XDG_CONFIG_HOME
# (the run's own): plasma and plasma-oscuro, Plasma's theme
# (plasma-integration) with the Breeze style, Noto Sans 10 and the Breeze or
# Breeze Dark colours (Breeze Dark's whole scheme, as Plasma's colour
# settings copy it); gnome and gnome-oscuro, QGnomePlatform with Adwaita or
# Adwaita-dark (the gtk3 theme for Qt 6), Cantarell by default. Fails with
# 1 when a session's files are not there, with 2 for a session it does not
# know, and says why in motivo.
tema_de_sesion() {
    case $1 in
    plasma | plasma-oscuro)
        if [ "$1" = plasma-oscuro ]; then
            cat /usr/share/color-schemes/BreezeDark.colors >"$XDG_CONFIG_HOME/kdeglobals" \
                2>/dev/null || {
                motivo="no Breeze Dark colour scheme (package breeze)"
                return 1
            }
        fi
        printf '[General]\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n[KDE]\nwidgetStyle=Breeze\n' \
            >>"$XDG_CONFIG_HOME/kdeglobals"
        export QT_QPA_PLATFORMTHEME=kde
        ;;
    gnome | gnome-oscuro)
        if [ "$1" = gnome-oscuro ]; then
            # What GNOME's appearance settings write for the dark style:
            # GNOME's own keys, which gnome-shell and QGnomePlatform read
            # (from a key file of the run's own), and GTK's, which the gtk3
            # theme reads on X11.
            mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_CONFIG_HOME/gtk-3.0"
            printf '[org/gnome/desktop/interface]\ngtk-theme=%s\ncolor-scheme=%s\n' \
                "'Adwaita-dark'" "'prefer-dark'" >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
            export GSETTINGS_BACKEND=keyfile
            printf '[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n' \
                >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
            # QGnomePlatform asks the desktop portal first, which the session
            # bus starts: with the same settings.
            dbus-update-activation-environment DISPLAY XDG_CONFIG_HOME GSETTINGS_BACKEND \
                2>/dev/null || {
                motivo="the session bus takes no environment for the desktop portal"
                return 1
            }
        fi
        if [ "$2" = 6 ]; then export QT_QPA_PLATFORMTHEME=gtk3; else export QT_QPA_PLATFORMTHEME=gnome; fi
        ;;
    *)
        motivo="unknown session: $1 (plasma, plasma-oscuro, gnome or gnome-oscuro)"
        return 2
        ;;
    esac
}

# Waits for the main window of the program just started and activates it:
# sets ventana, and X0, Y0 to its place once the window manager is done
# moving it.
esperar_ventana() {
    ventana=$(buscar_ventana '^KOVLIX Calculadora$')
    [ -n "$ventana" ] || return 1
    timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
    local antes="" i
    for i in $(seq 50); do
        origen "$ventana"
        [ "$antes" = "$X,$Y,$ANCHO,$ALTO" ] && break
        antes="$X,$Y,$ANCHO,$ALTO"
        sleep 0.1
    done
    X0=$X
    Y0=$Y
}

# The banner's area on the screen, in the main window ($ventana), as an
# ImageMagick geometry.
zona_del_banner() {
    origen "$ventana"
    echo "$((ANCHO - 4))x60+$((X + 2))+$((Y + 342))"
}
# What the banner shows now: a digest of its pixels on the screen.
banner() { import -window root -crop "$(zona_del_banner)" rgb:- | md5sum; }

# Scale of the layout, in thousandths (2000 on a screen scaled by 2, 1500 at
# 150 %): window coordinates are multiplied by it.
escala=1000
a_pixeles() { echo $((($1 * escala + 500) / 1000)); }
clic() { xdotool mousemove $((X0 + $(a_pixeles "$1"))) $((Y0 + $(a_pixeles "$2"))) click 1; }

# Field centres, in window coordinates.
declare -A campo=([costokw]="655 40" [insumo]="655 70" [horas]="590 120" [minutos]="720 120"
    [peso]="655 150" [piezas]="655 180")
escribir() {
    # shellcheck disable=SC2086
    clic ${campo[$1]}
    xdotool key ctrl+a BackSpace
    xdotool type --delay 15 -- "$2"
}
# Fills the six fields with the values of a valid run but the number of
# pieces, the argument; and presses Calcular.
llenar() {
    escribir costokw "0,15"
    escribir insumo "1800"
    escribir horas "3"
    escribir minutos "15"
    escribir peso "42"
    escribir piezas "$1"
}
calcular() { clic 655 216; }

# The program started last (process $pid) ends within 10 s with this
# status; one that does not is killed, and the check fails.
termina_con() {
    local estado
    if ! timeout 10 tail --pid="$pid" -f /dev/null; then
        echo "    the program did not end within 10 s"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        return 1
    fi
    wait "$pid"
    estado=$?
    pid=""
    [ "$estado" = "$1" ]
}

# --- pixels of a window, through ImageMagick, in $temporal/ventana.png
# Takes a picture of a window's client area, the main window's by default.
capturar() { timeout 20 import -window "${1:-$ventana}" "$temporal/ventana.png"; }
# "r,g,b" of a pixel of the last picture, in window coordinates.
color() {
    local x y c
    x=$(a_pixeles "$1")
    y=$(a_pixeles "$2")
    c=$(for canal in r g b; do printf '%%[fx:int(255*p{%d,%d}.%s+.5)],' "$x" "$y" "$canal"; done)
    convert "$temporal/ventana.png" -format "${c%,}" info:
}
fondo() { color 5 5; } # no widget there: the window's background
mismo_color() { [ "$(color "$1" "$2")" = "$(color "$3" "$4")" ]; }
distinto_color() { ! mismo_color "$@"; }
# Columns of background at the right end of a label's rectangle: text that
# is cut off reaches (nearly) the edge.
margen_derecho() {
    local x y ancho alto caja
    x=$(a_pixeles "$1")
    y=$(a_pixeles "$2")
    ancho=$(a_pixeles "$3")
    alto=$(a_pixeles "$4")
    caja=$(convert "$temporal/ventana.png" -crop "${ancho}x${alto}+${x}+${y}" +repage \
        -bordercolor "rgb($(fondo))" -border 1 -fuzz 30% -format '%@' info:)
    # caja is WxH+X+Y of the ink in the bordered crop.
    local w=${caja%%x*} izquierda=${caja#*+}
    izquierda=${izquierda%%+*}
    [ "$w" -gt 0 ] || return 1
    echo $((ancho + 1 - izquierda - w))
}
# The fixed labels of the main window: name x y width height.
etiquetas=("label_0 230 30 251 21" "label_2 230 60 261 21" "label_3 230 110 301 21"
    "label_4 230 140 301 21" "label_5 230 170 291 21" "label_6 320 250 161 21"
    "label_7 330 280 151 21" "label_9 560 90 51 21" "label_10 690 90 61 21"
    "label_11 650 110 16 21")
# (The two "$" labels lie over the first pixels of the results; a single
# glyph in 16 pixels, checked offscreen.)
# No text reaches the right edge of its label: a space and a glyph's side
# bearing are under 6 pixels at 11 pt (at scale 1), so a text cut even between two words
# leaves less background than that.
textos_enteros() {
    local e nombre x y w h margen
    capturar "${1:-$ventana}"
    shift || true
    for e in "${@:-${etiquetas[@]}}"; do
        read -r nombre x y w h <<<"$e"
        margen=$(margen_derecho "$x" "$y" "$w" "$h") || { echo "    $nombre: no text"; return 1; }
        if [ "$margen" -lt "$(a_pixeles 6)" ]; then
            echo "    $nombre: text ends $margen px before the edge"
            return 1
        fi
    done
}

# capturar_quieta WINDOW FILE: a screenshot of the window once it is done
# drawing, when two in a row agree (about 10 s at most).
capturar_quieta() {
    local anterior="" actual
    for _ in $(seq 50); do
        timeout 20 import -window "$1" "$2" || return 1
        actual=$(md5sum <"$2")
        [ "$actual" = "$anterior" ] && return 0
        anterior=$actual
        sleep 0.2
    done
}

# contraste_del_texto X Y W H: the contrast of a text on its background in a
# rectangle of the last picture (window coordinates), in hundredths, as WCAG
# reckons it from the relative luminance of two colours: the background is
# the rectangle's commonest colour, the text the pixel that stands out most
# from it (a glyph's stem, whole in a pixel, shows the text's own colour).
contraste_del_texto() {
    convert "$temporal/ventana.png" -crop "$(a_pixeles "$3")x$(a_pixeles "$4")+$(a_pixeles "$1")+$(a_pixeles "$2")" \
        +repage -depth 8 rgb:- | od -An -v -tu1 -w3 | awk '
        function lineal(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
        function luz(r, g, b) { return 0.2126 * lineal(r) + 0.7152 * lineal(g) + 0.0722 * lineal(b) }
        NF == 3 { n[$1 "," $2 "," $3]++ }
        END {
            for (c in n) if (n[c] > maximo) { maximo = n[c]; fondo = c }
            split(fondo, f, ",")
            lf = luz(f[1], f[2], f[3])
            mejor = 1
            for (c in n) {
                split(c, t, ",")
                lt = luz(t[1], t[2], t[3])
                r = lt > lf ? (lt + 0.05) / (lf + 0.05) : (lf + 0.05) / (lt + 0.05)
                if (r > mejor) mejor = r
            }
            printf "%d\n", mejor * 100 + 0.5
        }'
}
