#!/bin/bash
# The game played through, as a new user would: the README's game command
# starts the standard game with a seed and its default players (the user's
# side with the display, the other played by a machine player) in a
# directory of its own under a virtual X server.  Keys and clicks reach the
# window through XTEST once it has the focus; every stage is checked
# through what the user sees: the notices and prompts on standard output,
# the exit status and the saved files.
#
# - Ctrl keys arrive as control characters: Ctrl-X, bound to nothing, is
#   refused with the character shown as '?', where 'x' shows 'x'.
# - A left click at the middle of the main map makes the unit the map
#   starts on current; a right click three cells away orders it there, the
#   pixel worked out from the cell width and row step of the map's power.
#   After a refusal the next direction, then the next unit of the stack.
# - Return ends turns until a save names a later turn; the save, read back
#   by the round-trip driver, holds the order and the machine player.
# - "Q" asks, "y" ends the game with status 0; a second run loads the save,
#   reaches the same turn and quits the same way.
#
# - '{' and '}' zoom the main map out and in; at powers 2, 3, 5 and 6 it
#   shows the terrain colours of our image library.
# - '@' turns the main map isometric, still with its terrain, and back.
# - The unit panel's text area is plain background until a unit is
#   current, and shows text once one is.
#
# Screenshots after each stage go to artifacts/e2e/play/.
#
# play.sh SOURCE_DIR BUILD_DIR ROUNDTRIP_DRIVER; PELKO_BUILD_DIR and
# PELKO_SANITIZE say which build the game command is to find up to date.
set -u

source_dir=$1
build_dir=$2
roundtrip_driver=$3
artifacts=$build_dir/artifacts/e2e/play

. "$source_dir/tests/sdl/e2e/common.sh"

run_on_virtual_screen "$@"
enter_game_home
rm -f "$artifacts"/*.png

# The panels below the main map (the Bottom panel and the Mouseover line)
# and the cell width and row step of power 5, the power a map starts at.
panels_height=150
cell_width=44
row_step=37

# The number of lines of a run's output so far, and the lines after such a
# mark.
mark() { wc -l < "$1.out"; }
since() { tail -n +"$(($2 + 1))" "$1.out"; }

# Waits up to the seconds given for a line matching the extended pattern
# after the mark; the line found is in $found.
found=
wait_since() {
  local name=$1 from=$2 pattern=$3 limit=$4 i
  for ((i = 0; i < limit * 4; ++i)); do
    found=$(since "$name" "$from" | grep -E -m 1 -- "$pattern")
    [ -n "$found" ] && return 0
    kill -0 "$game_pid" 2> /dev/null || return 1
    sleep 0.25
  done
  return 1
}

send_key() {
  timeout 20 xdotool key "$1" || fail "cannot send $1"
}

# A click with the button at a pixel of the window.
click_at() {
  timeout 20 xdotool mousemove --window "$window" "$2" "$3" click "$1" \
    || fail "cannot click at $2,$3"
}

# Saves with 'S' and sets $saved to the file the notice names.
saved=
save_game() {
  local name=$1 from
  from=$(mark "$name")
  send_key S
  wait_since "$name" "$from" '^To 1: Game was saved to ".*"\.$' 20 \
    || { show_output "$name"; fail "$name: no save notice"; }
  saved=$(echo "$found" | sed 's/^To 1: Game was saved to "\(.*\)"\.$/\1/')
  [ -s "$saved" ] || fail "$name: $saved was not written"
}

# The turn in a saved game's file name.
turn_of() { echo "$1" | sed -n 's/.*-\([0-9][0-9]*\)\.plk$/\1/p'; }

# 'Q' asks whether to quit, as the game was just saved; 'y' ends it with
# status 0.
quit_game() {
  local name=$1 from status
  from=$(mark "$name")
  send_key Q
  wait_since "$name" "$from" '^ask_bool_mode Do you really want to quit\? 0$' 20 \
    || { show_output "$name"; fail "$name: no quit question"; }
  screenshot "$name-quit"
  send_key y
  wait "$game_pid"
  status=$?
  game_pid=
  [ "$status" -eq 0 ] || { show_output "$name"; fail "$name: quitting gave status $status"; }
}

# No sanitizer report and no error line.
check_errors() {
  local name=$1
  if grep -E -q 'ERROR: (Address|Leak)Sanitizer|runtime error:|^Error:' "$name.err"; then
    show_output "$name"
    fail "$name: errors on standard error"
  fi
}

# ---- Start: the standard game with a seed.
start_game first -R 7
find_window 90 || { show_output first; fail "first: no window of pid $game_pid"; }
echo "first: window $window of pid $game_pid"
wait_for_line first.out "^To 1: " 60 || { show_output first; fail "first: no notice"; }
# The window may be made again while the game starts: the one to type
# into is the one shown once the game speaks.
find_window 30 || { show_output first; fail "first: no window of pid $game_pid"; }
timeout 20 xdotool windowfocus --sync "$window" || fail "first: cannot focus window $window"
sleep 0.5
screenshot start

# ---- Zoom: '{' and '}' step the main map's power.  At every power the
# main map shows the library's terrain: at least as many of its pixels as
# ten cells of that power cover have the plain colour of a terrain family
# (its 1x1 colour, which is also the ground of its pictures), so a black or
# unpainted map fails.
terrain_colours=$(sed -n 's/^  ((1 1) \([0-9]*\) \([0-9]*\) \([0-9]*\))$/\1,\2,\3/p' \
                    "$source_dir/lib/std-terrain.imf")
[ -n "$terrain_colours" ] || fail "no terrain colours in std-terrain.imf"
check_terrain_shown() {
  local name=$1 cell_pixels=$2 shot=$artifacts/$1.png geometry width height pixels
  geometry=$(xdotool getwindowgeometry --shell "$window") || fail "no geometry of $window"
  width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
  height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  pixels=$(convert "$shot" -crop "${width}x$((height - panels_height))+0+0" +repage \
             -format %c histogram:info:- |
           awk -v colours="$terrain_colours" '
             BEGIN { n = split(colours, list, "\n"); for (i = 1; i <= n; ++i) want[list[i]] = 1 }
             match($0, /rgb\([0-9]+,[0-9]+,[0-9]+\)/) {
               count = $1; sub(":", "", count)
               rgb = substr($0, RSTART + 4, RLENGTH - 5)
               if (rgb in want) sum += count }
             END { print sum + 0 }')
  echo "$name: $pixels pixels of terrain colours"
  [ "$pixels" -ge $((10 * cell_pixels)) ] \
    || fail "$shot shows $pixels pixels of terrain colours on the main map"
}
zoom() {
  local key=$1 times=$2 i
  for ((i = 0; i < times; ++i)); do
    send_key "$key"
    sleep 0.3
  done
  sleep 0.5
}
# The cells of powers 2, 3, 5 and 6 are 4 x 4, 12 x 13, 44 x 48 and 88 x 96
# pixels.
check_terrain_shown start $((44 * 48))
zoom braceleft 2
screenshot zoom-3
check_terrain_shown zoom-3 $((12 * 13))
zoom braceleft 1
screenshot zoom-2
check_terrain_shown zoom-2 $((4 * 4))
zoom braceright 4
screenshot zoom-6
check_terrain_shown zoom-6 $((88 * 96))
zoom braceleft 1

# ---- Ctrl keys arrive as control characters.
from=$(mark first)
send_key ctrl+x
wait_since first "$from" "^To 1: Unrecognized command key '\\?'\$" 10 \
  || { show_output first; fail "Ctrl-X was not refused as a control character"; }
from=$(mark first)
send_key x
wait_since first "$from" "^To 1: Unrecognized command key 'x'\$" 10 \
  || { show_output first; fail "'x' was not refused"; }
from=$(mark first)
send_key ctrl+p
wait_since first "$from" '^To 1: No current unit to command!$' 10 \
  || { show_output first; fail "Ctrl-P without a current unit"; }
screenshot keys

# The number of colours in the unit panel's text area (the Bottom panel's
# left part, inside its outline and left of its buttons) of a screenshot.
panel_text_colours() {
  local shot=$artifacts/$1.png h
  h=$(identify -format '%h' "$shot") || fail "$shot is no picture"
  convert "$shot" -crop "280x78+5+$((h - 125))" +repage -format %k info:
}
[ "$(panel_text_colours keys)" -eq 1 ] \
  || fail "without a current unit the unit panel shows $(panel_text_colours keys) colours"

# ---- The isometric view: '@' turns it on, with terrain, and off again.
send_key at
sleep 1
screenshot isometric
check_terrain_shown isometric $((48 * 33))
send_key at
sleep 1
screenshot flat-again
check_terrain_shown flat-again $((44 * 48))

# ---- Orders: the unit at the middle of the map becomes current.
geometry=$(xdotool getwindowgeometry --shell "$window") || fail "no geometry of $window"
width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
cx=$((width / 2))
cy=$(((height - panels_height) / 2))
click_at 1 "$cx" "$cy"
sleep 0.5
from=$(mark first)
send_key ctrl+p
sleep 1.5
if since first "$from" | grep -q '^To 1: No current unit to command!$'; then
  show_output first
  fail "a click at the middle of the map made no unit current"
fi
# The unit panel now describes it: its text area is no longer plain.
screenshot selected
[ "$(panel_text_colours selected)" -gt 1 ] \
  || fail "with a current unit the unit panel's text area is plain background"
# Three cells east, west, northeast, northwest, southeast and southwest.
offsets=("$((3 * cell_width)) 0" "$((-3 * cell_width)) 0"
         "$((3 * cell_width / 2)) $((-3 * row_step))" "$((-3 * cell_width / 2)) $((-3 * row_step))"
         "$((3 * cell_width / 2)) $((3 * row_step))" "$((-3 * cell_width / 2)) $((3 * row_step))")
target=
for ((unit_try = 0; unit_try < 4; ++unit_try)); do
  for offset in "${offsets[@]}"; do
    read -r dx dy <<< "$offset"
    from=$(mark first)
    click_at 3 $((cx + dx)) $((cy + dy))
    if wait_since first "$from" '(will move to \([0-9]+,[0-9]+\)\.$|^Beep!$)' 10 \
       && [[ "$found" =~ will\ move\ to\ \(([0-9]+),([0-9]+)\)\.$ ]]; then
      target="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
      echo "ordered: $found"
      break
    fi
    echo "refused at $dx,$dy: $(since first "$from" | tr '\n' ' ')"
  done
  [ -n "$target" ] && break
  # The next unit of the stack.
  send_key i
done
[ -n "$target" ] || { show_output first; fail "no unit could be ordered to move"; }
read -r tx ty <<< "$target"
screenshot orders

# ---- Turns and saving: Return until a save names a later turn.
save_game first
start_turn=$(turn_of "$saved")
[ -n "$start_turn" ] || fail "the save $saved names no turn"
for ((turns = 0; turns < 6; ++turns)); do
  send_key Return
  sleep 1
  save_game first
  [ "$(turn_of "$saved")" -gt "$start_turn" ] && break
done
turn=$(turn_of "$saved")
[ "$turn" -gt "$start_turn" ] || fail "no save after turn $start_turn: $saved"
echo "saved: $saved (turn $turn)"
screenshot saved

# Read back in a process of its own.
mkdir -p readback
"$roundtrip_driver" "$saved" readback > readback.log 2>&1 \
  || fail "the round-trip driver could not read $saved: $(cat readback.log)"
dump=readback/$(basename "$saved").dump
awk -v tx="$tx" -v ty="$ty" '
  /^unit [0-9]+ type / { side = ""; at = "" }
  /^  at / { at = $2 }
  /^  side / { side = $2 }
  /^    task 9 / && side == 1 && $7 == tx && $8 == ty { ordered = 1 }
  /^  origside / && side == 1 && at == tx "," ty { ordered = 1 }
  END { exit ordered ? 0 : 1 }' "$dump" \
  || fail "no unit of side 1 at ($tx,$ty) or moving there in $saved"
awk '
  /^player / { display = ""; ai = "" }
  /^  display-name / { display = $2 }
  /^  ai-type-name / { ai = $2 }
  /^  side / { if (display == "\"WinSDL\"" && $2 == 1) shown = 1
               if (ai == "\"mplayer\"" && $2 == 2) machine = 1 }
  END { exit shown && machine ? 0 : 1 }' "$dump" \
  || fail "$saved does not have the display on side 1 and the machine player on side 2"

# ---- Quitting.
quit_game first
check_errors first
echo "first run passed"

# ---- Reload: the save, loaded, reaches its turn again.
first_save=$saved
start_game second -f "$first_save"
find_window 90 || { show_output second; fail "second: no window of pid $game_pid"; }
echo "second: window $window of pid $game_pid"
wait_for_line second.out "^To 1: " 60 || { show_output second; fail "second: no notice"; }
timeout 20 xdotool windowfocus --sync "$window" || fail "second: cannot focus window $window"
sleep 0.5
screenshot reload
save_game second
[ "$saved" = "$first_save" ] || fail "the loaded game saved as $saved, not $first_save"
quit_game second
check_errors second
echo "play run passed"
