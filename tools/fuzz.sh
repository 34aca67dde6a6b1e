#!/bin/sh
# Builds the fuzz targets (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz/ and runs each of them for a
# while on its seed corpus:
#   xml tga png jpeg gif  the picture and XML readers (engine/graphics/fuzz/corpus/)
#   persistence           the Lua persistence reader (framework/lua/fuzz/corpus/)
#   demo                  the demo reader (seeds made by engine/app/fuzz/make_demo_seeds.cpp at each run)
#   savegame              a saved game's archive, written as the player's saved game with the
#                         game's own header and checksum, loaded with Continue in the game as
#                         it ships (on the fake backend) and played with the pointer and keys;
#                         no box may show (one for a refused file), Escape must bring the menu
#                         back within 60 frames a press, and the game's own save of it must read
#                         back. Seeds (game/fuzz/corpus/savegame/): menu_save, the game the
#                         demo's Menu saves (copy the archive of "saves/<n>" of a newer game
#                         there to refresh it), and one crafted saved game per widget class
#                         (class_*: written by the test build's make_savegame_seeds
#                         game/fuzz/corpus/savegame)
#   statefile             the reader of "saves\state" (profiles, then high scores),
#                         from the state file the shipped demo leaves (game/fuzz/corpus/statefile/)
#   companion             a saved game's ".lua" companion (the scripts' state), loaded
#                         with a saved game of the shipped game and played, on the fake
#                         backend (game/fuzz/corpus/companion/)
# The last three need the whole game: they are built by CMake with clang
# (BRISK_FUZZ) in build/fuzz/cmake/.
#
# usage: tools/fuzz.sh [seconds per target, default 60] [target ...]   (default: all)
#        tools/fuzz.sh --seeds   rewrites the checked-in seed corpora of the readers
#
# Every named target is built and run, whatever happens to the others; the
# script ends with the list of targets that failed (and a non-zero status)
# when any did. Inputs the fuzzers find interesting are kept in
# build/fuzz/corpus/<target>; a crashing input is written to
# build/fuzz/artifacts/. The output of each run is in build/fuzz/<target>.log.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC=$ROOT/engine/graphics
LUASRC=$ROOT/framework/lua
GAMEFUZZ=$ROOT/game/fuzz
OUT=$ROOT/build/fuzz
SEEDS=$SRC/fuzz/corpus
LUASEEDS=$LUASRC/fuzz/corpus
CXX=${FUZZ_CXX:-clang++}
JOBS=${FUZZ_JOBS:-4}

command -v "$CXX" >/dev/null 2>&1 || { echo "fuzz: $CXX not found (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

PNG_CFLAGS=$(pkg-config --cflags libpng16)
PNG_LIBS=$(pkg-config --libs libpng16)
JPEG_LIBS=$(pkg-config --libs libjpeg)
ZLIB_LIBS=$(pkg-config --libs zlib)
LUA_CFLAGS=$(pkg-config --cflags lua5.2)
LUA_LIBS=$(pkg-config --libs lua5.2)
CXXFLAGS="-std=c++17 -g -O1 -I$ROOT $PNG_CFLAGS $LUA_CFLAGS"
# Pictures up to 4 M pixels, so that hostile headers are cheap to try.
# Checksums are not enforced there (the conventional fuzzing-build switch).
LIMITS="-DBRISK_IMAGE_MAX_PIXELS=4194304 -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=all"

mkdir -p "$OUT/obj" "$OUT/artifacts"

if [ "${1:-}" = "--seeds" ]; then
    set -e
    "$CXX" $CXXFLAGS "$SRC/fuzz/make_seeds.cpp" -o "$OUT/make_seeds" $PNG_LIBS $JPEG_LIBS
    rm -rf "$SEEDS"
    "$OUT/make_seeds" "$SEEDS"
    "$CXX" $CXXFLAGS "$LUASRC/fuzz/make_seeds.cpp" "$LUASRC"/Persistence*.cpp -o "$OUT/make_lua_seeds" $LUA_LIBS
    rm -rf "$LUASEEDS"
    "$OUT/make_lua_seeds" "$LUASEEDS"
    echo "fuzz: seeds written to $SEEDS and $LUASEEDS"
    exit 0
fi

SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-xml tga png jpeg gif persistence demo savegame statefile companion}

FAILED=""
# fail TARGET REASON
fail() {
    FAILED="$FAILED $1"
    echo "fuzz: $1 FAILED: $2" >&2
}

# compile SOURCE OBJECT [flags]: one object of a reader, built once per run
# (the objects of an earlier run are removed below).
compile() {
    src=$1 obj=$2
    shift 2
    [ -f "$obj" ] && return 0
    "$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer-no-link "$@" -c "$src" -o "$obj" 2>>"$OUT/build.log"
}

# The objects of each kind of target; each echoes its list, or fails.
reader_objects() {
    objs=""
    for f in engine/graphics/XMLParser engine/graphics/ImageFiles engine/graphics/ImageFilesTga \
        engine/graphics/ImageFilesPng engine/graphics/ImageFilesJpeg engine/graphics/ImageFilesGif \
        platform/DataPath platform/AsciiText; do
        o="$OUT/obj/$(basename "$f").o"
        compile "$ROOT/$f.cpp" "$o" $LIMITS || return 1
        objs="$objs $o"
    done
    echo "$objs"
}
persistence_objects() {
    objs=""
    for f in PersistenceFormat PersistenceWrite PersistenceRead PersistenceLib; do
        compile "$LUASRC/$f.cpp" "$OUT/obj/$f.o" || return 1
        objs="$objs $OUT/obj/$f.o"
    done
    echo "$objs"
}
# The demo object, its file and stream, the bit buffer, and the platform
# pieces it writes and reads files with and checks them by (the checksum,
# zlib's, linked with ZLIB_LIBS).
demo_objects() {
    objs=""
    for f in engine/app/Demo engine/app/DemoFile engine/app/DemoStream engine/base/Buffer \
        platform/AtomicFileWriter platform/DataPath platform/AsciiText platform/Checksum; do
        o="$OUT/obj/$(basename "$f").o"
        compile "$ROOT/$f.cpp" "$o" || return 1
        objs="$objs $o"
    done
    echo "$objs"
}

GAME_BUILT=""
# The whole-game targets, configured and built together once.
game_targets() {
    [ -n "$GAME_BUILT" ] && return "$GAME_BUILT"
    GAME_BUILT=1
    cmake -S "$ROOT" -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="${FUZZ_CC:-clang}" \
        -DCMAKE_CXX_COMPILER="$CXX" -DBRISK_FUZZ=ON >"$OUT/cmake.log" 2>&1 || return 1
    cmake --build "$OUT/cmake" -j "$JOBS" --target fuzz_savegame fuzz_statefile fuzz_companion \
        >>"$OUT/cmake.log" 2>&1 || return 1
    GAME_BUILT=0
}

# build TARGET: the target's program in $OUT/fuzz_TARGET, its source folder in
# $dir and its seed folder in $seeds.
build() {
    t=$1
    case $t in
    xml | tga | png | jpeg | gif)
        dir=$SRC/fuzz seeds=$SEEDS/$t
        objs=$(reader_objects) || return 1
        "$CXX" $CXXFLAGS $LIMITS $SANITIZE -fsanitize=fuzzer "$dir/fuzz_$t.cpp" $objs -o "$OUT/fuzz_$t" \
            $PNG_LIBS $JPEG_LIBS 2>>"$OUT/build.log"
        ;;
    persistence)
        dir=$LUASRC/fuzz seeds=$LUASEEDS/$t
        objs=$(persistence_objects) || return 1
        "$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer "$dir/fuzz_$t.cpp" $objs -o "$OUT/fuzz_$t" $LUA_LIBS \
            2>>"$OUT/build.log"
        ;;
    demo)
        dir=$ROOT/engine/app/fuzz seeds=$OUT/seeds/demo
        objs=$(demo_objects) || return 1
        "$CXX" $CXXFLAGS $SANITIZE "$dir/make_demo_seeds.cpp" $objs -o "$OUT/make_demo_seeds" $ZLIB_LIBS \
            2>>"$OUT/build.log" || return 1
        rm -rf "$seeds" && mkdir -p "$seeds" && "$OUT/make_demo_seeds" "$seeds" || return 1
        "$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer "$dir/fuzz_$t.cpp" $objs -o "$OUT/fuzz_$t" $ZLIB_LIBS \
            2>>"$OUT/build.log"
        ;;
    savegame | statefile | companion)
        dir=$GAMEFUZZ seeds=$GAMEFUZZ/corpus/$t
        game_targets || return 1
        cp "$OUT/cmake/game/fuzz_$t" "$OUT/fuzz_$t"
        ;;
    *)
        echo "fuzz: unknown target $t" >&2
        return 1
        ;;
    esac
}

# run TARGET: fuzzes it from $seeds for SECONDS_EACH and prints its figures.
run() {
    t=$1
    mkdir -p "$OUT/corpus/$t"
    echo "fuzz: $t for ${SECONDS_EACH}s"
    DICT=""
    [ -f "$dir/$t.dict" ] && DICT="-dict=$dir/$t.dict"
    # A saved game of the shipped game runs to about 25 KB.
    MAXLEN=20000
    [ "$t" = savegame ] && MAXLEN=40000
    if ! "$OUT/fuzz_$t" "$OUT/corpus/$t" "$seeds" $DICT \
        -max_total_time="$SECONDS_EACH" -max_len=$MAXLEN -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$t-" \
        >"$OUT/$t.log" 2>&1; then
        grep -E 'ERROR|SUMMARY|Test unit written' "$OUT/$t.log" | head -5 >&2
        return 1
    fi
    grep -E '^#[0-9]+.*DONE' "$OUT/$t.log" | tail -1 | sed "s/^/fuzz: $t: /"
    grep -E '^stat::number_of_executed_units' "$OUT/$t.log" | sed "s/^/fuzz: $t: /"
    echo "fuzz: $t: corpus $(ls "$OUT/corpus/$t" | wc -l) inputs"
}

: >"$OUT/build.log"
rm -f "$OUT"/obj/*.o
for t in $TARGETS; do
    if ! build "$t"; then
        fail "$t" "it did not build, see $OUT/build.log and $OUT/cmake.log"
    elif ! run "$t"; then
        fail "$t" "see $OUT/$t.log and $OUT/artifacts/"
    fi
done
if [ -n "$FAILED" ]; then
    echo "fuzz: failed:$FAILED" >&2
    exit 1
fi
echo "fuzz: every target ran clean"
