#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a given time, a few at a time, each on a working copy
# of its seed corpus and its regressions (fuzz/corpus and fuzz/regressions stay as they are).
# Exits non-zero when any target found a crash, a sanitizer error, a timeout or an out-of-memory;
# the inputs that did are kept in <build>/fuzz-runs/<target>/.
#
# Usage: scripts/run-fuzzers.sh <fuzz build folder> [seconds per target] [targets at a time]
#                               [target names (e.g. trace_file); all when none]
set -uo pipefail

build=${1:?usage: run-fuzzers.sh <fuzz build folder> [seconds] [parallel] [targets...]}
seconds=${2:-60}
parallel=${3:-2}
shift $(($# < 3 ? $# : 3))
source_dir=$(cd "$(dirname "$0")/.." && pwd)

run_one() {
    local program=$1
    local name=${program##*/fuzz_}
    local work="$build/fuzz-runs/$name"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    # The inputs that once made the target fail start the run as well as its seeds.
    local seeds=("$source_dir/fuzz/corpus/$name")
    [ -d "$source_dir/fuzz/regressions/$name" ] && seeds+=("$source_dir/fuzz/regressions/$name")
    "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1
    local status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$')
    if [ "$status" -eq 0 ]; then
        echo "fuzz_$name: no finding in ${seconds} s (${runs:-?} inputs)"
    else
        echo "fuzz_$name: FINDING (exit $status), see $work/log.txt"
    fi
    return "$status"
}

programs=()
if [ $# -gt 0 ]; then
    for name in "$@"; do
        programs+=("$build/fuzz/fuzz_$name")
    done
else
    for program in "$build"/fuzz/fuzz_*; do
        [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
    done
fi
[ ${#programs[@]} -gt 0 ] || { echo "No fuzz targets in $build/fuzz; build them first." >&2; exit 2; }

failed=0
running=0
for program in "${programs[@]}"; do
    run_one "$program" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
