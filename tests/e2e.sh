#!/usr/bin/env bash
# The program as a person meets it: started from its picture folder in a real
# X server with a window manager (run under con_xvfb.sh --wm), driven only
# from outside with xdotool, read with xwininfo and xprop and through its
# trace on standard output.
# Usage: e2e.sh PROGRAM IMAGES_DIR
# With KOVLIX_CAPTURA=FILE it also writes a screenshot of a valid run there.
set -uo pipefail
programa=$(realpath "$1")
imagenes=$(realpath "$2")
temporal=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$temporal"' EXIT

# A stand-in browser launcher that records the address it is given.
mkdir "$temporal/bin"
cat >"$temporal/bin/xdg-open" <<'FALSO'
#!/bin/sh
printf '%s\n' "$*" >>"$KOVLIX_REGISTRO"
FALSO
chmod +x "$temporal/bin/xdg-open"
export KOVLIX_REGISTRO="$temporal/abiertas.txt"

# The non-ASCII letters typed below get keys of their own, once, before any
# program starts: xdotool's remapping of a spare key on the fly, and any
# keymap change while the program runs, race with its reading of the keys.
xmodmap -e "keycode 250 = eacute Eacute" -e "keycode 251 = ntilde Ntilde"

pasadas=0
fallidas=0
comprobar() {
    local nombre=$1
    shift
    if "$@"; then
        pasadas=$((pasadas + 1))
        echo "ok: $nombre"
    else
        fallidas=$((fallidas + 1))
        echo "FAILED: $nombre"
        echo "    trace so far:"
        desde_la_marca | sed "s/^/      /"
    fi
}

# Polls a command for up to 10 s.
esperar() {
    local i
    for i in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

arrancar() {
    marca=0
    : >"$KOVLIX_REGISTRO"
    (cd "$imagenes" && exec env PATH="$temporal/bin:$PATH" "$@" "$programa" \
        >"$temporal/traza.txt" 2>"$temporal/errores.txt") &
    pid=$!
    ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^KOVLIX Calculadora$' | head -n 1)
    [ -n "$ventana" ] || return 1
    xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
    # The window manager may still move the window after it maps: wait until
    # its place holds.
    local antes=""
    local i
    for i in $(seq 50); do
        origen "$ventana"
        [ "$antes" = "$X,$Y,$ANCHO,$ALTO" ] && break
        antes="$X,$Y,$ANCHO,$ALTO"
        sleep 0.1
    done
    X0=$X
    Y0=$Y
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

tamano_es() { origen "$1" && [ "$ANCHO" = "$2" ] && [ "$ALTO" = "$3" ]; }
visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
no_visible() { ! visible "$1"; }
# Scale for high-density runs: window coordinates are multiplied by it.
escala=1
clic() { xdotool mousemove $((X0 + $1 * escala)) $((Y0 + $2 * escala)) click 1; }

# Field centres, in window coordinates.
declare -A campo=([costokw]="655 40" [insumo]="655 70" [horas]="590 120" [minutos]="720 120"
    [peso]="655 150" [piezas]="655 180")
escribir() {
    # shellcheck disable=SC2086
    clic ${campo[$1]}
    xdotool key ctrl+a BackSpace
    xdotool type --delay 15 -- "$2"
}
# A moment for the program to take the typed keys before the click; the
# result is then checked through the trace.
calcular() {
    sleep 0.3
    clic 655 216
}

# The trace is only ever appended to; checks look at what came after the
# last mark.
marca=0
marcar() { marca=$(wc -l <"$temporal/traza.txt"); }
desde_la_marca() { tail -n +$((marca + 1)) "$temporal/traza.txt"; }
# The trace since the mark equals these lines, once they have all arrived.
traza_es() {
    local esperado
    esperado=$(printf '%s\n' "$@")
    esperar test "$(desde_la_marca | wc -l)" -ge "$#" && [ "$(desde_la_marca)" = "$esperado" ]
}

termina_con() {
    local estado
    timeout 10 tail --pid="$pid" -f /dev/null
    wait "$pid"
    estado=$?
    pid=""
    [ "$estado" = "$1" ]
}

error_visible() {
    error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
    [ -n "$error" ]
}

valida=("1.0" "no hago nada" "salio bien")

# --- window, typing, Return
comprobar "main window maps" arrancar
comprobar "main window is 795 x 407" tamano_es "$ventana" 795 407
xdotool windowsize "$ventana" 1000 600
sleep 0.3
comprobar "and stays so when asked to resize" tamano_es "$ventana" 795 407
comprobar "it has an icon" sh -c "xprop -id $ventana _NET_WM_ICON | grep -q 'CARDINAL) = '"

escribir costokw "0,15"
escribir insumo "1800"
escribir horas "3"
escribir minutos "15"
escribir peso "42"
escribir piezas "10"
calcular
comprobar "typed values and Calcular give a valid run" traza_es "10.0" "no hago nada" "salio bien"
if [ -n "${KOVLIX_CAPTURA:-}" ]; then
    sleep 0.3
    comprobar "screenshot written" import -window "$ventana" "$KOVLIX_CAPTURA"
fi

marcar
escribir costokw "10é"
escribir insumo "900"
escribir horas "2"
escribir minutos "30"
escribir peso "50"
escribir piezas "1"
xdotool key Return
comprobar "Return in a field calculates, with non-ASCII text typed" traza_es "${valida[@]}"
comprobar "and opens no web page" test ! -s "$KOVLIX_REGISTRO"

# --- error window: Aceptar, then the window manager's close
marcar
escribir piezas "0"
xdotool key Return
comprobar "an invalid run maps the error window" error_visible
comprobar "error window is 317 x 112" tamano_es "$error" 317 112
comprobar "its trace" traza_es "0.0" "hola" "no hago nada" "dio error" "Se ejecuto la funcion de error"
origen "$error"
xdotool mousemove $((X + 156)) $((Y + 86)) click 1
comprobar "Aceptar unmaps it" esperar no_visible "$error"

marcar
calcular
comprobar "another invalid run maps a new one" error_visible
xdotool windowactivate --sync "$error" key alt+F4
comprobar "closing it through the window manager unmaps it" esperar no_visible "$error"
marcar
xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
escribir piezas "1"
calcular
comprobar "after which a valid run works again" traza_es "${valida[@]}"

# --- logo and banner
marcar
clic 115 140
comprobar "the logo opens the web page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
comprobar "and writes its trace line" traza_es "Se clickeo el logo"
: >"$KOVLIX_REGISTRO"
clic 400 375
comprobar "the banner opens the web page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
sleep 0.2
comprobar "without a trace line" traza_es "Se clickeo el logo"

# --- leaving
xdotool windowactivate --sync "$ventana" key Escape
comprobar "Escape ends the program with status 0" termina_con 0

comprobar "second start maps the window" arrancar
escribir piezas "0"
calcular
comprobar "with the error window shown" error_visible
# While the error window is shown the main window does not keep the focus
# (the error window comes back in front), so it is closed as a user would:
# with the close button at the right end of its title bar.
origen "$ventana"
xdotool mousemove $((X + ANCHO - 10)) $((Y - 11)) click 1
comprobar "closing the main window ends the program with status 0" termina_con 0

# --- high-density screen
comprobar "at scale 2 the window maps" arrancar QT_SCALE_FACTOR=2
comprobar "at 1590 x 814 device pixels" tamano_es "$ventana" 1590 814
escala=2
escribir costokw "10"
escribir insumo "900"
escribir horas "2"
escribir minutos "30"
escribir peso "50"
escribir piezas "1"
calcular
comprobar "and the layout is where it was, scaled" traza_es "${valida[@]}"
xdotool windowactivate --sync "$ventana" key Escape
comprobar "and ends with status 0" termina_con 0

echo "$pasadas passed, $fallidas failed"
[ "$fallidas" -eq 0 ]
