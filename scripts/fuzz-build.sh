#!/usr/bin/env bash
# Configures and builds the libFuzzer targets (clang) in build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZENDRIO_FUZZ=ON > /dev/null
cmake --build build-fuzz
