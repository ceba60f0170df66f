; The smallest game worth playing a thousand times: two sides, each with
; a town, a soldier and a rider on a small plain with a wood and a hill.
(game-module "reset-heap"
  (title "Reset heap"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (vision-range 1))
(unit-type rider (char "r") (hp-max 3) (acp-per-turn 4) (vision-range 2))
(unit-type town (char "t") (hp-max 20) (acp-per-turn 1) (vision-range 1) (capacity 8))

(terrain-type plains (char "+"))
(terrain-type forest (char "%"))
(terrain-type hills (char "^"))

(table unit-capacity-x (town (soldier rider) 4))
(table unit-size-as-occupant (u* u* 1))

(area 10 6
  (terrain (by-name "abc" plains forest hills)
    "10a" "4a2b4a" "3a1c6a" "6a1c3a" "4a2b4a" "10a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(town 2 2 1)
(soldier 3 2 1)
(rider 2 3 1)
(town 7 3 2)
(soldier 6 3 2)
(rider 7 2 2)
