#!/usr/bin/env bash
# Callgrind profile of start-up: runs PROGRAM (default: the Release build of
# bench/programa.sh) under valgrind in a private Xvfb, from the picture
# folder, until its window has mapped and drawn, and prints the functions
# with the largest inclusive cost. The profile file is left in OUT_DIR.
# Usage: bench/perfil.sh [PROGRAM [OUT_DIR]]   (after bench/programa.sh has built)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
programa=$(realpath "${1:-$raiz/build-bench/src/kovlix-calculadora}")
salida=$(realpath "${2:-$raiz/build-bench}")
perfil="$salida/callgrind.$(basename "$programa").out"

if [ "${KOVLIX_DENTRO_DE_XVFB:-}" != 1 ]; then
    # shellcheck source=tools/preparar.sh
    . "$raiz/tools/preparar.sh"
    instalar_dependencias_del_banco
    KOVLIX_DENTRO_DE_XVFB=1 exec timeout 600 "$raiz/tests/ventana_real/con_xvfb.sh" "$0" "$programa" "$salida"
fi

(cd "$raiz/images" && exec valgrind --tool=callgrind --callgrind-out-file="$perfil" \
    "$programa" >/dev/null 2>"$salida/callgrind.log") &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
# Mapped under valgrind within two minutes, then two seconds to draw.
timeout 120 xdotool search --sync --onlyvisible --name '^KOVLIX Calculadora$' >/dev/null
sleep 2
kill -TERM "$pid"
timeout 60 tail --pid="$pid" -f /dev/null || kill -KILL "$pid"
trap - EXIT
# Through a file: head leaving early would end callgrind_annotate by
# SIGPIPE, which pipefail makes the script's status.
callgrind_annotate --inclusive=yes "$perfil" >"$perfil.txt" 2>/dev/null
head -n 80 "$perfil.txt"
