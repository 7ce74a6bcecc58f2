#!/usr/bin/env bash
# The program as a person meets it: started from its picture folder in a real
# X server with a window manager (run under con_xvfb.sh --wm), driven only
# from outside with xdotool, read with xwininfo and xprop and through its
# trace on standard output.
# Usage: e2e.sh PROGRAM IMAGES_DIR
# With KOVLIX_CAPTURA=FILE.png it also writes a screenshot of a valid run
# there, and one of an invalid run, with its marked field and the error
# window, to FILE-error.png.
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"

# A stand-in browser launcher that records the address it is given.
navegador_falso "$temporal"

# The non-ASCII letters typed below get keys of their own, once, before any
# program starts: xdotool's remapping of a spare key on the fly, and any
# keymap change while the program runs, race with its reading of the keys.
xmodmap -e "keycode 250 = eacute Eacute" -e "keycode 251 = ntilde Ntilde"

al_fallar() {
    echo "    trace so far:"
    desde_la_marca | sed "s/^/      /"
}

# The folder the program starts in: its pictures are read from there.
carpeta=$imagenes
arrancar() {
    marca=0
    : >"$KOVLIX_REGISTRO"
    (cd "$carpeta" && exec env PATH="$temporal/bin:$PATH" "$@" "$programa" \
        >"$temporal/traza.txt" 2>"$temporal/errores.txt") &
    pid=$!
    esperar_ventana
}

tamano_es() { origen "$1" && [ "$ANCHO" = "$2" ] && [ "$ALTO" = "$3" ]; }
# The click comes after the typed keys in the X server's one stream of
# events to the program; the result is then checked through the trace.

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

error_visible() {
    error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
    [ -n "$error" ]
}

valida=("1.0" "no hago nada" "salio bien")

# --- pixels of the window (the helpers are in ventana_real.sh)
# en_captura COMMAND...: takes pictures of the main window until the command
# holds for the last one, for up to 15 s.
en_captura() {
    local hasta=$((SECONDS + 15))
    until capturar && "$@"; do
        [ "$SECONDS" -lt "$hasta" ] || return 1
        sleep 0.05
    done
}
# Every pixel of a rectangle (window coordinates) has the background colour.
todo_fondo() {
    local zona colores
    zona="$(a_pixeles "$3")x$(a_pixeles "$4")+$(a_pixeles "$1")+$(a_pixeles "$2")"
    colores=$(convert "$temporal/ventana.png" -crop "$zona" +repage -unique-colors \
        -format '%w' info:)
    [ "$colores" = 1 ] && mismo_color "$1" "$2" 5 5
}
activa_es() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
portapapeles_es() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# --- window, typing, Return
comprobar "main window maps" arrancar
comprobar "main window is 795 x 407" tamano_es "$ventana" 795 407
xdotool windowsize "$ventana" 1000 600
# Nothing announces a size that stays: the window manager has answered the
# resize once a move asked after it shows.
tras_el_gestor "$ventana"
esperar_ventana
comprobar "and stays so when asked to resize" tamano_es "$ventana" 795 407
comprobar "it has an icon" sh -c "xprop -id $ventana _NET_WM_ICON | grep -q 'CARDINAL) = '"
# The toolkit's known complaint about the picture buttons' style sheet does
# not reach standard error.
comprobar "no style-sheet warning on standard error" \
    sh -c "! grep -F 'QCssParser' '$temporal/errores.txt'"
# The widgets draw with the raster engine: neither the toolkit's GLX plug-in
# nor Mesa is loaded.
comprobar "it sets up no OpenGL" sh -c "! grep -qE 'glx-integration|libGLX_mesa' /proc/$pid/maps"
comprobar "no fixed text is cut off" textos_enteros
comprobar "the focused logo shows a focus frame" distinto_color 21 31 5 5

# Focus starts on the logo: Return presses it, and only it.
xdotool key Return
comprobar "Return on the focused logo opens the web page" \
    esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
comprobar "and writes its trace line" traza_es "Se clickeo el logo"
: >"$KOVLIX_REGISTRO"

escribir costokw "0,15"
escribir insumo "1800"
escribir horas "3"
escribir minutos "15"
escribir peso "42"
escribir piezas "10"
calcular
# The trace is in order: a line of anything else the Return did would come
# between the logo's and the run's.
comprobar "typed values and Calcular give a valid run, and Return pressed nothing else" \
    traza_es "Se clickeo el logo" "10.0" "no hago nada" "salio bien"
comprobar "and no error window opened" test -z "$(xdotool search --onlyvisible --name '^Error$')"
marcar
if [ -n "${KOVLIX_CAPTURA:-}" ]; then
    comprobar "screenshot written" capturar_quieta "$ventana" "$KOVLIX_CAPTURA"
fi
capturar
comprobar "with the focus elsewhere the logo's transparent corner is the window" mismo_color 21 31 5 5

# A result dragged over with the mouse and copied reaches the clipboard.
xdotool mousemove $((X0 + 541)) $((Y0 + 260)) mousedown 1 mousemove $((X0 + 620)) $((Y0 + 260)) \
    mousemove $((X0 + 700)) $((Y0 + 260)) mouseup 1
xdotool key ctrl+c
comprobar "a result selected with the mouse is copied with ctrl+C" esperar portapapeles_es "76.05"
xdotool mousemove $((X0 + 541)) $((Y0 + 290)) mousedown 1 mousemove $((X0 + 620)) $((Y0 + 290)) \
    mousemove $((X0 + 700)) $((Y0 + 290)) mouseup 1
sleep 0.5 # two refresh ticks and more: the selection must survive them
xdotool key ctrl+c
comprobar "and so is the other one" esperar portapapeles_es "444.56"
# And through a result's context menu: a click leaves nothing selected, the
# last entry, "Select All", selects the result, which ctrl+C then copies;
# "Copy" (its mnemonic C) copies what is selected.
clic 560 260
xdotool mousemove $((X0 + 560)) $((Y0 + 260)) click 3
xdotool key Up Return ctrl+c
comprobar "a result's context menu selects it all" esperar portapapeles_es "76.05"
xdotool mousemove $((X0 + 541)) $((Y0 + 290)) mousedown 1 mousemove $((X0 + 620)) $((Y0 + 290)) \
    mousemove $((X0 + 700)) $((Y0 + 290)) mouseup 1
xdotool mousemove $((X0 + 560)) $((Y0 + 290)) click 3
xdotool key c
comprobar "and copies the selection" esperar portapapeles_es "444.56"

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
timeout 10 xdotool windowactivate --sync "$error" key alt+F4
comprobar "closing it through the window manager unmaps it" esperar no_visible "$error"
marcar
timeout 10 xdotool windowactivate --sync "$ventana" >/dev/null 2>&1
escribir piezas "1"
calcular
comprobar "after which a valid run works again" traza_es "${valida[@]}"

# --- the error path from the keyboard alone, and the marked field
escribir peso "5 0"
marcar
xdotool key Return
comprobar "a wrong weight and Return open the error window" error_visible
comprobar "which has the focus" esperar activa_es "$error"
comprobar "its message is not cut off" textos_enteros "$error" "txt_1 20 20 281 41"
xdotool key Escape
# Nothing announces a key that does nothing: the program has handled it once
# a later click on the logo has its trace line, and the window manager what
# came of it once a move of the error window shows.
comprobar "a click on the logo opens the page meanwhile" tras_el_logo "$temporal/traza.txt"
tras_el_gestor "$error"
comprobar "where Escape does nothing" visible "$error"
comprobar "  which has the keyboard again after the click" esperar activa_es "$error"
capturar
comprobar "the wrong field looks different from a right one" distinto_color 765 150 765 70
comprobar "the right ones alike" mismo_color 765 40 765 70
if [ -n "${KOVLIX_CAPTURA:-}" ]; then
    # Both windows side by side, with their frames, in one picture.
    timeout 10 xdotool windowmove --sync "$error" $((X0 + 815)) $((Y0 + 100))
    capturar_quieta "$ventana" "$temporal/ventana.png"
    origen "$error"
    ancho=$((X + 317 + 10 - X0 + 10))
    comprobar "screenshot of the invalid run written" timeout 20 import -window root \
        -crop "${ancho}x$((407 + 40))+$((X0 - 10))+$((Y0 - 30))" +repage \
        "${KOVLIX_CAPTURA%.png}-error.png"
fi
xdotool key Return
comprobar "Return presses Aceptar" esperar no_visible "$error"
comprobar "the main window has the focus again" esperar activa_es "$ventana"
capturar
comprobar "the mark stays after Aceptar" distinto_color 765 150 765 70
marcar
# The focus is on the wrong field, its text selected: typing replaces it.
xdotool type --delay 15 -- "50"
xdotool key Return
comprobar "typing the correction and Return give a valid run" traza_es "${valida[@]}"
comprobar "after which the field looks like the others" en_captura mismo_color 765 150 765 70

# --- logo and banner
marcar
clic 115 140
comprobar "the logo opens the web page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
comprobar "and writes its trace line" traza_es "Se clickeo el logo"
: >"$KOVLIX_REGISTRO"
clic 400 375
comprobar "the banner opens the web page" esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
# A line of the banner's would come before the logo's next one.
clic 115 140
comprobar "without a trace line" traza_es "Se clickeo el logo" "Se clickeo el logo"

# --- leaving
timeout 10 xdotool windowactivate --sync "$ventana" key Escape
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

# --- without pictures: the picture buttons show the window through
carpeta="$temporal/vacia"
mkdir "$carpeta"
comprobar "started in an empty folder the window maps" arrancar
capturar
comprobar "the focused logo shows its focus frame" distinto_color 21 31 5 5
clic 655 40
comprobar "with the focus on a field the logo's area is the window's background" \
    en_captura todo_fondo 20 30 191 221
comprobar "and so is the banner's" todo_fondo 0 340 795 67
clic 115 140
comprobar "and the logo still opens the web page" \
    esperar grep -qxF "https://kovlix.example/" "$KOVLIX_REGISTRO"
timeout 10 xdotool windowactivate --sync "$ventana" key Escape
comprobar "and ends with status 0" termina_con 0
carpeta=$imagenes

# --- high-density screen
comprobar "at scale 2 the window maps" arrancar QT_SCALE_FACTOR=2
comprobar "at 1590 x 814 device pixels" tamano_es "$ventana" 1590 814
escala=2000
comprobar "and no fixed text is cut off" textos_enteros
escribir costokw "10"
escribir insumo "900"
escribir horas "2"
escribir minutos "30"
escribir peso "50"
escribir piezas "1"
calcular
comprobar "and the layout is where it was, scaled" traza_es "${valida[@]}"
timeout 10 xdotool windowactivate --sync "$ventana" key Escape
comprobar "and ends with status 0" termina_con 0

resumen
