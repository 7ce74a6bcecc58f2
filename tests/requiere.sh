#!/usr/bin/env bash
# Runs a test suite when the tools it needs are here.
# Usage: requiere.sh TOOL... -- COMMAND...
# A TOOL is a program on PATH, or python3:MODULE for a module of the system's
# Python, /usr/bin/python3, which the Python suites name. Where
# one is missing, the suite is skipped with status 77 (which ctest, with
# SKIP_RETURN_CODE 77, reports as skipped); with KOVLIX_SIN_SALTOS=1, as
# ./check and CI set it, it fails instead, since there every tool must be.
faltan=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
    python3:*) /usr/bin/python3 -c "import ${1#python3:}" >/dev/null 2>&1 || faltan+=("$1") ;;
    *) command -v "$1" >/dev/null 2>&1 || faltan+=("$1") ;;
    esac
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: requiere.sh TOOL... -- COMMAND..." >&2
    exit 2
fi
shift
if [ ${#faltan[@]} -gt 0 ]; then
    if [ "${KOVLIX_SIN_SALTOS:-0}" = 1 ]; then
        echo "FAILED: missing ${faltan[*]} (debian/control lists the packages)" >&2
        exit 1
    fi
    echo "skipped: missing ${faltan[*]} (./check installs what the suites need)"
    exit 77
fi
exec "$@"
