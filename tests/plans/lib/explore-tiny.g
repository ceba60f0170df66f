; The smallest area there is: its one inside cell has no inside
; neighbour.
(game-module "explore-tiny" (title "Nowhere to go"))

(unit-type scout (char "s") (hp-max 2) (acp-per-turn 4))

(terrain-type plain (char "+") (capacity 8))

(table unit-size-in-terrain (u* t* 1))

(area 3 3 (terrain "3a" "3a" "3a"))

(side 1 (name "Reds") (adjective "red"))

(scout 1 1 1 (sym lonely))
