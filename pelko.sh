#!/bin/sh
# Builds and runs the game ("./pelko.sh game"), all tests ("./pelko.sh test")
# or every fuzz target for a while ("./pelko.sh fuzz [SECONDS]", 60 by
# default), first installing whatever Debian packages are missing.
# PELKO_SANITIZE=1 builds the tests with AddressSanitizer and UBSan.
set -e
cd "$(dirname "$0")"

# The game program draws its window with SDL 1.2 (the compatibility layer
# over SDL 2), found through pkg-config.  Every build of the engine (the
# game, the tests and the fuzz targets) makes the PostScript writer's font
# widths from the metric files of fonts-urw-base35.
packages="g++ make cmake pkg-config libgtest-dev libsdl1.2-compat-dev fonts-urw-base35"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The fuzz targets need clang and its sanitizer and libFuzzer runtimes.
fuzz_packages="clang libclang-rt-dev"
# The tests check every PostScript document they write with Ghostscript.
test_packages="ghostscript"

install_missing() {
  missing=""
  for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $p"
    fi
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

case "$1" in
  game)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$jobs" --target pelko
    shift
    exec ./build/pelko "$@"
    ;;
  fuzz)
    packages="$packages $fuzz_packages"
    install_missing
    shift
    exec ./fuzz/run.sh "$@"
    ;;
  test)
    packages="$packages $test_packages"
    install_missing
    if [ -n "$PELKO_SANITIZE" ] && [ "$PELKO_SANITIZE" != 0 ]; then
      dir=build-sanitize
      cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=ON
    else
      dir=build
      cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$dir" -j "$jobs"
    cd "$dir"
    exec ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 game [options] | test | fuzz [seconds]" >&2
    exit 2
    ;;
esac
