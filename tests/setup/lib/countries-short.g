;; Seven unit types that favour no terrain and nothing to carry them:
;; every starting unit of them falls short.

(game-module "countries-short")

(unit-type short1)
(unit-type short2)
(unit-type short3)
(unit-type short4)
(unit-type short5)
(unit-type short6)
(unit-type short7)
(terrain-type plains (capacity 4))

(table favored-terrain (u* t* 0))

(area 12 8 (terrain (by-name (plains 0)) "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Red"))
