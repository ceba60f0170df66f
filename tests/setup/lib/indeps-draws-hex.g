;; Villages and independent people on a hexagonal 12 x 7 area: one
;; draw per interior cell for the villages and one for the people.

(game-module "indeps-draws-hex")

(unit-type village)
(terrain-type plains (capacity 4) (independent-people-chance 50))

(table independent-density (village plains 100))

(area 12 7 (terrain (by-name (plains 0)) "12a" "12a" "12a" "12a" "12a" "12a" "12a"))
