#!/usr/bin/env bash
# The layer check names each kind of fault: it runs on a copy of the tree in
# which one fault of each kind is planted, and must fail with a line naming
# every one of them.
# Usage: check-layers-test.sh <source folder> [cmake program] [generator]
set -euo pipefail
src=$(cd "${1:?usage: check-layers-test.sh <source folder> [cmake program] [generator]}" && pwd)
cmake=${2:-cmake}
generator=${3:-Ninja}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/tree
mkdir -p "$copy"
# The files of the tree, without any build folder in it.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$copy")
else
    (cd "$src" && find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune \
        -o -type f -print0 | xargs -0 cp --parents -t "$copy")
fi

# An include of a higher layer with angle brackets (the top of the tree is on
# the include path, so it compiles).
printf '#include <game/board/CStripe.h>\n' >>"$copy/game/core/CPlayer.cpp"
# An include of a higher layer in quotes, from the engine.
printf '#include "framework/gui/CBaseWidget.h"\n' >>"$copy/engine/base/Buffer.cpp"
# A library that compiles a file of another folder.
printf 'target_sources(game_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/board/CFillShape.cpp)\n' \
    >>"$copy/game/CMakeLists.txt"
# A library that links a higher layer.
printf 'target_link_libraries(game_records PUBLIC game_progress)\n' >>"$copy/game/CMakeLists.txt"
# The README's layout table out of the layers' order: game/lua before game/app.
awk '/^\| `game\/app\/`/ { held = $0; next } { print } /^\| `game\/lua\/`/ { print held }' \
    "$src/README.md" >"$copy/README.md"

if bash "$src/tools/check-layers.sh" "$copy" "$cmake" "$generator" >"$tmp/out" 2>&1; then
    cat "$tmp/out"
    echo "the layer check passed a tree with planted faults" >&2
    exit 1
fi
missing=0
for expected in \
    "game/core/CPlayer.cpp:[0-9]* includes game/board/CStripe.h: game_core may include only lower layers" \
    "engine/base/Buffer.cpp:[0-9]* includes framework/gui/CBaseWidget.h: engine_base may include only lower layers" \
    "game_core compiles game/board/CFillShape.cpp, a file of game_board's folder" \
    "game_records links game_progress, which is not below it" \
    "the README's layout table lists game/app after game/lua" ; do
    if ! grep -q -- "$expected" "$tmp/out"; then
        echo "the layer check did not report: $expected" >&2
        missing=1
    fi
done
if [ "$missing" -ne 0 ]; then
    echo "--- what the check printed:" >&2
    cat "$tmp/out" >&2
    exit 1
fi
echo "the layer check named each planted fault"
