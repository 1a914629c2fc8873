#!/usr/bin/env bash
# Runs every benchmark program of a build (<build>/bench/<folder>/bench_*), one after the other,
# each for at most the given seconds, and says how long each took. Exits non-zero when a program
# failed, crashed or did not end in time (each is named), or when there is none. A program that
# does not end is stopped with its child processes.
#
# Usage: scripts/run-benchmarks.sh <build folder> [seconds per program]
set -uo pipefail

build=${1:?usage: run-benchmarks.sh <build folder> [seconds per program]}
seconds=${2:-600}

ran=0
failed=()
for program in "$build"/bench/*/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    ran=$((ran + 1))
    name=${program##*/}
    started=$SECONDS
    # timeout stops the program's whole process group; KILL follows when TERM was not enough.
    timeout --kill-after=10 "$seconds" "$program"
    status=$?
    took=$((SECONDS - started))
    if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ "$took" -ge "$seconds" ]; }; then
        echo "$name: did not end within $seconds s" >&2
        failed+=("$name")
    elif [ "$status" -ne 0 ]; then
        echo "$name: failed (exit $status) after $took s" >&2
        failed+=("$name")
    else
        echo "$name: ended after $took s"
    fi
done
[ "$ran" -gt 0 ] || { echo "No benchmark programs in $build/bench." >&2; exit 1; }
[ ${#failed[@]} -eq 0 ] || { echo "Failed: ${failed[*]}" >&2; exit 1; }
