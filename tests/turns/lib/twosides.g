; A small game of two sides for the run pass: soldiers and scouts that
; can act, a camp that carries them, plains all over a hexagonal area.
; The first side's soldiers act before its scouts by their priorities.

(game-module "twosides"
  (title "Two Sides"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (action-priority 0))
(unit-type scout (char "c") (hp-max 2) (acp-per-turn 4) (action-priority 0))
(unit-type camp (char "b") (hp-max 10) (acp-per-turn 1) (capacity 4))

(terrain-type plains (char "+") (capacity 16))

(table unit-capacity-x
  (camp (soldier scout) 2))
(table unit-size-as-occupant
  (u* u* 1))

(area 10 6
  (terrain
    "10a"
    "10a"
    "10a"
    "10a"
    "10a"
    "10a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 3 2 1 (sym red-soldier))
(scout 4 2 1 (sym red-scout))
(camp 5 2 1 (sym red-camp))
(soldier 4 3 2 (sym blue-soldier))
(scout 6 3 2 (sym blue-scout))
