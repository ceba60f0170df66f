; A small game for the main loop: the reds' soldiers, one of them between
; a blue soldier and another red, a row of them to the south, and plains
; all over.

(game-module "loop"
  (title "Loop"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-as-occupant
  (u* u* 1))

(area 20 10
  (terrain
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"
    "20a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 5 4 1 (sym near))
(soldier 4 5 1 (sym mate))
(soldier 9 4 1 (sym east))
(soldier 16 2 1 (sym far))
(soldier 4 7 1 (sym row-1))
(soldier 5 7 1 (sym row-2))
(soldier 6 7 1 (sym row-3))
(soldier 7 7 1 (sym row-4))
(soldier 8 7 1 (sym row-5))
(soldier 9 7 1 (sym row-6))
(soldier 10 7 1 (sym row-7))
(soldier 11 7 1 (sym row-8))
(soldier 12 7 1 (sym row-9))
(soldier 6 4 2 (sym enemy))
