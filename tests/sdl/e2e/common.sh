# What the tests that play the game in a virtual X server share: the
# README's game command started in a directory of its own, its window found
# through the game's pid, lines awaited on its output, and screenshots of
# the window, each checked to be a PNG of the window's size that shows the
# Bottom panel's background at a point clear of its text and buttons.
#
# The sourcing script sets source_dir (the checkout) and artifacts (where
# its screenshots go) first.

# The Bottom panel's background, and a point of the panel (from the
# window's bottom-left corner) below its text and left of its buttons.
panel_rgb="0,40,100"
panel_x=10
panel_from_bottom=10

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the calling script again, with its arguments, on a virtual screen of
# its own (a free display number, as CTest runs tests side by side), 24
# bits deep; returns at once when it already runs there.
run_on_virtual_screen() {
  [ -n "${PELKO_E2E_ON_SCREEN:-}" ] && return 0
  for tool in xvfb-run xauth xdotool import identify; do
    command -v "$tool" > /dev/null || fail "$tool not found (./pelko.sh test installs it)"
  done
  exec env PELKO_E2E_ON_SCREEN=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
}

# The game's environment: no video driver or full screen asked for, leak
# detection off for the game (leaks at its exit come from the X and D-Bus
# libraries, whose frames cannot be named; the sanitizers' other checks
# stay on), and a temporary directory that is the game's working and home
# directory, removed at exit with any game a failure left running.
game_pid=
window=
enter_game_home() {
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY PELKOFULLSCREEN
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  home=$(mktemp -d) || fail "no temporary directory"
  trap cleanup EXIT
  cd "$home" || fail "cannot enter $home"
  export PELKO_HOME=$home
  mkdir -p "$artifacts" || fail "cannot make $artifacts"
}
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2> /dev/null; then
    kill -KILL "$game_pid"
  fi
  rm -rf "$home"
}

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

# Takes a screenshot of the window as NAME.png and checks it.  A window
# that shows but has not yet been drawn (a slow machine's first frames) is
# taken again, for up to 15 seconds, before the check fails.
screenshot() {
  local name=$1 shot=$artifacts/$1.png geometry width height size y colour tries=0
  while :; do
    timeout 30 import -window "$window" "png:$shot" 2> "$name.import" \
      || fail "no screenshot of window $window: $(cat "$name.import")"
    geometry=$(xdotool getwindowgeometry --shell "$window") || fail "no geometry of $window"
    width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
    height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    size=$(identify -format '%m %w %h' "$shot") || fail "$shot is no picture"
    [ "$size" = "PNG $width $height" ] || fail "$shot is \"$size\", not a PNG of $width x $height"
    y=$((height - panel_from_bottom))
    colour=$(identify -format "%[pixel:p{$panel_x,$y}]" "$shot")
    case "$colour" in
      "srgb($panel_rgb)" | "rgb($panel_rgb)") break ;;
    esac
    tries=$((tries + 1))
    [ "$tries" -lt 30 ] \
      || fail "$shot shows $colour at ($panel_x, $y), not the Bottom panel's ($panel_rgb)"
    sleep 0.5
  done
  echo "screenshot: $shot"
}

show_output() {
  local name=$1
  echo "---- $name: standard output"
  head -n 40 "$name.out"
  echo "---- $name: standard error"
  head -n 40 "$name.err"
}
