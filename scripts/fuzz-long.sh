#!/usr/bin/env bash
# Long fuzzing, outside the test command: runs each fuzz target (or the one named) until it has
# made RUNS runs or spent SECONDS, whichever comes first, with its corpus kept between runs in
# fuzz-corpus/NAME. Prints per target the runs, runs per second and findings; a finding is
# shown with the command that replays it (see fuzz-show.sh).
#
#   scripts/fuzz-long.sh [--seconds N] [--runs N] [fuzz_NAME]
#
# Defaults: 10 million runs, at most 3600 s per target.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3600
runs=10000000
only=""
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    fuzz_*) only=$1; shift ;;
    *) echo "fuzz-long.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

scripts/fuzz-build.sh
found=0
printf '%-22s %12s %10s %9s %9s\n' target runs runs/s seconds findings
for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    [ -z "$only" ] || [ "$only" = "$name" ] || continue
    corpus=fuzz-corpus/$name
    artifacts=fuzz-artifacts/$name/
    log=fuzz-corpus/$name.log
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    # A finding is an input that crashed, leaked, hung or ran out of memory; inputs that were
    # only slow (as any is on a loaded machine) are not kept.
    count() { find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l; }
    before=$(count)
    start=$(date +%s)
    status=0
    "$f" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 -report_slow_units=600 \
         -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" > "$log" 2>&1 || status=$?
    took=$(( $(date +%s) - start ))
    done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    findings=$(( $(count) - before ))
    printf '%-22s %12s %10s %9s %9s\n' "$name" "${done_runs:-?}" "${rate:-?}" "$took" "$findings"
    if [ "$status" -ne 0 ]; then
        found=1
        tail -n 30 "$log"
        scripts/fuzz-show.sh "$f" "$artifacts"
    fi
done
exit "$found"
