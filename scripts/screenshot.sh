#!/usr/bin/env bash
# Takes the picture of the main window connected to the unit emulator, with the connection
# dialog and the device overview window, and saves it as docs/screenshots/main-window.png.
# "scripts/screenshot.sh transfer" takes an upload of all presets in progress instead, as
# docs/screenshots/transfer.png (the emulator answers slowly so the upload lasts a while).
# "scripts/screenshot.sh editor" takes the editor's pages, connected the same way:
# docs/screenshots/editor-gains.png, editor-delays.png and editor-limiters.png.
# "scripts/screenshot.sh eq-import" takes the report of a filter-text import over the Output 1
# page, as docs/screenshots/eq-import.png.
# "scripts/screenshot.sh channels" recalls factory preset F03 in the editor, shapes a few of
# Input A's bands and takes an input page, an output page and the Global page:
# docs/screenshots/editor-input.png, editor-output.png and editor-global.png.
# "scripts/screenshot.sh measured" recalls F03 (three ways on Input A), loads a tweeter and a
# midrange measurement on Outputs 1 and 3 and takes the Global page with their predictions and
# sum, and Output 3's page, as docs/screenshots/measured-global.png and measured-output.png.
# "scripts/screenshot.sh strip" takes the editor's preset strip with the emulator's stored
# presets, as docs/screenshots/preset-strip.png.
# "scripts/screenshot.sh first-start" takes the main window as the program first shows it, off
# line with its note, as docs/screenshots/first-start.png; "scripts/screenshot.sh focus" takes
# the editor's "Limiters" page reached with the keyboard (Ctrl+Tab) with the focus in Output
# 3's threshold, as docs/screenshots/keyboard-focus.png; "scripts/screenshot.sh marker-focus"
# takes the "Out 1" page with band 3's marker on the plot chosen and moved with the keyboard,
# as docs/screenshots/marker-focus.png; "scripts/screenshot.sh editing" takes the "Out 1" page
# linked with Out 2, A/B on B and the editor's Edit menu open, as docs/screenshots/editing.png.
# "scripts/screenshot.sh fit" recalls F03, loads a mid-range with a peak and a dip on Output 3
# and takes its page, "Fit to target…" open over it, and the page once the fit is applied:
# docs/screenshots/fit-before.png, fit-window.png and fit-after.png.
# "scripts/screenshot.sh protection" sets a tweeter's limits on Output 1 and a woofer's on
# Output 2 with zendrio-cli protect (in a configuration folder of its own), then takes the
# device overview naming the present values that break them beside the "Protection…" window,
# as docs/screenshots/protection.png.
# Runs zendrio-scenes (the editor program, built from gallery/, which stages these scenes)
# under a virtual X server (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh xvfb xauth
build=${ZENDRIO_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target zendrio-scenes zendrio-sim zendrio-cli

scene=${1:-}
out=docs/screenshots/main-window.png
simargs=()
if [ "$scene" = transfer ]; then
    out=docs/screenshots/transfer.png
    simargs=(--reply-delay 60)
fi
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
program=$build/gallery/zendrio-scenes
config=$build/gallery/config.ini
saved=""
if [ -f "$config" ]; then
    saved="$work/config.ini.saved"
    cp "$config" "$saved"
fi

"$build/sim/zendrio-sim" --host 127.0.0.1 --port 0 "${simargs[@]}" > "$work/port" 2> "$work/sim.err" &
sim=$!
cleanup() {
    kill "$sim" 2>/dev/null || true
    if [ -n "$saved" ]; then cp "$saved" "$config"; else rm -f "$config"; fi
    rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 50); do
    [ -s "$work/port" ] && break
    sleep 0.1 # waiting for the emulator process to print its port
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { echo "the emulator did not start:" >&2; cat "$work/sim.err" >&2; exit 1; }

# The program connects with the stored address and port.
printf '[config]\r\nServer---IP=127.0.0.1\r\nServer-Port=%s\r\n' "$port" > "$config"

# A driver as a measurement program exports it: a second-order roll-off at each end
# (frequency, level, phase), log-spaced from 20 Hz to 20 kHz; with "faults" a 5 dB peak at
# 1.2 kHz, a 3 dB dip at 600 Hz and a 2 dB rise at 3.5 kHz on top, as a mid-range in a box.
driver() { # file level low-corner high-corner [faults]
    awk -v L="$2" -v lo="$3" -v hi="$4" -v faults="${5:-}" 'BEGIN {
        print "* Measurement data measured by REW V5.20.13"; print "* Freq(Hz), SPL(dB), Phase(degrees)"
        pi = atan2(0, -1)
        for (k = 0; k < 800; k++) {
            f = 20 * 1000 ^ (k / 799)
            x = f / lo
            re1 = 1 - x * x; im1 = x / 0.707
            m1 = x * x / sqrt(re1 * re1 + im1 * im1); p1 = pi - atan2(im1, re1)
            y = f / hi; re2 = 1 - y * y; im2 = y / 0.707
            m2 = 1 / sqrt(re2 * re2 + im2 * im2); p2 = -atan2(im2, re2)
            db = L + 20 * log(m1 * m2) / log(10); ph = (p1 + p2) * 180 / pi
            if (faults != "") {
                a = log(f / 1200) / log(2) / 0.3; db += 5 / (1 + a * a)
                b = log(f / 600) / log(2) / 0.2; db -= 3 / (1 + b * b)
                c = log(f / 3500) / log(2) / 0.5; db += 2 / (1 + c * c)
            }
            while (ph > 180) ph -= 360; while (ph <= -180) ph += 360
            printf "%.3f, %.3f, %.3f\n", f, db, ph
        }
    }' > "$1"
}

if [ "$scene" = eq-import ]; then
    out=docs/screenshots/eq-import.png
    text="$work/room-eq.txt"
    cat > "$text" <<'TEXT'
Filter Settings file

Room EQ V5.20
Notes: Main left

Equaliser: Generic
Filter  1: ON  PK       Fc   63.5 Hz  Gain  -5.0 dB  Q  4.00
Filter  2: ON  PK       Fc    125 Hz  Gain  -3.2 dB  Q  2.10
Filter  3: ON  LS       Fc   80.0 Hz  Gain   4.0 dB
Filter  4: ON  HS       Fc   8000 Hz  Gain  -2.5 dB
Filter  5: ON  None
Filter  6: ON  None
TEXT
    ZENDRIO_EQ_IMPORT_SCREENSHOT="$PWD/$out" ZENDRIO_EQ_IMPORT_TEXT="$text" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved $out"
elif [ "$scene" = first-start ]; then
    out=docs/screenshots/first-start.png
    ZENDRIO_START_SCENE=first-start ZENDRIO_START_SCENE_FILE="$PWD/$out" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved $out"
elif [ "$scene" = focus ]; then
    out=docs/screenshots/keyboard-focus.png
    ZENDRIO_START_SCENE=focus ZENDRIO_START_SCENE_FILE="$PWD/$out" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program" --connect "127.0.0.1:$port"
    echo "saved $out"
elif [ "$scene" = marker-focus ]; then
    out=docs/screenshots/marker-focus.png
    ZENDRIO_START_SCENE=marker-focus ZENDRIO_START_SCENE_FILE="$PWD/$out" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program" --connect "127.0.0.1:$port"
    echo "saved $out"
elif [ "$scene" = editing ]; then
    out=docs/screenshots/editing.png
    ZENDRIO_START_SCENE=editing ZENDRIO_START_SCENE_FILE="$PWD/$out" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program" --connect "127.0.0.1:$port"
    echo "saved $out"
elif [ "$scene" = protection ]; then
    out=docs/screenshots/protection.png
    export XDG_CONFIG_HOME="$work"
    "$build/cli/zendrio-cli" --port "$port" protect Out1 kind high highpass_min_hz 1.5k \
        gain_max_db 0 boost_max_db 3 threshold_max_db -6 > /dev/null
    "$build/cli/zendrio-cli" --port "$port" protect Out2 kind low lowpass_max_hz 2.5k > /dev/null
    ZENDRIO_START_SCENE=protection ZENDRIO_START_SCENE_FILE="$PWD/$out" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program" --connect "127.0.0.1:$port"
    echo "saved $out"
elif [ "$scene" = strip ]; then
    out=docs/screenshots/preset-strip.png
    ZENDRIO_EDITOR_SCREENSHOTS="$work" ZENDRIO_EDITOR_PAGES="0:strip" ZENDRIO_EDITOR_PART=botPanel \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    cp "$work/editor-strip.png" "$out"
    echo "saved $out"
elif [ "$scene" = editor ]; then
    ZENDRIO_EDITOR_SCREENSHOTS="$PWD/$(dirname "$out")" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved the editor pages in $(dirname "$out")"
elif [ "$scene" = measured ]; then
    driver "$work/tweeter.txt" 88 900 30000
    driver "$work/mid.txt" 86 150 6000
    XDG_CONFIG_HOME="$work" ZENDRIO_EDITOR_SCREENSHOTS="$work" ZENDRIO_EDITOR_RECALL=3 \
        ZENDRIO_EDITOR_MEASUREMENTS="1=$work/tweeter.txt,3=$work/mid.txt" \
        ZENDRIO_EDITOR_PAGES="11:global,7:output" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    cp "$work/editor-global.png" docs/screenshots/measured-global.png
    cp "$work/editor-output.png" docs/screenshots/measured-output.png
    echo "saved docs/screenshots/measured-global.png and measured-output.png"
elif [ "$scene" = fit ]; then
    driver "$work/mid.txt" 86 150 6000 faults
    XDG_CONFIG_HOME="$work" ZENDRIO_FIT_SCREENSHOTS="$PWD/docs/screenshots" \
        ZENDRIO_FIT_MEASUREMENT="$work/mid.txt" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved docs/screenshots/fit-before.png, fit-window.png and fit-after.png"
elif [ "$scene" = channels ]; then
    ZENDRIO_EDITOR_SCREENSHOTS="$PWD/$(dirname "$out")" ZENDRIO_EDITOR_RECALL=3 \
        ZENDRIO_EDITOR_PAGES="3:input,7:output,11:global" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved the channel pages in $(dirname "$out")"
else
    ZENDRIO_SCREENSHOT="$PWD/$out" ZENDRIO_SCREENSHOT_SCENE="$scene" xvfb-run -a -s "-screen 0 1280x800x24" "$program"
    echo "saved $out"
fi
