; Two sides whose soldiers can disband themselves in one action.

(game-module "disbanding"
  (title "Disbanding"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2)
  (acp-to-disband 1) (hp-per-disband 4))
(unit-type scout (char "c") (hp-max 2) (acp-per-turn 4))

(terrain-type plains (char "+") (capacity 16))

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
(soldier 4 3 2 (sym blue-soldier))
