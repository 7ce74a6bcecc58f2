#!/usr/bin/env bash
# One command for the start-up figures of the whole program against its two
# baselines: builds (Release, in build-bench/ or $KOVLIX_BENCH_DIR) the
# program, today's empty dialog (kovlix-base), the lean one
# (kovlix-base-ligera) and the measuring tool (arranque), then runs the three
# interleaved under a private Xvfb without window manager and prints the
# medians, their intervals, the ratios and the goals. bench/README.md says
# what each figure means.
# Usage: bench/programa.sh [RUNS]     (default 15 rounds; about 15 s a run)
# The raw figures of every run are left in BUILD_DIR/arranque.tsv.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
vueltas=${1:-15}
case $vueltas in
'' | *[!0-9]*)
    echo "usage: $0 [RUNS]" >&2
    exit 2
    ;;
esac
# The idle time is long enough for the banner to step twice (every 5 s).
reposo=${KOVLIX_REPOSO:-12}

# shellcheck source=tools/preparar.sh
. "$raiz/tools/preparar.sh"
construccion=${KOVLIX_BENCH_DIR:-$raiz/build-bench}
construir_banco "$raiz" "$construccion" kovlix-calculadora kovlix-base kovlix-base-ligera arranque

# arranque bounds each run itself (20 s to map, 15 s to settle, the idle
# time, 5 s to end); this bounds the whole.
limite=$((vueltas * 3 * (45 + reposo) + 60))
timeout "$limite" "$raiz/tests/ventana_real/con_xvfb.sh" "$construccion/bench/arranque" \
    -n "$vueltas" -r "$reposo" -d "$raiz/images" -o "$construccion/arranque.tsv" \
    -g map:base:0.75 -g frame:base:0.8 -g map:ligera:1.15 -g frame:ligera:1.15 \
    -g rss:base:0.6 -g rss:ligera:1.1 -g cpu:base:1.05 -g cpu:ligera:1.05 \
    programa="$construccion/src/kovlix-calculadora" \
    base="$construccion/bench/kovlix-base" \
    ligera="$construccion/bench/kovlix-base-ligera"
