; A small world whose terrain is given: two sides, materials with and
; without a starting supply, and weather with fixed and drawn clouds.

(game-module "synth-world")

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type fort (char "f") (hp-max 5) (acp-per-turn 1))
(unit-type barge (char "b") (hp-max 3) (acp-per-turn 1))

(material-type food (char "o"))
(material-type water (char "w"))

(terrain-type plains (char "+") (clouds-min 20) (clouds-max 20)
  (wind-force-min 0) (wind-force-max 2) (wind-force-average 2))
(terrain-type hills (char "^") (clouds-min 10) (clouds-max 30)
  (wind-force-min 0) (wind-force-max 9) (wind-force-average 7))

(table terrain-initial-supply (plains food 8) (hills food 2))
(table terrain-storage-x (plains food 5) (hills food 5) (t* water 9))
(table unit-initial-supply (soldier food 4) (fort food 9))
(table unit-storage-x (soldier food 10) (fort food 6))

(area 10 8)
(area (terrain (by-name (plains 0) (hills 1))
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"
  "aaaaabbbbb"))

(side 1 (name "North"))
(side 2 (name "South"))

(soldier 4 3 1)
(fort 6 4 2)
