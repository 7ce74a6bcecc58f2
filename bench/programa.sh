#!/usr/bin/env bash
# Whole-program figures against the baseline dialog, interleaved in one run
# under a private Xvfb: time from start until the window is mapped, CPU
# seconds per second while idle, and peak resident memory.
# Usage (inside con_xvfb.sh): programa.sh PROGRAM BASELINE IMAGES_DIR [RUNS]
set -euo pipefail
programa=$(realpath "$1")
base=$(realpath "$2")
imagenes=$(realpath "$3")
vueltas=${4:-10}
reposo=3

medir() {
    local inicio fin pid ticks_a ticks_b hz
    inicio=$(date +%s%N)
    (cd "$imagenes" && exec "$1" >/dev/null 2>&1) &
    pid=$!
    # Polled every few milliseconds: xdotool's own --sync waits half a second.
    until xdotool search --onlyvisible --name '^KOVLIX Calculadora$' >/dev/null 2>&1; do
        sleep 0.005
    done
    fin=$(date +%s%N)
    sleep 1
    hz=$(getconf CLK_TCK)
    ticks_a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$reposo"
    ticks_b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    local pico
    pico=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(( (fin - inicio) / 1000000 )) $(awk -v a="$ticks_a" -v b="$ticks_b" -v hz="$hz" -v s="$reposo" 'BEGIN {printf "%.4f", (b - a) / hz / s}') $pico"
}

: >/tmp/kovlix_bench_programa
: >/tmp/kovlix_bench_base
for _ in $(seq "$vueltas"); do
    medir "$base" >>/tmp/kovlix_bench_base
    medir "$programa" >>/tmp/kovlix_bench_programa
done

mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for archivo in base programa; do
    f=/tmp/kovlix_bench_$archivo
    eval "${archivo}_arranque=$(cut -d' ' -f1 $f | mediana)"
    eval "${archivo}_cpu=$(cut -d' ' -f2 $f | mediana)"
    eval "${archivo}_memoria=$(cut -d' ' -f3 $f | mediana)"
done
razon() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
printf '%-28s %12s %12s %8s\n' "median of $vueltas runs" baseline program ratio
printf '%-28s %12s %12s %8s\n' "start until mapped (ms)" "$base_arranque" "$programa_arranque" "$(razon "$programa_arranque" "$base_arranque")"
printf '%-28s %12s %12s %8s\n' "idle CPU (s per s)" "$base_cpu" "$programa_cpu" "$(razon "$programa_cpu" "$base_cpu")"
printf '%-28s %12s %12s %8s\n' "peak resident memory (KiB)" "$base_memoria" "$programa_memoria" "$(razon "$programa_memoria" "$base_memoria")"
