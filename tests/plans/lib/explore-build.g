; Builders and what they build.  A camp creates huts complete at once
; and works on towers; a works makes tanks, jets, settlers and scouts and
; can start (but never finish) walls.  Towns and cities are advanced:
; a town works the cells next to it and a city two cells out, living on
; food (and a city on ore too).  Plains yield 2 food and 1 ore, fields
; 4 food.
(game-module "explore-build" (title "Builders"))

(unit-type camp (char "C") (hp-max 4) (acp-per-turn 4))
(unit-type works (char "W") (hp-max 4) (acp-per-turn 4))
(unit-type hut (char "h") (hp-max 1) (cp 1))
(unit-type wall (char "w") (hp-max 1) (cp 4))
(unit-type tank (char "t") (hp-max 2) (acp-per-turn 4) (cp 4))
(unit-type tower (char "T") (hp-max 4) (cp 4))
(unit-type jet (char "j") (hp-max 2) (acp-per-turn 4) (cp 4))
(unit-type settler (char "S") (hp-max 2) (acp-per-turn 4) (cp 4))
(unit-type scout (char "s") (hp-max 2) (acp-per-turn 4) (cp 4))
(unit-type town (char "@") (hp-max 8) (advanced true) (reach 1))
(unit-type city (char "*") (hp-max 8) (advanced true) (reach 2) (minimal-size-goal 20))

(material-type food)
(material-type ore)

(terrain-type plain (char "+") (capacity 16))
(terrain-type field (char "=") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table terrain-production (plain food 2) (plain ore 1) (field food 4))
(table unit-consumption-per-size (town food 1) (city food 2) (city ore 1))

(table acp-to-create
  (camp (hut tower) 1)
  (works (wall tank jet settler scout) 1))
(table acp-to-build
  (camp tower 1)
  (works (tank jet settler scout) 1))
(table cp-on-creation (u* u* 1))
(table create-range (u* u* 1))
(table build-range (u* u* 2))

(area 16 10
  (terrain "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
