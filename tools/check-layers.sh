#!/usr/bin/env bash
# Checks the layering of the folder libraries (cmake/layers.txt gives the
# layers, bottom to top) on the tree as CMake configures it:
#  - every folder library links only libraries of lower layers (the target
#    graph of cmake --graphviz, which then has no cycle); the SDL backend and
#    the test doubles are linked by programs and test support only;
#  - every include of a project file ("..." or <...>) from a folder library
#    points into its own folder or a lower layer, never into test code;
#  - every library compiles only files of its own folder (the sources CMake
#    gives each target, through its file API);
#  - the program's link line names each archive once;
#  - the game's libraries are declared in game/CMakeLists.txt, and the
#    folders listed in the README's layout table, in the order of the layers.
# It reports every fault it finds, then fails.
# Usage: tools/check-layers.sh <source folder> [cmake program] [generator]
# It configures the tree afresh in a temporary folder, so that it never
# touches a build folder in use.
set -euo pipefail

src=${1:?usage: check-layers.sh <source folder> [cmake program] [generator]}
cmake=${2:-cmake}
generator=${3:-Ninja}
layerFile=$src/cmake/layers.txt
[ -f "$layerFile" ] || { echo "check-layers: $layerFile is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/graph" "$tmp/build/.cmake/api/v1/query"
touch "$tmp/build/.cmake/api/v1/query/codemodel-v2"
if ! "$cmake" -S "$src" -B "$tmp/build" -G "$generator" -DBRISK_TESTS=ON -DBRISK_BENCH=OFF \
        --graphviz="$tmp/graph/targets.dot" >"$tmp/configure.log" 2>&1; then
    cat "$tmp/configure.log"
    echo "check-layers: configuring failed" >&2
    exit 1
fi

# The layers as "library rank folder kind" lines: a library linked whole is
# also built as <library>_archive, one step below it.
awk '!/^[ \t]*(#|$)/ {
        ++n
        print $2 "_archive", 2 * n - 1, $1, $3
        print $2, 2 * n, $1, $3
    }' "$layerFile" >"$tmp/layers"
failed=0
fail() { failed=1; echo "check-layers: $*" >&2; }

# Shared by the checks below: the layer table, read from $tmp/layers.
layerAwk='
function loadLayers(    line, f) {
    while ((getline line < LAYERS) > 0) {
        split(line, f, " ")
        rank[f[1]] = f[2]
        if (f[4] == "programs-only") programsOnly[f[1]] = 1
        if (f[4] == "program") programFolder[f[3]] = 1
        if (f[3] != "-" && f[1] !~ /_archive$/) { folderLibrary[f[3]] = f[1]; libraryFolder[f[1]] = f[3] }
    }
    close(LAYERS)
}
function dirname(path,    i) {
    for (i = length(path); i > 0 && substr(path, i, 1) != "/"; --i) {}
    return i > 0 ? substr(path, 1, i - 1) : ""
}
# The library whose folder holds path: the deepest folder listed.
function library(path,    folder) {
    for (folder = dirname(path); folder != ""; folder = dirname(folder))
        if (folder in folderLibrary) return folderLibrary[folder]
    return ""
}
function unarchived(target) { sub(/_archive$/, "", target); return target }
'

# The target graph.
awk -v LAYERS="$tmp/layers" "$layerAwk"'
BEGIN { loadLayers(); failures = 0 }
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
        if (!(a in rank)) { print "library " a " has no layer in cmake/layers.txt"; ++failures; continue }
        if (!(b in rank)) { print "library " b " has no layer in cmake/layers.txt"; ++failures; continue }
        if ((b in programsOnly) && !(a in programsOnly)) {
            print a " links " b ", which only programs may link"
            ++failures
        } else if (rank[b] >= rank[a]) {
            print a " links " b ", which is not below it in cmake/layers.txt"
            ++failures
        }
        ++checked
    }
    if (checked == 0) { print "no edges between our libraries were found in the graph"; ++failures }
    exit failures > 0
}' "$tmp/graph/targets.dot" || fail "the layers are broken (the links above)"

# The include graph: every #include "..." or <...> that names a file of the
# tree. A file of a folder library may include its own folder's files and
# those of lower layers only, never test code, and only the libraries marked
# programs-only may include those (the SDL backend, the test doubles, the
# demo driver). Programs may include any layer, as they may link any: tests,
# fuzz targets, benchmarks, tools and the folder of the program itself.
(cd "$src" && find platform engine framework game bench tools cmake -type f \
        \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
        -print | LC_ALL=C sort) >"$tmp/files"
(cd "$src" && xargs grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' <"$tmp/files" || true) \
    >"$tmp/includes"
awk -v LAYERS="$tmp/layers" "$layerAwk"'
BEGIN { loadLayers(); failures = 0 }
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
function program(path,    folder) {
    if (path ~ /(^|\/)(tests|fuzz)\// || path ~ /^(bench|tools|cmake)\//) return 1
    for (folder = dirname(path); folder != ""; folder = dirname(folder))
        if (folder in programFolder) return 1
    return 0
}
function unplaced(path) {
    if (path in reported) return
    reported[path] = 1
    print path " lies in no folder with a layer in cmake/layers.txt"
    ++failures
}
FNR == NR { known[$0] = 1; next }
{
    # path:line:#include "name" (or <name>)
    i = index($0, ":"); file = substr($0, 1, i - 1); rest = substr($0, i + 1)
    i = index(rest, ":"); line = substr(rest, 1, i - 1); text = substr(rest, i + 1)
    match(text, /["<][^">]+[">]/)
    quoted = substr(text, RSTART, 1) == "\""
    name = substr(text, RSTART + 1, RLENGTH - 2)
    # Project headers are named from the top of the tree, which is on the
    # include path for both forms; a quoted name beside the including file
    # counts too.
    target = normalize(name)
    if (!(target in known)) {
        if (!quoted) next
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
        print where ": " a " may include only lower layers, and " b " lies above it in cmake/layers.txt"
        ++failures
    }
    ++checked
}
END {
    if (checked == 0) { print "no includes between our folders were found"; ++failures }
    exit failures > 0
}' "$tmp/files" "$tmp/includes" || fail "an include breaks the layers (the includes above)"

# What each library compiles, from CMake's file API: "target source" lines,
# the sources named from the top of the tree (generated ones left out).
cat >"$tmp/sources.cmake" <<'CMAKE'
file(GLOB index "${REPLY}/index-*.json")
file(READ "${index}" json)
string(JSON codemodel GET "${json}" reply codemodel-v2 jsonFile)
file(READ "${REPLY}/${codemodel}" json)
string(JSON count LENGTH "${json}" configurations 0 targets)
math(EXPR last "${count} - 1")
set(out "")
foreach(i RANGE ${last})
  string(JSON targetFile GET "${json}" configurations 0 targets ${i} jsonFile)
  file(READ "${REPLY}/${targetFile}" target)
  string(JSON name GET "${target}" name)
  string(JSON sources ERROR_VARIABLE none LENGTH "${target}" sources)
  if(none OR sources EQUAL 0)
    continue()
  endif()
  math(EXPR lastSource "${sources} - 1")
  foreach(j RANGE ${lastSource})
    string(JSON generated ERROR_VARIABLE none GET "${target}" sources ${j} isGenerated)
    string(JSON path GET "${target}" sources ${j} path)
    if(NOT generated AND NOT IS_ABSOLUTE "${path}")
      string(APPEND out "${name} ${path}\n")
    endif()
  endforeach()
endforeach()
file(WRITE "${OUT}" "${out}")
CMAKE
"$cmake" -DREPLY="$tmp/build/.cmake/api/v1/reply" -DOUT="$tmp/sources" -P "$tmp/sources.cmake" \
    || fail "the file API's list of sources could not be read"
awk -v LAYERS="$tmp/layers" "$layerAwk"'
BEGIN { loadLayers(); failures = 0 }
{
    target = unarchived($1)
    if (!(target in libraryFolder) || libraryFolder[target] == "-") next
    owner = library($2)
    if (owner == target) { ++checked; next }
    print $1 " compiles " $2 ", a file of " (owner == "" ? "no library" : owner "'"'"'s folder") \
          "; a library compiles only the files of " libraryFolder[target]
    ++failures
}
END {
    if (checked == 0) { print "no sources of our libraries were found"; ++failures }
    exit failures > 0
}' "$tmp/sources" || fail "a library compiles another folder's files (the files above)"

# The program's link line, from the build files of the generator.
if [ -f "$tmp/build/build.ninja" ]; then
    line=$(awk '/^build [^:]*\/zelq: CXX_EXECUTABLE_LINKER/ { found = 1; next }
                found && /^  LINK_LIBRARIES = / { print; exit }' "$tmp/build/build.ninja")
else
    line=$(cat "$tmp/build/game/CMakeFiles/zelq.dir/link.txt")
fi
if [ -z "$line" ]; then
    fail "the program's link line was not found"
else
    repeated=$(tr ' ' '\n' <<<"$line" | grep -E '/lib[^/]*\.a$|^lib[^/]*\.a$' | sort | uniq -d || true)
    [ -z "$repeated" ] || fail "the program's link line names these archives more than once:"$'\n'"$repeated"
fi

# The other places that list the layers keep their order: the game's
# libraries as game/CMakeLists.txt declares them, the folders of the README's
# layout table (the paths of its first column).
checkOrder() { # <what> <names, one a line>
    awk -v LAYERS="$tmp/layers" -v what="$1" "$layerAwk"'
    BEGIN { loadLayers(); failures = 0 }
    {
        name = $1
        if (!(name in rank)) { if (name in folderLibrary) name = folderLibrary[name]; else next }
        if (name in seen) next
        seen[name] = 1
        if (rank[name] < highest) {
            print what " lists " $1 " after " highestName ", which lies above it in cmake/layers.txt"
            ++failures
        } else { highest = rank[name]; highestName = $1 }
        listed[name] = 1
    }
    END {
        if (what ~ /README/)
            for (lib in libraryFolder)
                if (!(lib in listed) && libraryFolder[lib] != "-" && libraryFolder[lib] !~ /(^|\/)tests$/) {
                    print what " does not list " libraryFolder[lib]; ++failures
                }
        exit failures > 0
    }'
}
sed -n -E 's/^[[:space:]]*brisk_library\((game_[a-z_]+).*/\1/p' "$src/game/CMakeLists.txt" \
    | checkOrder "game/CMakeLists.txt" || fail "game/CMakeLists.txt declares the game's libraries out of order"
awk '/^## Layout/ { inside = 1; next } inside && /^## / { exit }
     inside && /^\| `/ {
         split($0, column, "|")
         while (match(column[2], /`[^`]+`/)) {
             path = substr(column[2], RSTART + 1, RLENGTH - 2); sub(/\/$/, "", path); print path
             column[2] = substr(column[2], RSTART + RLENGTH)
         }
     }' "$src/README.md" | checkOrder "the README's layout table" || fail "the README's layout table is out of order"

if [ "$failed" -ne 0 ]; then
    echo "check-layers: the layers are broken (see above)" >&2
    exit 1
fi
echo "check-layers: layers in order (links, includes and sources), each archive linked once"
