#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need.
# Does nothing (and nothing slow) when every package is already there.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build make pkg-config
  # window, input and audio output; the benchmarks compare against it too; Xlib
  # for the error handler that turns a window destroyed from outside into a close
  libsdl2-dev libx11-dev
  # graphics: system fonts; the content generator bakes the image fonts from DejaVu
  # (the condensed cut comes with the extra faces)
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  # graphics: picture files
  libpng-dev libjpeg-dev zlib1g-dev
  # benchmarks compare our blitters with pixman
  libpixman-1-dev
  # sound effects and music (Tremor for Ogg; libvorbis only to encode test fixtures)
  libvorbisidec-dev libogg-dev libopenmpt-dev libvorbis-dev binutils
  # scripting and data
  liblua5.2-dev libluabind-dev libboost-dev libboost-serialization-dev libtinyxml-dev libloki-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # locale sources: a test compiles a decimal-comma locale when none is installed
  locales
)

# `install-deps.sh fuzz` adds what fuzzing the file readers needs (make fuzz).
if [[ "${1:-}" == "fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then sudo="sudo"; else
    echo "error: these packages are missing and we are not root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
