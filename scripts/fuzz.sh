#!/bin/sh
# Runs every fuzz target of a QUIRAN_FUZZ build in turn, for FUZZ_SECONDS
# each (default 180), at the lowest priority. Inputs that add coverage are
# kept between runs in <build>/fuzz-corpus/<target>; faults are written to
# <build>/fuzz-artifacts/<target>/. Prints the executions per target and
# fails when any target found a fault.
#
#   scripts/fuzz.sh <build dir> [target name...]
set -eu

build=${1:?usage: scripts/fuzz.sh <build dir> [target name...]}
shift
seconds=${FUZZ_SECONDS:-180}
seeds="$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/corpus"

if [ $# -eq 0 ]; then
    for binary in "$build"/fuzz/fuzz_*; do
        [ -x "$binary" ] && set -- "$@" "${binary##*/fuzz_}"
    done
fi
if [ $# -eq 0 ]; then
    echo "fuzz: no fuzz targets in $build/fuzz" >&2
    exit 1
fi

summary=""
failed=0
for name in "$@"; do
    corpus="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
    echo "fuzz: $name for ${seconds}s"
    status=0
    nice -n 19 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$seeds/$name" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        result="no finding"
    else
        result="FINDING (status $status), see $log and $artifacts"
        failed=1
    fi
    summary="$summary$name: ${runs:-?} executions, $result
"
done

printf '%s' "$summary"
exit "$failed"
