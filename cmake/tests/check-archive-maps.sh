#!/usr/bin/env bash
# Checks that every archive has one map of its classes in each program. The
# serialization library finds the class of an object written or read through
# a pointer in a map per archive type, which lives where the library's map
# implementation (boost/archive/impl/archive_serializer_map.ipp) is compiled
# for that archive: the writer's in the library itself, ours each in its
# one archive file. A unit that includes the implementation makes a map for
# every archive it uses that no `extern template` declaration stops; a
# program whose own copy of the writer's map sits beside the library's
# registers classes in one and looks them up in the other ("unregistered
# class"), or not, as inlining decides.
#  - sources: only .cpp files include the implementation, each explicitly
#    instantiates one archive's map, and no archive's map is instantiated in
#    two files;
#  - programs: none defines a map of an archive of the library.
# Usage: check-archive-maps.sh <source folder> <programs and shared libraries...>
# (those not built are passed over).
set -euo pipefail

src=${1:?usage: check-archive-maps.sh <source folder> <programs...>}
shift
failures=0

declare -A mapFile
while IFS= read -r file; do
    case "$file" in
    *.cpp) ;;
    *)
        echo "$file includes the serializer map implementation: only an archive's own .cpp file may"
        failures=$((failures + 1))
        continue
        ;;
    esac
    archives=$(tr '\n' ' ' <"$src/$file" |
        grep -oE 'template[[:space:]]+class[[:space:]]+(boost::archive::)?detail::archive_serializer_map<[^>]+>' |
        sed -E 's/.*archive_serializer_map<[[:space:]]*([^>]*[^>[:space:]])[[:space:]]*>/\1/' || true)
    count=$(grep -c . <<<"$archives" || true)
    if [ "$count" -ne 1 ]; then
        echo "$file includes the serializer map implementation but instantiates $count archive maps (one is its purpose)"
        failures=$((failures + 1))
        continue
    fi
    if [ -n "${mapFile[$archives]:-}" ]; then
        echo "the map of $archives is instantiated in ${mapFile[$archives]} and in $file"
        failures=$((failures + 1))
    fi
    mapFile[$archives]=$file
done < <(cd "$src" && grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<boost/archive/impl/archive_serializer_map\.ipp>' \
    --include='*.cpp' --include='*.cc' --include='*.h' --include='*.hpp' --include='*.inl' \
    platform engine framework game bench tools cmake | LC_ALL=C sort)
if [ "${#mapFile[@]}" -eq 0 ]; then
    echo "no file instantiates an archive map: the check of the sources looks in the wrong place"
    failures=$((failures + 1))
fi

checked=0
for program in "$@"; do
    [ -f "$program" ] || continue
    checked=$((checked + 1))
    # The symbols the file defines (readelf: nm takes ten times as long to start).
    own=$(readelf -sW "$program" 2>/dev/null | awk '$7 != "UND" && /12extra_detail3map/ { print $8 }' | c++filt |
        grep -oE 'extra_detail::map<boost::archive::[^>]*>' | sort -u || true)
    if [ -n "$own" ]; then
        echo "$program has its own map of the serialization library's archive: $own"
        failures=$((failures + 1))
    fi
done
if [ "$checked" -eq 0 ]; then
    echo "none of the programs is built"
    failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
    echo "check-archive-maps: $failures fault(s)" >&2
    exit 1
fi
echo "check-archive-maps: ${#mapFile[@]} archive maps, one file each; $checked programs without a map of the library's archives"
