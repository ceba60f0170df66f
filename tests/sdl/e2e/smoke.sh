#!/bin/bash
# The game played as a person would: the README's game command, with a
# seed, in a directory of its own under a virtual X server.  Its window is
# found through the game's pid, keys reach it through XTEST once it has
# the focus, the display side's notices show on standard output, and
# SIGTERM ends it with status 1 and an error save, which a second run
# loads.  Screenshots of the window are kept, never compared pixel by
# pixel: each must be a PNG of the window's size that shows the Bottom
# panel's background at a point clear of its text and buttons.  Without a
# screen the game command refuses at once.
#
# smoke.sh SOURCE_DIR BUILD_DIR; PELKO_BUILD_DIR and PELKO_SANITIZE say
# which build the game command is to find up to date.
set -u

source_dir=$1
build_dir=$2
artifacts=$build_dir/artifacts/e2e

# The Bottom panel's background, and a point of the panel (from the
# window's bottom-left corner) below its text and left of its buttons.
panel_rgb="0,40,100"
panel_x=10
panel_from_bottom=10

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Without a screen the game command refuses before it builds anything.
if [ -z "${PELKO_SMOKE_ON_SCREEN:-}" ]; then
  unbuilt=$(mktemp -d) || fail "no temporary directory"
  refusal=$(cd "$unbuilt" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
              PELKO_BUILD_DIR="$unbuilt/build" "$source_dir/pelko.sh" game 2>&1)
  status=$?
  built=$(ls -A "$unbuilt")
  rm -rf "$unbuilt"
  [ "$status" -eq 1 ] || fail "without a screen the game command gave status $status, not 1"
  case "$refusal" in
    *DISPLAY*WAYLAND_DISPLAY*"xvfb-run -a ./pelko.sh game"*) ;;
    *) fail "without a screen the game command said: $refusal" ;;
  esac
  [ -z "$built" ] || fail "without a screen the game command still made: $built"
  echo "no screen: $refusal"
fi

# The rest runs on a virtual screen of its own (a free display number, as
# CTest runs tests side by side), 24 bits deep.
if [ -z "${PELKO_SMOKE_ON_SCREEN:-}" ]; then
  for tool in xvfb-run xauth xdotool import identify; do
    command -v "$tool" > /dev/null || fail "$tool not found (./pelko.sh test installs it)"
  done
  exec env PELKO_SMOKE_ON_SCREEN=1 xvfb-run -a -s "-screen 0 1024x768x24" \
    bash "$0" "$@"
fi

unset SDL_VIDEODRIVER WAYLAND_DISPLAY PELKOFULLSCREEN
# Leaks at the game's exit come from the X and D-Bus libraries, whose
# frames cannot be named; the sanitizers' other checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

game_pid=
window=
home=$(mktemp -d) || fail "no temporary directory"
# A game left running by a failure is ended with its directory.
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2> /dev/null; then
    kill -KILL "$game_pid"
  fi
  rm -rf "$home"
}
trap cleanup EXIT
cd "$home" || fail "cannot enter $home"
export PELKO_HOME=$home
mkdir -p "$artifacts" || fail "cannot make $artifacts"
rm -f "$artifacts"/*.png

# Starts the game command with its options; its output goes to NAME.out
# and NAME.err.
start_game() {
  local name=$1
  shift
  "$source_dir/pelko.sh" game "$@" > "$name.out" 2> "$name.err" &
  game_pid=$!
}

# Waits up to the seconds given for a visible window of the game's pid.
find_window() {
  local limit=$1 i
  for ((i = 0; i < limit * 4; ++i)); do
    kill -0 "$game_pid" 2> /dev/null || return 1
    window=$(xdotool search --onlyvisible --pid "$game_pid" 2> /dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.25
  done
  return 1
}

# Waits up to the seconds given for a line matching the pattern in a file.
wait_for_line() {
  local file=$1 pattern=$2 limit=$3 i
  for ((i = 0; i < limit * 4; ++i)); do
    grep -q -- "$pattern" "$file" 2> /dev/null && return 0
    sleep 0.25
  done
  return 1
}

# Takes a screenshot of the window as NAME.png and checks it.
screenshot() {
  local name=$1 shot=$artifacts/$1.png geometry width height size y colour
  timeout 30 import -window "$window" "png:$shot" 2> "$name.import" \
    || fail "no screenshot of window $window: $(cat "$name.import")"
  echo "screenshot: $shot"
  geometry=$(xdotool getwindowgeometry --shell "$window") || fail "no geometry of $window"
  width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
  height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  size=$(identify -format '%m %w %h' "$shot") || fail "$shot is no picture"
  [ "$size" = "PNG $width $height" ] || fail "$shot is \"$size\", not a PNG of $width x $height"
  y=$((height - panel_from_bottom))
  colour=$(identify -format "%[pixel:p{$panel_x,$y}]" "$shot")
  case "$colour" in
    "srgb($panel_rgb)" | "rgb($panel_rgb)") ;;
    *) fail "$shot shows $colour at ($panel_x, $y), not the Bottom panel's ($panel_rgb)" ;;
  esac
}

# Sends SIGTERM and checks the fatal-signal ending.
terminate_game() {
  local name=$1 status
  kill -TERM "$game_pid"
  wait "$game_pid"
  status=$?
  [ "$status" -eq 1 ] || fail "$name: SIGTERM gave status $status, not 1"
  grep -q "^Fatal error encountered. Signal 15$" "$name.out" \
    || fail "$name: no fatal-signal line on standard output"
  [ -s "$home/ErrorSave.plk" ] || fail "$name: no error save in $home"
}

show_output() {
  local name=$1
  echo "---- $name: standard output"
  head -n 40 "$name.out"
  echo "---- $name: standard error"
  head -n 40 "$name.err"
}

# First run: a new game with a seed.
start_game first -R 7
find_window 90 || { show_output first; fail "first: no window of pid $game_pid"; }
echo "first: window $window of pid $game_pid"
wait_for_line first.out "^To 1: " 30 || { show_output first; fail "first: no notice"; }
timeout 20 xdotool windowfocus --sync "$window" || fail "first: cannot focus window $window"
for i in 1 2 3; do
  timeout 20 xdotool key Return || fail "first: cannot send Return"
  sleep 0.3
done
kill -0 "$game_pid" 2> /dev/null || { show_output first; fail "first: the game ended on Return"; }
screenshot first
terminate_game first
show_output first

# Second run: the error save, loaded.
mv ErrorSave.plk first-error.plk
start_game second -f first-error.plk
find_window 90 || { show_output second; fail "second: no window of pid $game_pid"; }
echo "second: window $window of pid $game_pid"
wait_for_line second.out "^To 1: " 30 || { show_output second; fail "second: no notice"; }
screenshot second
terminate_game second
show_output second
echo "smoke run passed"
