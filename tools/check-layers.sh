#!/usr/bin/env bash
# Checks the layering of the folder libraries on the target graph that CMake
# draws (cmake --graphviz), and the program's link line:
#  - every folder library links only libraries of lower layers (so the graph
#    has no cycle);
#  - the SDL backend and the test doubles are linked by programs only (the
#    test programs, and the program itself for the backend);
#  - the program's link line names each archive once.
# Usage: tools/check-layers.sh <source folder> [cmake program] [generator]
# It configures the tree afresh in a temporary folder, so that it never
# touches a build folder in use.
set -euo pipefail

src=${1:?usage: check-layers.sh <source folder> [cmake program] [generator]}
cmake=${2:-cmake}
generator=${3:-Ninja}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/graph"
if ! "$cmake" -S "$src" -B "$tmp/build" -G "$generator" -DBRISK_TESTS=ON -DBRISK_BENCH=OFF \
        --graphviz="$tmp/graph/targets.dot" >"$tmp/configure.log" 2>&1; then
    cat "$tmp/configure.log"
    echo "check-layers: configuring failed" >&2
    exit 1
fi

# The layers, bottom to top. A library may link only libraries of a lower
# layer; the wrappers of packages (layer 0) link nothing of ours. A library
# not listed here fails the check until it is given its place.
layers="
brisk_luabind 0
engine_audio_tremor 0
brisk_registration_check_archive 0
brisk_registration_check 1
platform 1
platform_sdl 2
platform_testing 2
engine_base 3
engine_rasterizer 4
engine_graphics 5
engine_audio 5
engine_app 6
engine_services 7
framework_lua 8
framework_data 9
framework_gui_archive 10
framework_gui 11
framework_gui_widgets_archive 12
framework_gui_widgets 13
framework_lua_api 14
framework_graphics_archive 14
framework_graphics 15
game_archive 16
game 17
"

awk -v layers="$layers" '
BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") == 2) rank[f[1]] = f[2]
    }
    programsOnly["platform_sdl"] = 1
    programsOnly["platform_testing"] = 1
    failures = 0
}
# Nodes: "node3" [ label = "engine_app", shape = octagon ];
/^[ \t]*"node[0-9]+" \[ label = / {
    match($0, /"node[0-9]+"/)
    id = substr($0, RSTART, RLENGTH)
    match($0, /label = "[^"]*"/)
    name[id] = substr($0, RSTART + 9, RLENGTH - 10)
    next
}
# Edges: "node3" -> "node1"  // engine_app -> engine_base
/^[ \t]*"node[0-9]+" -> "node[0-9]+"/ {
    match($0, /"node[0-9]+" -> /)
    from = substr($0, RSTART, RLENGTH - 4)
    rest = substr($0, RSTART + RLENGTH)
    match(rest, /"node[0-9]+"/)
    to = substr(rest, RSTART, RLENGTH)
    edges[++edgeCount] = from " " to
}
function ours(target) {
    return target ~ /^(platform|engine_|framework_|game|brisk_)/
}
function program(target) {
    return target ~ /_tests$/ || target == "zelq" || target ~ /^bench_/
}
END {
    for (i = 1; i <= edgeCount; ++i) {
        split(edges[i], e, " ")
        a = name[e[1]]
        b = name[e[2]]
        if (!ours(a) || !ours(b)) continue
        if (program(a)) {
            if (a == "zelq" && b == "platform_testing") {
                print "zelq links the test doubles (platform_testing)"
                ++failures
            }
            continue
        }
        if (!(a in rank)) { print "library " a " has no layer in tools/check-layers.sh"; ++failures; continue }
        if (!(b in rank)) { print "library " b " has no layer in tools/check-layers.sh"; ++failures; continue }
        if (b in programsOnly) {
            print a " links " b ", which only programs may link"
            ++failures
        } else if (rank[b] >= rank[a]) {
            print a " (layer " rank[a] ") links " b " (layer " rank[b] "), which is not below it"
            ++failures
        }
        ++checked
    }
    if (checked == 0) { print "no edges between our libraries were found in the graph"; ++failures }
    exit failures > 0
}' "$tmp/graph/targets.dot" || { echo "check-layers: the layers are broken" >&2; exit 1; }

# The program's link line, from the build files of the generator.
if [ -f "$tmp/build/build.ninja" ]; then
    line=$(awk '/^build [^:]*\/zelq: CXX_EXECUTABLE_LINKER/ { found = 1; next }
                found && /^  LINK_LIBRARIES = / { print; exit }' "$tmp/build/build.ninja")
else
    line=$(cat "$tmp/build/game/CMakeFiles/zelq.dir/link.txt")
fi
if [ -z "$line" ]; then
    echo "check-layers: the program's link line was not found" >&2
    exit 1
fi
repeated=$(tr ' ' '\n' <<<"$line" | grep -E '/lib[^/]*\.a$|^lib[^/]*\.a$' | sort | uniq -d)
if [ -n "$repeated" ]; then
    echo "check-layers: the program's link line names these archives more than once:" >&2
    echo "$repeated" >&2
    exit 1
fi
echo "check-layers: layers in order, each archive linked once"
