#!/usr/bin/env bash
# Checks that the project's C++ files follow .clang-format, or with
# --aplicar rewrites them so that they do. The files are those git tracks
# (or, outside a git checkout, those found under src/, tests/ and bench/),
# less the generated digit table.
# Usage: tools/formato.sh [--aplicar]
set -euo pipefail
cd "$(dirname "$0")/.."
aplicar=0
case "${1:-}" in
--aplicar) aplicar=1 ;;
"") ;;
*)
    echo "usage: $0 [--aplicar]" >&2
    exit 2
    ;;
esac

formateador=${CLANG_FORMAT:-clang-format}
if ! command -v "$formateador" >/dev/null 2>&1; then
    echo "$formateador not found (Debian package clang-format)" >&2
    exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t archivos < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t archivos < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
[ ${#archivos[@]} -gt 0 ] || exit 0

if [ "$aplicar" = 1 ]; then
    "$formateador" -i --style=file "${archivos[@]}"
    exit 0
fi

distintos=()
for archivo in "${archivos[@]}"; do
    if ! "$formateador" --style=file "$archivo" | cmp -s - "$archivo"; then
        distintos+=("$archivo")
    fi
done
if [ ${#distintos[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (tools/formato.sh --aplicar):" >&2
    for archivo in "${distintos[@]}"; do
        "$formateador" --style=file "$archivo" | diff -u --label "$archivo" --label "$archivo (formatted)" "$archivo" - >&2 || true
    done
    exit 1
fi
echo "Formatting: ${#archivos[@]} files follow .clang-format."
