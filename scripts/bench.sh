#!/bin/sh
# Runs every benchmark program built under <build dir>/bench.
set -eu
dir="${1:-build-bench}/bench"
found=0
for program in $(find "$dir" -maxdepth 3 -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do
    found=1
    echo "== $(basename "$program")"
    "$program"
done
[ "$found" -eq 1 ] || echo "no benchmarks built yet"
