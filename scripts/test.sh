#!/usr/bin/env bash
# The whole test suite: sanitizer build and run, bounded fuzzing, then the normal
# build with warnings as errors, ending with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
fuzz_seconds=${ZENDRIO_FUZZ_SECONDS:-30}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENDRIO_WERROR=ON \
      -DZENDRIO_SANITIZE=ON -DZENDRIO_BENCH=OFF > /dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2

echo "== libFuzzer targets, ${fuzz_seconds} s each"
scripts/fuzz-build.sh
fuzz_failed=0
for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus=build-fuzz/corpus/$name
    artifacts=build-fuzz/artifacts/$name/
    mkdir -p "$corpus" "$artifacts"
    rm -f "$artifacts"*
    # The seeds (every input a run has ever stopped on among them) are replayed first.
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "-- $name"
    if "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 -artifact_prefix="$artifacts" \
            "$corpus" "${seeds[@]}" > "build-fuzz/$name.log" 2>&1; then
        tail -n 3 "build-fuzz/$name.log"
    else
        fuzz_failed=1
        tail -n 40 "build-fuzz/$name.log"
        scripts/fuzz-show.sh "$f" "$artifacts"
    fi
done
[ "$fuzz_failed" -eq 0 ] || { echo "A fuzz target stopped on an input (shown above)"; exit 1; }

echo "== Release build, warnings as errors"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRIO_WERROR=ON > /dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
