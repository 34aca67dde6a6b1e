#!/bin/sh
# Builds the fuzz targets of the picture and XML readers, the Lua
# persistence reader, the demo reader and the saved-game reader (libFuzzer, clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) into build/fuzz/ and runs each of them for a
# while on its seed corpus (engine/graphics/fuzz/corpus/,
# framework/lua/fuzz/corpus/; the demo seeds are made by
# engine/app/fuzz/make_demo_seeds.cpp at each run). The saved-game reader
# needs the whole game: it is built by CMake with clang (BRISK_FUZZ) in
# build/fuzz/cmake/ and starts from its dictionary of export names and a
# saved game of the shipped demo (game/app/fuzz/corpus/savegame/: the game the
# demo's Menu saves; copy "saves/<n>" of a newer game there to refresh it).
#
# usage: tools/fuzz.sh [seconds per target, default 60] [target ...]
#   targets: xml tga png jpeg gif persistence demo savegame (default: all)
#   tools/fuzz.sh --seeds   rewrites the checked-in seed corpora
#
# Inputs the fuzzers find interesting are kept in build/fuzz/corpus/<target>;
# a crashing input is written to build/fuzz/artifacts/ and makes the script
# fail. The output of each run is in build/fuzz/<target>.log.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC=$ROOT/engine/graphics
LUASRC=$ROOT/framework/lua
OUT=$ROOT/build/fuzz
SEEDS=$SRC/fuzz/corpus
LUASEEDS=$LUASRC/fuzz/corpus
CXX=${FUZZ_CXX:-clang++}
JOBS=${FUZZ_JOBS:-4}

command -v "$CXX" >/dev/null 2>&1 || { echo "fuzz: $CXX not found (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

PNG_CFLAGS=$(pkg-config --cflags libpng16)
PNG_LIBS=$(pkg-config --libs libpng16)
JPEG_LIBS=$(pkg-config --libs libjpeg)
LUA_CFLAGS=$(pkg-config --cflags lua5.2)
LUA_LIBS=$(pkg-config --libs lua5.2)
CXXFLAGS="-std=c++17 -g -O1 -I$ROOT $PNG_CFLAGS $LUA_CFLAGS"
# Pictures up to 4 M pixels, so that hostile headers are cheap to try.
# Checksums are not enforced there (the conventional fuzzing-build switch).
LIMITS="-DBRISK_IMAGE_MAX_PIXELS=4194304 -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=all"

mkdir -p "$OUT/obj" "$OUT/artifacts"

if [ "${1:-}" = "--seeds" ]; then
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
TARGETS=${*:-xml tga png jpeg gif persistence demo savegame}

# The readers and the one file-path funnel they use, built once.
OBJS=""
for f in XMLParser ImageFiles ImageFilesTga ImageFilesPng ImageFilesJpeg ImageFilesGif; do
    "$CXX" $CXXFLAGS $LIMITS $SANITIZE -fsanitize=fuzzer-no-link -c "$SRC/$f.cpp" -o "$OUT/obj/$f.o"
    OBJS="$OBJS $OUT/obj/$f.o"
done
"$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer-no-link -c "$ROOT/platform/DataPath.cpp" -o "$OUT/obj/DataPath.o"
OBJS="$OBJS $OUT/obj/DataPath.o"
# The persistence writer and reader.
LUAOBJS=""
for f in PersistenceFormat PersistenceWrite PersistenceRead PersistenceLib; do
    "$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer-no-link -c "$LUASRC/$f.cpp" -o "$OUT/obj/$f.o"
    LUAOBJS="$LUAOBJS $OUT/obj/$f.o"
done

# The demo reader: the demo object, its file and stream, the bit buffer, and
# the platform pieces it writes and reads files with.
DEMO_OBJS="$OUT/obj/DataPath.o"
for f in engine/app/Demo engine/app/DemoFile engine/app/DemoStream engine/base/Buffer platform/AtomicFileWriter; do
    o="$OUT/obj/$(basename "$f").o"
    "$CXX" $CXXFLAGS $SANITIZE -fsanitize=fuzzer-no-link -c "$ROOT/$f.cpp" -o "$o"
    DEMO_OBJS="$DEMO_OBJS $o"
done
"$CXX" $CXXFLAGS $SANITIZE "$ROOT/engine/app/fuzz/make_demo_seeds.cpp" $DEMO_OBJS -o "$OUT/make_demo_seeds"
rm -rf "$OUT/seeds/demo"
mkdir -p "$OUT/seeds/demo"
"$OUT/make_demo_seeds" "$OUT/seeds/demo"

case " $TARGETS " in
*" savegame "*)
    CC=${FUZZ_CC:-clang} cmake -S "$ROOT" -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER="${FUZZ_CC:-clang}" -DCMAKE_CXX_COMPILER="$CXX" -DBRISK_FUZZ=ON >"$OUT/cmake.log" 2>&1 ||
        { echo "fuzz: configuring the saved-game build failed, see $OUT/cmake.log" >&2; exit 1; }
    cmake --build "$OUT/cmake" -j "$JOBS" --target fuzz_savegame >>"$OUT/cmake.log" 2>&1 ||
        { echo "fuzz: building the saved-game target failed, see $OUT/cmake.log" >&2; exit 1; }
    ;;
esac

status=0
for t in $TARGETS; do
    if [ "$t" = savegame ]; then
        dir=$ROOT/game/app/fuzz seeds=$ROOT/game/app/fuzz/corpus
        cp "$OUT/cmake/game/fuzz_savegame" "$OUT/fuzz_savegame"
    elif [ "$t" = persistence ]; then
        dir=$LUASRC/fuzz seeds=$LUASEEDS objs=$LUAOBJS libs=$LUA_LIBS
    elif [ "$t" = demo ]; then
        dir=$ROOT/engine/app/fuzz seeds=$OUT/seeds objs=$DEMO_OBJS libs=
    else
        dir=$SRC/fuzz seeds=$SEEDS objs=$OBJS libs="$PNG_LIBS $JPEG_LIBS"
    fi
    [ "$t" = savegame ] ||
        "$CXX" $CXXFLAGS $LIMITS $SANITIZE -fsanitize=fuzzer "$dir/fuzz_$t.cpp" $objs -o "$OUT/fuzz_$t" $libs
    mkdir -p "$OUT/corpus/$t"
    echo "fuzz: $t for ${SECONDS_EACH}s"
    DICT=""
    [ -f "$dir/$t.dict" ] && DICT="-dict=$dir/$t.dict"
    # A saved game of the shipped game runs to about 25 KB.
    MAXLEN=20000
    [ "$t" = savegame ] && MAXLEN=40000
    if "$OUT/fuzz_$t" "$OUT/corpus/$t" "$seeds/$t" $DICT \
        -max_total_time="$SECONDS_EACH" -max_len=$MAXLEN -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$t-" \
        >"$OUT/$t.log" 2>&1; then
        grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$OUT/$t.log" | tail -2 | sed "s/^/fuzz: $t: /"
    else
        status=1
        echo "fuzz: $t FAILED, see $OUT/$t.log and $OUT/artifacts/" >&2
        grep -E 'ERROR|SUMMARY|Test unit written' "$OUT/$t.log" | head -5 >&2 || true
    fi
done
exit $status
