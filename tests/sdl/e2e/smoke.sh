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

. "$source_dir/tests/sdl/e2e/common.sh"

# Without a screen the game command refuses before it builds anything.
if [ -z "${PELKO_E2E_ON_SCREEN:-}" ]; then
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

  # Help and the version need no screen; with the game built already, the
  # command prints the program's answer and no build lines.
  asked=$(mktemp -d) || fail "no temporary directory"
  version=$(cd "$asked" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
              "$source_dir/pelko.sh" game --version 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "--version without a screen gave status $status: $version"
  case "$version" in
    "Pelko ("*") version "*) ;;
    *) fail "--version without a screen said: $version" ;;
  esac
  [ "$(printf '%s\n' "$version" | wc -l)" -eq 1 ] || fail "--version printed more: $version"
  usage=$(cd "$asked" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
            "$source_dir/pelko.sh" game --help 2>&1)
  status=$?
  rm -rf "$asked"
  [ "$status" -eq 0 ] || fail "--help without a screen gave status $status: $usage"
  case "$usage" in
    Usage:*"--version"*) ;;
    *) fail "--help without a screen said: $usage" ;;
  esac
  echo "no screen: $version"
fi

run_on_virtual_screen "$@"
enter_game_home
rm -f "$artifacts"/*.png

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
