;; One side on a wrapping 12 x 7 area, whose base holds its two pilots:
;; every draw of the country method can be counted by hand.

(game-module "countries-draws-wrap")

(unit-type base (capacity 4))
(unit-type pilot (start-with 2))
(terrain-type plains (capacity 4))

(table favored-terrain (pilot t* 0))
(table unit-size-as-occupant (u* u* 1))

(set country-radius-min 1)
(set country-radius-max 3)

(world 12)
(area 12 7 (terrain (by-name (plains 0)) "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Red"))

(base 6 3 1)
