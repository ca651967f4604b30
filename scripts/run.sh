#!/usr/bin/env bash
# Builds Zendrio, starts the unit emulator on 127.0.0.1:5000 and opens the editor connected to
# it (zendrio --connect), so the first thing on the screen is a live unit. The address and
# port are stored in the editor's config.ini once the link is up, as the connection dialog
# stores them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build

state="${XDG_DATA_HOME:-$HOME/.local/share}/zendrio"
mkdir -p "$state"
work=$(mktemp -d)
build/sim/zendrio-sim --host 127.0.0.1 --port 5000 --state "$state/emulator.state" \
    > "$work/port" 2> "$work/sim.err" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -rf "$work"' EXIT

# The emulator prints its port once it listens.
for _ in $(seq 50); do
    [ -s "$work/port" ] && break
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.1
done
port=$(head -n 1 "$work/port")
if [ -z "$port" ]; then
    echo "The emulator did not start (is port 5000 in use?):" >&2
    cat "$work/sim.err" >&2
    exit 1
fi
build/app/zendrio --connect "127.0.0.1:$port"
