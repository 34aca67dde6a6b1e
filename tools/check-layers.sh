#!/usr/bin/env bash
# Checks the layering of the folder libraries on the target graph that CMake
# draws (cmake --graphviz), and the program's link line:
#  - every folder library links only libraries of lower layers (so the graph
#    has no cycle);
#  - the SDL backend and the test doubles are linked by programs only (the
#    test programs, and the program itself for the backend);
#  - the program's link line names each archive once;
#  - every include of a project file from a folder library points into its
#    own folder or a lower layer (see the include graph below).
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
# not listed here fails the check until it is given its place. The third
# column is the folder whose files the library is built from (a file belongs
# to the deepest folder listed that holds it); a library linked whole is
# built as <name>_archive, which names the folder.
layers="
brisk_luabind                     0
engine_audio_tremor               0
brisk_registration_check_archive  0
brisk_registration_check          1
platform                          1  platform
platform_sdl                      2  platform/sdl
platform_testing                  2  platform/testing
engine_base                       3  engine/base
engine_rasterizer                 4  engine/rasterizer
engine_graphics                   5  engine/graphics
engine_audio                      5  engine/audio
engine_app                        6  engine/app
engine_services                   7  engine/services
framework_lua                     8  framework/lua
framework_data                    9  framework/data
framework_gui_archive            10  framework/gui
framework_gui                    11
framework_gui_widgets_archive    12  framework/gui/widgets
framework_gui_widgets            13
framework_lua_api                14  framework/lua_api
framework_graphics_archive       14  framework/graphics
framework_graphics               15
framework_graphics_testing       16
game_core                        16  game/core
game_records                     17  game/records
game_board_archive               18  game/board
game_board                       19
game_progress_archive            20  game/progress
game_progress                    21
game_app_archive                 22  game/app
game_app                         23
game_lua                         24  game/lua
game_demo                        25  game/demo
"
# Libraries that only programs (and other libraries of this list) may link
# or include: the SDL backend, the test doubles, the archive layouts of the
# tests and the demo driver.
programsOnly="platform_sdl platform_testing framework_graphics_testing game_demo"

awk -v layers="$layers" -v programsOnlyList="$programsOnly" '
BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") >= 2) rank[f[1]] = f[2]
    }
    n = split(programsOnlyList, f, " ")
    for (i = 1; i <= n; ++i) programsOnly[f[i]] = 1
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
            if (a == "zelq" && (b in programsOnly) && b != "platform_sdl") {
                print "zelq links " b ", which only the tests and tools may link"
                ++failures
            }
            continue
        }
        if (!(a in rank)) { print "library " a " has no layer in tools/check-layers.sh"; ++failures; continue }
        if (!(b in rank)) { print "library " b " has no layer in tools/check-layers.sh"; ++failures; continue }
        if ((b in programsOnly) && !(a in programsOnly)) {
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

# The include graph: every #include "..." that names a file of the tree. A
# file of a folder library may include its own folder's files and those of
# lower layers only, never test code, and only the libraries of
# $programsOnly may include those (the SDL backend, the test doubles, the
# demo driver). Programs may include any layer, as they may link any: tests,
# fuzz targets, benchmarks, tools and the entries of the program and of the
# demo recorder.
entries="game/app/main.cpp game/demo/record_demo.cpp"
(cd "$src" && find platform engine framework game bench tools cmake -type f \
        \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
        -print | LC_ALL=C sort) >"$tmp/files"
(cd "$src" && xargs grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' <"$tmp/files" || true) \
    >"$tmp/includes"
awk -v layers="$layers" -v programsOnlyList="$programsOnly" -v entryList="$entries" '
BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(rows[i], f, " ") == 3) { rank[f[1]] = f[2]; folderLibrary[f[3]] = f[1] }
    }
    n = split(programsOnlyList, f, " ")
    for (i = 1; i <= n; ++i) programsOnly[f[i]] = 1
    n = split(entryList, f, " ")
    for (i = 1; i <= n; ++i) entry[f[i]] = 1
    failures = 0
}
function dirname(path,    i) {
    for (i = length(path); i > 0 && substr(path, i, 1) != "/"; --i) {}
    return i > 0 ? substr(path, 1, i - 1) : ""
}
# "a/b/../c/./d" as "a/c/d"; empty when it leaves the tree.
function normalize(path,    parts, n, i, out, depth) {
    n = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (depth == 0) return ""; --depth; continue }
        kept[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; ++i) out = out (i > 1 ? "/" : "") kept[i]
    return out
}
function program(path) {
    return path in entry || path ~ /(^|\/)(tests|fuzz)\// || path ~ /^(bench|tools|cmake)\//
}
function library(path,    folder) {
    for (folder = dirname(path); folder != ""; folder = dirname(folder))
        if (folder in folderLibrary) return folderLibrary[folder]
    return ""
}
function unplaced(path) {
    if (path in reported) return
    reported[path] = 1
    print path " lies in no folder with a layer in tools/check-layers.sh"
    ++failures
}
FNR == NR { known[$0] = 1; next }
{
    # path:line:#include "name"
    i = index($0, ":"); file = substr($0, 1, i - 1); rest = substr($0, i + 1)
    i = index(rest, ":"); line = substr(rest, 1, i - 1); text = substr(rest, i + 1)
    match(text, /"[^"]+"/)
    name = substr(text, RSTART + 1, RLENGTH - 2)
    # Project headers are named from the top of the tree; a name beside the
    # including file counts too.
    target = normalize(name)
    if (!(target in known)) {
        target = normalize(dirname(file) "/" name)
        if (!(target in known)) next
    }
    if (program(file)) next
    where = file ":" line " includes " target
    a = library(file)
    if (a == "") { unplaced(file); next }
    if (program(target)) { print where ", which is test or program code"; ++failures; next }
    b = library(target)
    if (b == "") { unplaced(target); next }
    if (a == b) next
    if ((b in programsOnly) && !(a in programsOnly)) {
        print where ": " b " is for programs and test support only"
        ++failures
    } else if (rank[b] >= rank[a]) {
        print where ": " a " (layer " rank[a] ") may include only lower layers, and " b " is layer " rank[b]
        ++failures
    }
    ++checked
}
END {
    if (checked == 0) { print "no includes between our folders were found"; ++failures }
    exit failures > 0
}' "$tmp/files" "$tmp/includes" || { echo "check-layers: an include breaks the layers" >&2; exit 1; }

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
echo "check-layers: layers in order (links and includes), each archive linked once"
