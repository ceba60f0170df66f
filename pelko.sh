#!/bin/sh
# Builds and runs the game ("./pelko.sh game [OPTIONS]"), all tests
# ("./pelko.sh test") or every fuzz target for a while ("./pelko.sh fuzz
# [SECONDS]", 60 by default), first installing whatever Debian packages are
# missing.  PELKO_SANITIZE=1 builds with AddressSanitizer and UBSan, in a
# build directory of its own; PELKO_BUILD_DIR names another build
# directory for the game command.
set -e
# The game runs where it was started: its warnings log, its saves and its
# debug output land there, not in the source tree.
caller_dir=$(pwd)
cd "$(dirname "$0")"
checkout=$(pwd)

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
# The tests check every PostScript document they write with Ghostscript,
# and run the game in a window of a virtual X server, type into it through
# XTEST and take screenshots; xvfb-run needs xauth, which xvfb only
# recommends.
test_packages="ghostscript xvfb xauth xdotool imagemagick"

sanitized() {
  [ -n "$PELKO_SANITIZE" ] && [ "$PELKO_SANITIZE" != 0 ]
}

# Configures the build directory $dir: a new one with the build type of the
# sanitizer switch, one already configured as it was.
configure() {
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir"
  elif sanitized; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=ON
  else
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
}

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
    # A window needs a screen; none is started here.  The program answers
    # its help and version options before it opens one.
    answers_only=
    for arg in "$@"; do
      case "$arg" in
        --help | -help | --version | -vhelp) answers_only=1 ;;
      esac
    done
    if [ -z "$answers_only" ] && [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] \
       && [ -z "$SDL_VIDEODRIVER" ]; then
      echo "$0: no screen for the game's window (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
           "start it on a display, or under a virtual one: xvfb-run -a ./pelko.sh game" >&2
      exit 1
    fi
    install_missing
    if sanitized; then dir=${PELKO_BUILD_DIR:-build-sanitize}; else dir=${PELKO_BUILD_DIR:-build}; fi
    # CMake's lines are shown only when something was built, or when the
    # build failed.
    log=$(mktemp) || exit 1
    if ! { configure && cmake --build "$dir" -j "$jobs" --target pelko; } > "$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      exit 1
    fi
    if grep -q -e "Building " -e "Linking " "$log"; then
      cat "$log"
    fi
    rm -f "$log"
    case "$dir" in
      /*) program="$dir/pelko" ;;
      *) program="$checkout/$dir/pelko" ;;
    esac
    shift
    cd "$caller_dir"
    # The library, and the images beside it, come from the checkout unless
    # the caller names another.
    if [ -z "$ZODUVEVO" ]; then
      ZODUVEVO="$checkout/lib"
      export ZODUVEVO
    fi
    exec "$program" "$@"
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
    if sanitized; then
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
