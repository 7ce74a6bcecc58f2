#!/usr/bin/env bash
# Deterministic start-up and idle figures: the program and its two baselines
# (bench/base.cpp), each run once under callgrind in a private Xvfb, from the
# picture folder, with bench/primer_cuadro.cpp preloaded. It dumps the
# instructions from the process's start to the first moment its event loop
# waits after the first paint (start-up to the first frame), then those of
# two spans of KOVLIX_REPOSO seconds each (12 by default: the program's
# banner steps twice in each) with the window sitting open, and ends the
# program. Callgrind
# counts every thread; the counts repeat from run to run to a few hundredths
# of a percent. Profiles are left in BUILD_DIR/instrucciones/.
# Usage: bench/instrucciones.sh     (builds like bench/programa.sh)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
construccion=${KOVLIX_BENCH_DIR:-$raiz/build-bench}
reposo=${KOVLIX_REPOSO:-12}
export KOVLIX_REPOSO=$reposo

if [ "${KOVLIX_DENTRO_DE_XVFB:-}" != 1 ]; then
    # shellcheck source=tools/preparar.sh
    . "$raiz/tools/preparar.sh"
    construir_banco "$raiz" "$construccion" kovlix-calculadora kovlix-base kovlix-base-ligera \
        kovlix-primer-cuadro
    KOVLIX_DENTRO_DE_XVFB=1 exec timeout 1200 "$raiz/tests/ventana_real/con_xvfb.sh" "$0"
fi

salida="$construccion/instrucciones"
rm -rf "$salida"
mkdir -p "$salida"
gancho="$construccion/bench/libkovlix-primer-cuadro.so"
declare -A programas=([programa]="$construccion/src/kovlix-calculadora"
    [ligera]="$construccion/bench/kovlix-base-ligera" [base]="$construccion/bench/kovlix-base")
declare -A arranque reposo_ir segundos tics reposo2_ir segundos2 tics2
for nombre in programa ligera base; do
    perfil="$salida/callgrind.$nombre"
    (cd "$raiz/images" && LD_PRELOAD="$gancho" timeout 900 valgrind --tool=callgrind \
        --callgrind-out-file="$perfil.%p" "${programas[$nombre]}" >/dev/null 2>"$salida/$nombre.log")
    partes=("$perfil".*.1)
    base_perfil=${partes[0]%.1}
    arranque[$nombre]=$(sed -n 's/^totals: *//p' "$base_perfil.1")
    reposo_ir[$nombre]=$(sed -n 's/^totals: *//p' "$base_perfil.2")
    reposo2_ir[$nombre]=$(sed -n 's/^totals: *//p' "$base_perfil.3")
    patron='s/^primer_cuadro: reposo N \([0-9.]*\) s, \([0-9]*\) timer events$/\1 \2/p'
    read -r segundos[$nombre] tics[$nombre] < <(sed -n "${patron/N/1}" "$salida/$nombre.log")
    read -r segundos2[$nombre] tics2[$nombre] < <(sed -n "${patron/N/2}" "$salida/$nombre.log")
done

echo "Instructions (callgrind, every thread): start-up to the first frame, then two"
echo "idle times of ${reposo} s each with the window open (the first holds the first"
echo "decoding of the second banner, the second only steps that decode nothing):"
printf '%-9s %13s %10s %8s %8s %10s %10s %8s %8s %10s\n' "" "start-up (M)" \
    "idle1 (M)" "(s)" events "per event" "idle2 (M)" "(s)" events "per event"
for nombre in programa ligera base; do
    awk -v n="$nombre" -v a="${arranque[$nombre]}" -v r="${reposo_ir[$nombre]}" \
        -v s="${segundos[$nombre]}" -v t="${tics[$nombre]}" -v r2="${reposo2_ir[$nombre]}" \
        -v s2="${segundos2[$nombre]}" -v t2="${tics2[$nombre]}" \
        'BEGIN { printf "%-9s %13.2f %10.2f %8.2f %8d %10.0f %10.2f %8.2f %8d %10.0f\n", n, a / 1e6, r / 1e6, s, t, r / t, r2 / 1e6, s2, t2, r2 / t2 }'
done
awk -v p="${arranque[programa]}" -v l="${arranque[ligera]}" -v b="${arranque[base]}" \
    -v rp="${reposo_ir[programa]}" -v rl="${reposo_ir[ligera]}" \
    -v tp="${tics[programa]}" -v tl="${tics[ligera]}" \
    -v rp2="${reposo2_ir[programa]}" -v rl2="${reposo2_ir[ligera]}" \
    -v tp2="${tics2[programa]}" -v tl2="${tics2[ligera]}" 'BEGIN {
    printf "start-up vs ligera: %.3f (goal <= 1.30 %s)\n", p / l, p / l <= 1.30 ? "met" : "missed"
    printf "start-up vs base:   %.3f (goal <= 0.45 %s)\n", p / b, p / b <= 0.45 ? "met" : "missed"
    # Under callgrind the 1 ms timer cannot keep up with its period, so
    # instructions per second would count the emulator speed; per timer
    # event is the figure that carries over to full speed (1000 a second).
    i = (rp / tp) / (rl / tl)
    printf "idle per timer event vs ligera, first %s s:  %.3f (goal <= 1.05 %s)\n", ENVIRON["KOVLIX_REPOSO"], i, i <= 1.05 ? "met" : "missed"
    i = (rp2 / tp2) / (rl2 / tl2)
    printf "idle per timer event vs ligera, second %s s: %.3f (goal <= 1.05 %s)\n", ENVIRON["KOVLIX_REPOSO"], i, i <= 1.05 ? "met" : "missed"
}'
