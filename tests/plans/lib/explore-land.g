; A small land for explorers and transports: scouts that walk, cannot
; climb peaks and cannot swim, a ferry that carries them and moves on
; water as well, and crates, which cannot act and so have no plan.
(game-module "explore-land" (title "Exploration"))

(unit-type scout (char "s") (hp-max 2) (acp-per-turn 4))
(unit-type ferry (char "f") (hp-max 4) (acp-per-turn 4) (capacity 4))
(unit-type crate (char "c") (hp-max 1))

(terrain-type plain (char "+") (capacity 8))
(terrain-type peak (char "^") (capacity 8))
(terrain-type sea (char "~") (capacity 8))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 99) ((scout crate) ferry 1))
(table mp-to-enter-terrain (scout (peak sea) 99))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
