#!/usr/bin/env bash
# Memory of the window left open: the program and the lean dialog
# (bench/base.cpp) started side by side in a private Xvfb, from the picture
# folder, and their anonymous memory and RSS (/proc/PID/smaps_rollup) read
# at 6 s and then every minute up to KOVLIX_MINUTOS minutes (5 by default).
# Usage: bench/memoria.sh     (builds like bench/programa.sh)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
construccion=${KOVLIX_BENCH_DIR:-$raiz/build-bench}
minutos=${KOVLIX_MINUTOS:-5}

if [ "${KOVLIX_DENTRO_DE_XVFB:-}" != 1 ]; then
    # shellcheck source=tools/preparar.sh
    . "$raiz/tools/preparar.sh"
    construir_banco "$raiz" "$construccion" kovlix-calculadora kovlix-base-ligera
    KOVLIX_DENTRO_DE_XVFB=1 exec timeout $((minutos * 60 + 120)) \
        "$raiz/tests/ventana_real/con_xvfb.sh" "$0"
fi

cd "$raiz/images"
"$construccion/src/kovlix-calculadora" >/dev/null 2>&1 &
programa=$!
"$construccion/bench/kovlix-base-ligera" >/dev/null 2>&1 &
ligera=$!
trap 'kill "$programa" "$ligera" 2>/dev/null || true' EXIT

# KiB of one field of smaps_rollup.
campo() { sed -n "s/^$2: *\([0-9]*\) kB/\1/p" "/proc/$1/smaps_rollup"; }
printf '%8s %16s %16s %16s %16s\n' time "programa anon" "programa RSS" "ligera anon" "ligera RSS"
muestra() {
    printf '%8s %16s %16s %16s %16s\n' "$1" "$(campo $programa Anonymous)" "$(campo $programa Rss)" \
        "$(campo $ligera Anonymous)" "$(campo $ligera Rss)"
}
sleep 6
muestra 6s
a6=$(campo $programa Anonymous)
for m in $(seq "$minutos"); do
    sleep $((m == 1 ? 54 : 60))
    muestra "${m}min"
done
af=$(campo $programa Anonymous)
rp=$(campo $programa Rss)
rl=$(campo $ligera Rss)
awk -v a6="$a6" -v af="$af" -v rp="$rp" -v rl="$rl" -v m="$minutos" 'BEGIN {
    printf "programa anonymous memory, 6 s to %d min: %+d KiB (goal < 512 %s)\n", m, af - a6, af - a6 < 512 ? "met" : "missed"
    printf "RSS at %d min vs ligera: %.3f (goal <= 1.10 %s)\n", m, rp / rl, rp / rl <= 1.10 ? "met" : "missed"
}'
