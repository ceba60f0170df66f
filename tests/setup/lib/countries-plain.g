;; Three sides on an open plain: towns, tanks and pilots to start with,
;; villages for the independents.

(game-module "countries-plain")

(unit-type town (capacity 4))
(unit-type tank)
(unit-type pilot)
(unit-type village)
(terrain-type plains (capacity 4))
(terrain-type sea (capacity 4))

(table vanishes-on (town sea 1) (tank sea 1) (village sea 1))
(table favored-terrain (u* sea 0) (pilot t* 0))
(table unit-size-as-occupant (u* u* 1))

(area 30 16 (terrain (by-name (plains 0) (sea 1)) "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a" "30a"))

(side 1 (name "Red"))
(side 2 (name "Blue"))
(side 3 (name "Green"))
