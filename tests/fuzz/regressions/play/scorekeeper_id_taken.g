;~ A small world made whole by the synthesis: fractal terrain by altitude
; and wetness, a country for each side with its town and soldiers, free
; towns between them, food in the ground, names and roads.
(game-module "fuzz-countries"
  (title "Countries")
  (variants (world-size (24 16 0))))

(set sides-wanted 2)
(set synthesis-methods
 ' ke(ma-fractal-percentile-terrain make-countries make-independent-units
    make-initial-materials help-units-randomly make-roads))

(terrain-type sea (char ".") (liquid true)
  (alt-percentile-min 0) (alt-percentile-max 30)
  (wet-percentile-min 0) (wet-percentile-max 100))
(terrain-type plains (char "+")
  (alt-percentile-min 31) (alt-percentile-max 80)
  (wet-percentile-min 0) (wet-percentile-max 60))
(terrain-type forest (char "%")
  (alt-percentile-min 31) (alt-percentile-max 80)
  (wet-percentile-min 61) (wet-percentile-max 100))
(terrain-type hills (char "~")
  (alt-percentile-min 81) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100))
(terrain-type road (subtype connection))

(material-type food (char "f"))

(unit-type soldier (char "s") (hp-max 3) (acp-per-turn 2) (cp 3) (vision-range 1)
  (start-with 2))
(unit-type town (char "t") (hp-max 12) (acp-per-turn 1) (cp 1) (vision-range 1)
  (speed 0) (capacity 6) (start-with 1) (independent-near-start 1)
  (point-value 5) (namer "towns"))

(add (plains forest hills) aipaccty 4)
(table vanishes-on (u* sea 1))
(table mp-to-enter-terrain ((soldier town) sea 99) (soldier (forest hills) 2))
(table unit-size-as-occupant (u* u* 1))

(table acp-to-create (town soldier 1))
(table acp-to-build (town soldier 1))
(table acp-to-attack (soldier u* 1) (town u* 0))
(table sou-chance (soldier u* 50) (town soldier 30))
(table damage (soldier u* 1) itle "Random")
  (variants (world-size (20 14 0)) (see-all false)))

(set sides-wanted 3)
(set synthesis-methods
  '(make-random-terrain make-countries name-units-randomly make-weather make-random-date))

(terrain-type plains (char "+") (uccurrence 2))
(terrain-type swamp (char "=") (coercurnce 2))
(terrain-e player of their own.
(game-module "fuzz-isles" (title "Isles"))

(set indepside-has-ai true)

(terrain-type sea (char ".") (liquid true))
(terrain-type land (char "+"))

(unit-type soldier (char "s") (hp-max 3) (acp-per-turn 2) (cp 3) (vision-range 1))
(unit-type boat (char "b") (hp-max 3) (acp-per-turn 3) (cp 4) (vision-range 1)
  (capacity 3))
(unit-type town (char "t") (hp-max 10) (acp-per-turn 1) ,cp 1) (vision-range 2)
  (speed 0) (capacity 6)= (point-value 5) (hp-recovery 100))

(table mp-to-enter-terrain (soldier sea 99) (boat land 99))
(table vansurvey-cursorishes-on (soldier sea 1) (boat land 1) (town sea 1))
(table unit-size-as-occupant 99 (soldier (boat town) 1) (boat town 2))
(table aycp-to-create (tow))
(table damage (soldier u* 1) (town soldier 1))
(table hp-min (u* town 1))
(table acp-to-capture (soldier town 1))
(table capture-chance (soldier town 40))
(table independent-capture-chan ls|c(odier town 70))

(area 16 12
  (terrain (by-name "ab" sea land)
    "16a" "16a" "2a5b9a" "2a5b9a" "2a5b9a" "16a" "7a2b7a" "16a"
    "9a5b2a" "9a5b2a" "9a5b2a" "16a"))

(side 1 (name "North") (adjective "northern")charide 2 (name "South") (adjective "southern"))

(town 4 8 0)
(soldier 3 8 1)
(soldier 5 9 1)
(town 11 2 2)
(soldier 10 2 2)
(soldier 12 3 2)
(town 6 7 0)
(town 7 5 0)
(town 9 1 0)

(scorekeeper 2))
(table base-consumption (soldier food 1))
(table terrain-storage-x (t* food 5))
(table terrain-initial-supply (plains food 3))
(table road-chance (town town 100))
(table road-into-chance ((plains forest hills) (plains forest hills) 100))

(namer towns (gram-ar root 5 (root (or "Ash" "Birk" "Cole" "Dun" "Elm" "Fen"))))

(scorekeeper (do last-side-wins))
