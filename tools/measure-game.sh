#!/usr/bin/env bash
# Starts the Release game under Xvfb, full screen (the default configuration)
# and windowed, as a player on a machine without a graphics card would (Mesa's
# software OpenGL installed, which SDL would report as an accelerated
# renderer; the game recognises it and shows its frames through the window's
# surface without loading OpenGL), and prints
# for each: the time from the start to the main menu, frames per second and
# the processor time (all threads, in % of one core) in the idle main menu,
# and the resident memory there; then whether the window showed the engine's
# frame: the game is held after one more frame (developer keys Ctrl+Alt+D,
# F10), writes that frame as a screenshot (F11), the X server's picture of
# the window is read back (xwd), and zelq_picture_check compares the two
# ("picture: exact", or where they differ). A picture that differs makes the
# script fail: a measurement of a wrong picture is no measurement.
#
# Needs: the Release build staged in the game folder (cmake -S . -B
# build/release -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$PWD/build/game,
# then building "zelq", "zelq_frame_meter" and "zelq_picture_check"), Xvfb
# (Debian: xvfb), xdotool, xwd and xwininfo (x11-apps, x11-utils), ImageMagick's
# convert, and Mesa's OpenGL for it (libgl1-mesa-dri, libglx-mesa0); these are
# for the measurement only, the game does not need them.
#
# Usage: tools/measure-game.sh [display number] [seconds measured in the menu]
# (defaults 96 and 10). A display that is already there is used as it is
# (e.g. an Xvfb of depth 16); otherwise an Xvfb of 1024x768, depth 24, is
# started. Each run gets settings and a runtime folder of its
# own (the game keeps one copy per user and its settings in $XDG_CONFIG_HOME),
# started afresh: the first start of a new player, 3D self-test included.
# With PICTURES=FOLDER the compared pictures are kept there as PNG files
# ("<configuration>-frame.png", "<configuration>-shown.png").
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
display=${1:-96}
window=${2:-10}
settle=3
game=${GAME:-$here/build/game/zelq}
meter=${FRAME_METER:-$here/build/release/tools/libzelq_frame_meter.so}
checker=${PICTURE_CHECK:-$here/build/release/tools/zelq_picture_check}
pictures=${PICTURES:-}
[ -x "$game" ] || { echo "measure-game: no game at $game (build the Release game first)" >&2; exit 1; }
[ -f "$meter" ] || { echo "measure-game: no frame meter at $meter (build zelq_frame_meter)" >&2; exit 1; }
[ -x "$checker" ] || { echo "measure-game: no picture check at $checker (build zelq_picture_check)" >&2; exit 1; }
for tool in xdotool xwd xwininfo; do
    command -v "$tool" >/dev/null || { echo "measure-game: $tool is missing" >&2; exit 1; }
done
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) || { echo "measure-game: ImageMagick's convert is missing" >&2; exit 1; }
gameDir=$(dirname "$game")
shots="$gameDir/_screenshots"
[ -z "$pictures" ] || mkdir -p "$pictures"
pictureFailed=0

work=$(mktemp -d)
xvfb=""
gamePid=""
shotsMade=""
cleanup() {
    [ -n "$shotsMade" ] && rm -rf "$shots"
    [ -n "$gamePid" ] && kill "$gamePid" 2>/dev/null && wait "$gamePid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if ! [ -e "/tmp/.X11-unix/X$display" ]; then
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
fi

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
# Processor time of a process and all its threads, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Frames shown so far, from the frame meter's last line.
frames() { tail -n 1 "$1" 2>/dev/null | awk '{ print $2 + 0 }'; }

onDisplay() { DISPLAY=":$display" "$@"; }

# The window's picture against the engine's frame, in the running game; the
# outcome in $picture.
picture=""
check_picture() {
    local name=$1 run=$2
    local window depth shot=""
    window=$(onDisplay xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null | head -n 1 || true)
    if [ -z "$window" ]; then
        picture="picture: not checked (no window of the game found)"
        pictureFailed=1
        return
    fi
    if ! [ -d "$shots" ]; then shotsMade=1; fi
    ls -1 "$shots" 2>/dev/null | sort >"$run/shots.before" || true
    # Developer mode, then hold the game after one more frame, then that frame as a screenshot.
    onDisplay xdotool key --window "$window" ctrl+alt+d
    sleep 0.3
    onDisplay xdotool key --window "$window" F10
    sleep 0.5
    onDisplay xdotool key --window "$window" F11
    for _ in $(seq 100); do
        shot=$(ls -1 "$shots" 2>/dev/null | sort | comm -13 "$run/shots.before" - | head -n 1 || true)
        [ -n "$shot" ] && break
        sleep 0.05
    done
    if [ -z "$shot" ]; then
        picture="picture: not checked (the game wrote no screenshot)"
        pictureFailed=1
        return
    fi
    sleep 0.3  # written whole
    mv "$shots/$shot" "$run/frame.png"
    [ -n "$shotsMade" ] && rmdir "$shots" 2>/dev/null && shotsMade=""
    depth=$(onDisplay xwininfo -id "$window" | awk '/Depth:/ { print $2 }')
    onDisplay xwd -id "$window" -silent >"$run/shown.xwd"
    "$convert" "xwd:$run/shown.xwd" "$run/shown.png"
    "$convert" "$run/frame.png" -depth 8 "ppm:$run/frame.ppm"
    "$convert" "$run/shown.png" -depth 8 "ppm:$run/shown.ppm"
    if [ -n "$pictures" ]; then
        local file=${name// /-}
        cp "$run/frame.png" "$pictures/$file-frame.png"
        cp "$run/shown.png" "$pictures/$file-shown.png"
    fi
    picture=$("$checker" "$run/frame.ppm" "$run/shown.ppm" --shown-depth "${depth:-24}") || pictureFailed=1
}

measure() {
    local name=$1 screenMode=$2
    local run="$work/$name"
    mkdir -p "$run/config/Veltrane Studio/Zelq" "$run/runtime"
    chmod 700 "$run/runtime"
    if [ -n "$screenMode" ]; then
        printf '[Veltrane Studio\\Zelq]\nScreenMode = dword:%s\n' "$screenMode" \
            >"$run/config/Veltrane Studio/Zelq/settings.ini"
    fi
    local start
    start=$(now)
    env DISPLAY=":$display" XDG_CONFIG_HOME="$run/config" XDG_RUNTIME_DIR="$run/runtime" \
        SDL_AUDIODRIVER=dummy LD_PRELOAD="$meter" FRAME_METER_LOG="$run/frames.log" \
        "$game" >"$run/stdout.log" 2>"$run/stderr.log" &
    gamePid=$!
    local menu=""
    for _ in $(seq 600); do
        if grep -q "Loading Completed Time" "$run/stderr.log" 2>/dev/null; then
            menu=$(minus "$(now)" "$start")
            break
        fi
        kill -0 "$gamePid" 2>/dev/null || break
        sleep 0.01
    done
    if [ -z "$menu" ]; then
        echo "measure-game: $name: the game did not reach the menu" >&2
        cat "$run/stderr.log" >&2
        exit 1
    fi
    sleep "$settle"
    local t0 c0 f0 t1 c1 f1 hz
    hz=$(getconf CLK_TCK)
    t0=$(now); c0=$(ticks "$gamePid"); f0=$(frames "$run/frames.log")
    sleep "$window"
    t1=$(now); c1=$(ticks "$gamePid"); f1=$(frames "$run/frames.log")
    local rss
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gamePid/status")
    check_picture "$name" "$run"
    kill "$gamePid"
    wait "$gamePid" 2>/dev/null || true
    gamePid=""
    awk -v name="$name" -v menu="$menu" -v t="$(minus "$t1" "$t0")" -v c=$((c1 - c0)) -v hz="$hz" \
        -v f=$((f1 - f0)) -v rss="$rss" 'BEGIN {
        printf "%-12s start-up to menu %5.2f s   menu: %5.1f frames/s   CPU %5.1f%% of a core   resident %5.1f MB\n",
               name, menu, f / t, 100 * c / hz / t, rss / 1024
    }'
    printf '%-12s %s\n' "" "$picture"
}

echo "Display :$display; load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "full screen" ""
measure "windowed" 0
exit "$pictureFailed"
