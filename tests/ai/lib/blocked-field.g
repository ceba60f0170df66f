; A small world for blocked movement: a wrapping strip of plain with a
; ridge of peaks and a sea, walkers of three sides (the first trusting
; the third), and the types that might carry a walker: a raft as slow as
; a walker, a fast skiff that cannot land, a fast glider that goes
; anywhere, and a post that never moves.  Golems go unhelped.
(game-module "blocked-field"
  (title "Blocked movement"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 2))
(unit-type golem (char "g") (hp-max 4) (acp-per-turn 2))
(unit-type raft (char "r") (hp-max 2) (acp-per-turn 2))
(unit-type skiff (char "k") (hp-max 2) (acp-per-turn 2) (speed 300))
(unit-type glider (char "l") (hp-max 2) (acp-per-turn 2) (speed 300))
(unit-type post (char "p") (hp-max 4) (acp-per-turn 1) (speed 0))

(terrain-type plain (char "+") (capacity 16))
(terrain-type peak (char "^") (capacity 16))
(terrain-type sea (char ".") (capacity 16) (liquid true))

(table vanishes-on
  ((walker golem) sea true))
(table mp-to-enter-terrain
  ((walker golem raft skiff) peak 99)
  ((raft skiff) plain 99))

(table unit-capacity-x
  ((raft skiff glider post) walker 1))

(world 12)
(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Reds") (adjective "red") (trusts 0 0 0 1))
(side 2 (name "Blues") (adjective "blue"))
(side 3 (name "Greens") (adjective "green"))

(walker 3 3 1 (sym mover))
