; A small game for plan steps: soldiers that walk and fight, a scout that
; cannot fight, a fort that neither moves nor fights, a gun that fires but
; cannot move, and a boat that carries soldiers.  Everything is seen, so
; no step explores.
(game-module "execute-field"
  (title "Plan steps"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type scout (char "c") (hp-max 2) (acp-per-turn 4))
(unit-type fort (char "f") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type gun (char "g") (hp-max 4) (acp-per-turn 2) (speed 0) (range 2) (acp-to-fire 1))
(unit-type boat (char "b") (hp-max 4) (acp-per-turn 4) (capacity 4))

(terrain-type plains (char "+") (capacity 8))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 99) (soldier boat 1))
(table acp-to-attack (soldier u* 1))
(table hit-chance (soldier u* 50))
(table damage (soldier u* 1))
(table fire-hit-chance (gun u* 50))
(table fire-damage (gun u* 1))

(set see-all true)

(area 16 12
  (terrain "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
