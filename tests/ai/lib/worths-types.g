; A small game whose unit-type worths are worked out by hand in
; tests/ai/worths_test.cc: a soldier that walks the plains, attacks and
; captures and founds cities; a ship of the sea that fires and carries the
; plane; a plane that flies everywhere and carries the soldier; and a city
; that makes soldiers and cities, holds soldiers and planes and produces
; fuel.  The module calls the ship an air type and the city a colonizer;
; the analysis knows better.
(game-module "worths-types"
  (title "Unit-type worths"))

(unit-type soldier (char "s") (hp-max 4) (speed 100) (acp-per-turn 3) (cp 4)
  (attack 60) (defend 5))
(unit-type ship (char "b") (hp-max 10) (speed 50) (acp-per-turn 4) (cp 10)
  (attack 8) (defend 8) (acp-to-fire 1) (range 3) (air true))
(unit-type plane (char "p") (hp-max 2) (speed 300) (acp-per-turn 6) (cp 2)
  (attack 3) (defend 1))
(unit-type city (char "@") (hp-max 20) (speed 0) (acp-per-turn 1) (cp 30)
  (capacity 10) (advanced true) (reach 2) (defend 10) (colonizer true))

(material-type fuel)

(terrain-type plains (char "+") (capacity 4)
  (wet-percentile-min 0) (wet-percentile-max 50)
  (alt-percentile-min 0) (alt-percentile-max 40))
(terrain-type sea (char ".") (liquid true) (capacity 4)
  (wet-percentile-min 50) (wet-percentile-max 100)
  (alt-percentile-min 0) (alt-percentile-max 20))

(table mp-to-enter-terrain (u* t* 0) (soldier sea 99) (ship plains 99))
(table unit-size-in-terrain (soldier sea 9))
(table unit-size-as-occupant (u* u* 99) (soldier u* 1) (plane city 1))
(table unit-capacity-x (ship plane 1) (plane soldier 2) (city plane 3))

(table acp-to-create (soldier city 1) (city soldier 1) (city city 1))

(table acp-to-attack (u* u* 0) (soldier soldier 1) (soldier city 1) (plane ship 1))
(table hit-chance (soldier soldier 50) (soldier city 40) (plane ship 60))
(table damage (soldier soldier 2) (soldier city 1d4) (plane ship 4))
(table fire-hit-chance (ship u* 20) (ship soldier 50))
(table fire-damage (ship u* 3))

(table capture-chance (soldier city 30))
(table independent-capture-chance (soldier city 60))
(table acp-to-capture (soldier city 2))

(table unit-storage-x (soldier fuel 12) (city fuel 20))
(table consumption-per-move (soldier fuel 2))
(table base-consumption (soldier fuel 1))
(table base-production (city fuel 3))

(area 12 8
  (terrain (by-name (plains 0) (sea 1))
    "6a6b" "6a6b" "6a6b" "6a6b" "6a6b" "6a6b" "6a6b" "6a6b"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
