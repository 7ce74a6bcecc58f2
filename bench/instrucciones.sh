#!/usr/bin/env bash
# Deterministic start-up and idle figures: the program and its two baselines
# (bench/base.cpp), each run once under callgrind in a private Xvfb, from the
# picture folder, with bench/primer_cuadro.cpp preloaded. It dumps the
# instructions from the process's start to the first moment its event loop
# waits after the first paint (start-up to the first frame), then those of
# the next KOVLIX_REPOSO seconds (12 by default: the program's banner steps
# twice) with the window sitting open, and ends the program. Callgrind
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
    instalar_paquetes "${paquetes_de_compilacion[@]}" "${paquetes_de_banco[@]}"
    cmake -S "$raiz" -B "$construccion" -DKOVLIX_BENCH=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$construccion" -j "${KOVLIX_TRABAJOS:-6}" \
        --target kovlix-calculadora kovlix-base kovlix-base-ligera kovlix-primer-cuadro >/dev/null
    KOVLIX_DENTRO_DE_XVFB=1 exec timeout 1200 "$raiz/tests/ventana_real/con_xvfb.sh" "$0"
fi

salida="$construccion/instrucciones"
rm -rf "$salida"
mkdir -p "$salida"
gancho="$construccion/bench/libkovlix-primer-cuadro.so"
declare -A programas=([programa]="$construccion/src/kovlix-calculadora"
    [ligera]="$construccion/bench/kovlix-base-ligera" [base]="$construccion/bench/kovlix-base")
declare -A arranque reposo_ir segundos tics
for nombre in programa ligera base; do
    perfil="$salida/callgrind.$nombre"
    (cd "$raiz/images" && LD_PRELOAD="$gancho" timeout 600 valgrind --tool=callgrind \
        --callgrind-out-file="$perfil.%p" "${programas[$nombre]}" >/dev/null 2>"$salida/$nombre.log")
    partes=("$perfil".*.1)
    base_perfil=${partes[0]%.1}
    arranque[$nombre]=$(sed -n 's/^totals: *//p' "$base_perfil.1")
    reposo_ir[$nombre]=$(sed -n 's/^totals: *//p' "$base_perfil.2")
    read -r segundos[$nombre] tics[$nombre] < <(sed -n \
        's/^primer_cuadro: reposo \([0-9.]*\) s, \([0-9]*\) timer events$/\1 \2/p' \
        "$salida/$nombre.log")
done

echo "Instructions (callgrind, every thread), start-up to the first frame and ${reposo} s open:"
printf '%-9s %14s %14s %10s %12s %14s\n' "" "start-up (M)" "idle (M)" "idle (s)" "timer events" "idle (M/s)"
for nombre in programa ligera base; do
    awk -v n="$nombre" -v a="${arranque[$nombre]}" -v r="${reposo_ir[$nombre]}" \
        -v s="${segundos[$nombre]}" -v t="${tics[$nombre]}" \
        'BEGIN { printf "%-9s %14.2f %14.2f %10.2f %12d %14.3f\n", n, a / 1e6, r / 1e6, s, t, r / s / 1e6 }'
done
awk -v p="${arranque[programa]}" -v l="${arranque[ligera]}" -v b="${arranque[base]}" \
    -v rp="${reposo_ir[programa]}" -v rl="${reposo_ir[ligera]}" \
    -v sp="${segundos[programa]}" -v sl="${segundos[ligera]}" \
    -v tp="${tics[programa]}" -v tl="${tics[ligera]}" 'BEGIN {
    printf "start-up vs ligera: %.3f (goal <= 1.30 %s)\n", p / l, p / l <= 1.30 ? "met" : "missed"
    printf "start-up vs base:   %.3f (goal <= 0.45 %s)\n", p / b, p / b <= 0.45 ? "met" : "missed"
    # Under callgrind the 1 ms timer cannot keep up, so instructions per
    # second count the emulator speed; per timer event is the figure that
    # carries over to a window running at full speed (1000 events a second).
    printf "idle per second (under callgrind) vs ligera: %.3f\n", (rp / sp) / (rl / sl)
    i = (rp / tp) / (rl / tl)
    printf "idle per timer event: programa %.0f, ligera %.0f, ratio %.3f (goal <= 1.05 %s)\n", rp / tp, rl / tl, i, i <= 1.05 ? "met" : "missed"
}'
