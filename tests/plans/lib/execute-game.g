; A small game played by plans alone: two sides of soldiers, scouts, forts
; and guns on open plains with some hills, and nobody sees everything.
(game-module "execute-game"
  (title "Plans at play"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type scout (char "c") (hp-max 2) (acp-per-turn 6))
(unit-type fort (char "f") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type gun (char "g") (hp-max 4) (acp-per-turn 2) (speed 0) (range 2))

(terrain-type plains (char "+") (capacity 8))
(terrain-type hills (char "^") (capacity 4))

(table unit-size-in-terrain (u* t* 1))
(table mp-to-enter-terrain (u* hills 2))
(table acp-to-attack (soldier u* 1))
(table hit-chance (soldier u* 50))
(table damage (soldier u* 1))
(table acp-to-fire (gun u* 1))
(table fire-hit-chance (gun u* 50))
(table fire-damage (gun u* 1))

(area 20 12
  (terrain "20a" "20a" "8a3b9a" "20a" "20a" "5a2b13a" "20a" "20a" "12a3b5a" "20a" "20a" "20a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(soldier 6 4 1 (sym one-offensive))
(soldier 7 5 1 (sym one-defensive))
(scout 8 4 1 (sym one-explorer))
(scout 6 6 1 (sym one-colonizer))
(soldier 7 6 1 (sym one-random))
(gun 5 5 1 (sym one-gun))
(soldier 13 6 2 (sym two-offensive))
(soldier 12 7 2 (sym two-defensive))
(scout 14 5 2 (sym two-explorer))
(scout 13 8 2 (sym two-colonizer))
(soldier 12 6 2 (sym two-random))
(fort 14 7 2 (sym two-fort))
