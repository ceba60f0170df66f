; Towns that build soldiers without action points in a game with no
; material types.  The Reds are played at a display, the Blues by the
; machine.

(game-module "nomaterials" (title "No Materials"))

(unit-type town (char "@") (hp-max 10) (acp-per-turn 1) (acp-independent 1) (capacity 8))
(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 2) (cp 4))

(terrain-type plains (char "+") (capacity 16))

(table unit-capacity-x (town soldier 8))
(table unit-size-as-occupant (u* u* 1))
(table acp-to-create (town soldier 1))
(table acp-to-build (town soldier 1))

(area 8 5 (terrain "8a" "8a" "8a" "8a" "8a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(town 2 2 1 (sym red-town))
(town 5 2 2 (sym blue-town))
