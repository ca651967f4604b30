#!/usr/bin/env bash
# fuzz-show.sh TARGET ARTIFACT_DIR: prints each input a fuzz target stopped on (as text where
# it is text, as hex otherwise) and the one command that replays it.
set -euo pipefail
target=$1
dir=$2
for a in "$dir"*; do
    [ -f "$a" ] || continue
    echo "== input that stopped $(basename "$target"): $a ($(stat -c %s "$a") bytes)"
    if LC_ALL=C grep -q '[^[:print:][:space:]]' "$a"; then
        od -An -tx1 -v "$a"
    else
        cat "$a"
        echo
    fi
    echo "== replay: $target $a"
    echo "== once mended, keep it as a seed: cp $a fuzz/seeds/$(basename "$target")/"
done
