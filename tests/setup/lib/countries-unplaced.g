;; Red starts around its town in the middle of a wrapping world; Blue
;; already has its towns and so never gets a centre of its own.

(game-module "countries-unplaced")

(unit-type town (start-with 2))
(terrain-type plains (capacity 4) (country-people-chance 100))

(set country-radius-min 2)

(world 24)
(area 24 10 (terrain (by-name (plains 0)) "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a"))

(side 1 (name "Red"))
(side 2 (name "Blue"))

(town 12 4 1)
(town 12 8 2)
(town 13 8 2)
