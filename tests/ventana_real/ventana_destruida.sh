#!/usr/bin/env bash
# The error window destroyed by another X client (xdotool windowclose, which
# destroys the window without asking it), under con_xvfb.sh --wm: the main
# window must not stay locked. Afterwards a field takes text and Calcular a
# click (a valid run reaches the trace), and a new invalid run opens a new
# error window; three times over, and not a warning on standard error.
# Usage: ventana_destruida.sh PROGRAM IMAGES_DIR
# shellcheck source=tests/ventana_real/ventana_real.sh
. "$(dirname "$0")/ventana_real.sh"
empezar_suite "$1" "$2"
entorno_privado

(cd "$imagenes" && exec env PATH="$temporal/bin:$PATH" "$programa" >"$temporal/traza.txt" \
    2>"$temporal/errores.txt") &
pid=$!
comprobar "the window maps" esperar_ventana
for campo_y_texto in "costokw 0,15" "insumo 1800" "horas 3" "minutos 15" "peso 42"; do
    # shellcheck disable=SC2086
    escribir $campo_y_texto
done

# An invalid run; sets error to its window once it is shown.
abrir_error() {
    escribir piezas 0
    calcular
    error=$(timeout 10 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
    [ -n "$error" ]
}
# The X server knows no such window any more.
no_existe() { ! xwininfo -id "$1" >/dev/null 2>&1; }
# The trace's last three lines are a valid run's.
ultima_valida() { test "$(tail -n 3 "$temporal/traza.txt" | tr '\n' '|')" = "10.0|no hago nada|salio bien|"; }

for vuelta in 1 2 3; do
    comprobar "$vuelta: an invalid run opens the error window" abrir_error
    [ -n "$error" ] || break
    xdotool windowclose "$error"
    comprobar "  another client destroys it" esperar no_existe "$error"
    escribir piezas 10
    calcular
    comprobar "  the main window is unlocked: a field takes text, Calcular a click" \
        esperar ultima_valida
done
comprobar "a new invalid run still opens a new error window" abrir_error
origen "$error"
xdotool mousemove $((X + 156)) $((Y + 86)) click 1
comprobar "  and Aceptar closes it" esperar no_visible "$error"
timeout 10 xdotool windowactivate --sync "$ventana" key Escape >/dev/null 2>&1
comprobar "Escape ends the program with status 0" termina_con 0
comprobar "nothing on standard error" test ! -s "$temporal/errores.txt"
[ ! -s "$temporal/errores.txt" ] || cat "$temporal/errores.txt"

resumen
