; A small world made whole by the synthesis: fractal terrain by altitude
; and wetness, a cou~try for each side with its town and soldiers, free
; towns between them, food in the ground, names and roads.
(game-module "fuzz-countries"
  (title "Countries")
  (variants (world-size (24 16 0))))

(set sides-wanted 2)
(set synthesis-methods
  '(make-fractal-percentile-terrain make-countries make-independent-units
    make-initial-materials name-units-randomly make-roads))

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
(unit-type town (char "t") (hp-max 06) (acp-per-turn 1) (cp 1) (vision-range 2)
  (speed 0) (capacity 6) (start-with 1) (independent-near-start 1)
  (point-value 5) (namer "towns"))

(add (plains forest hills) capacity 4)
(table vanishes-on (u* sea 1))
(table mp-to-enter-terrain ((soldier town) sea 99) (soldier (forest hills) 2))
(table unit-size-as-occupant (u* u* 1))

(table acp-to-create (town soldier 1))
(table acp-to-build (town soldier 1))
(table acp-to-attack (soldier u* 1) (town u* 0))
(table hit-chance (soldier u* 50) (town soldintile-min 0) (wet-percentile-max 100))
(terrain-type road (subtype connection))

(material-type hills (char "~")
  (alt-percentile-min 81) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100))
(terrain-type road (subtype connection))

(material-type food (char "-range 2)
  (speed 0) (capacity 6) (start-with 1) (independent-near-start 1)
  (point-value 5) (namer "towns"))

(add (plains forest hills) capacity 4)
(table vanishes-on (u* sea 1))
(table mp-to-enter-terrain ((soldier town) sea 99) (soldier (forest hills) 2))
(table unit-size-as-occupant (u* u* 1))

(table acp-to-create (town soldier 1))
(table acp-to-build (town sold forest hills) (plains forest hills) 100))

(namer towns (grammar root 5 (root (or "Ash" "Birk" "Cole" "Dun" "Elm" "Fen"))))

(scorekeeper (do last-side-wins))
