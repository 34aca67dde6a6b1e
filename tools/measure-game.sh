#!/usr/bin/env bash
# Starts the Release game under Xvfb, full screen (the default configuration)
# and windowed, as a player on a machine without a graphics card would (Mesa's
# software OpenGL installed, which SDL would report as an accelerated
# renderer; the game recognises it and shows its frames through the window's
# surface without loading OpenGL), and prints
# for each: the time from the start to the main menu, frames per second and
# the processor time (all threads, in % of one core) in the idle main menu,
# and the resident memory there.
#
# Needs: the Release build staged in the game folder (cmake -S . -B
# build/release -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$PWD/build/game,
# then building "zelq" and "zelq_frame_meter"), Xvfb (Debian: xvfb), and
# Mesa's OpenGL for it (libgl1-mesa-dri, libglx-mesa0); these are for the
# measurement only, the game does not need them.
#
# Usage: tools/measure-game.sh [display number] [seconds measured in the menu]
# (defaults 96 and 10). Each run gets settings and a runtime folder of its
# own (the game keeps one copy per user and its settings in $XDG_CONFIG_HOME),
# started afresh: the first start of a new player, 3D self-test included.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
display=${1:-96}
window=${2:-10}
settle=3
game=${GAME:-$here/build/game/zelq}
meter=${FRAME_METER:-$here/build/release/tools/libzelq_frame_meter.so}
[ -x "$game" ] || { echo "measure-game: no game at $game (build the Release game first)" >&2; exit 1; }
[ -f "$meter" ] || { echo "measure-game: no frame meter at $meter (build zelq_frame_meter)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
gamePid=""
cleanup() {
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
    kill "$gamePid"
    wait "$gamePid" 2>/dev/null || true
    gamePid=""
    awk -v name="$name" -v menu="$menu" -v t="$(minus "$t1" "$t0")" -v c=$((c1 - c0)) -v hz="$hz" \
        -v f=$((f1 - f0)) -v rss="$rss" 'BEGIN {
        printf "%-12s start-up to menu %5.2f s   menu: %5.1f frames/s   CPU %5.1f%% of a core   resident %5.1f MB\n",
               name, menu, f / t, 100 * c / hz / t, rss / 1024
    }'
}

echo "Display :$display; load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "full screen" ""
measure "windowed" 0
