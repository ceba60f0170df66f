;; A country radius far beyond the area, and a boat that likes no terrain
;; of it: every try to place the boat fails.

(game-module "countries-far-radius")

(unit-type town (start-with 1))
(unit-type boat (start-with 1))
(terrain-type plains (capacity 4))

(table favored-terrain (boat plains 0))

(set country-radius-min 3000)

(area 20 10 (terrain (by-name (plains 0)) "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Red"))
