;; Nothing but sea, where towns cannot stand, and no site can hold the
;; eight cells of plains a country asks for: every centre is taken at
;; random and the land around it made for the towns.

(game-module "countries-sea")

(unit-type town (start-with 2))
(terrain-type sea (capacity 4))
(terrain-type plains (capacity 4) (country-terrain-min 8))

(table vanishes-on (town sea 1))
(table favored-terrain (town sea 0))

(area 20 10 (terrain (by-name (sea 0) (plains 1)) "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Red"))
(side 2 (name "Blue"))
