#!/usr/bin/env bash
# Builds Zendrio, starts the unit emulator on 127.0.0.1:5000 and the editor beside it.
# The editor's saved address and port are pointed at the emulator when none are saved.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build

config=build/app/config.ini
if [ ! -f "$config" ]; then
    printf '[config]\r\nServer---IP=127.0.0.1\r\nServer-Port=5000\r\n' > "$config"
fi

mkdir -p "${XDG_DATA_HOME:-$HOME/.local/share}/zendrio"
build/sim/zendrio-sim --host 127.0.0.1 --port 5000 \
    --state "${XDG_DATA_HOME:-$HOME/.local/share}/zendrio/emulator.state" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
build/app/zendrio
