;; Plains and a sea strait for scattering independents.

(game-module "indeps-plain")

(unit-type village)
(unit-type camp)
(unit-type boat)
(terrain-type plains (capacity 4))
(terrain-type sea (capacity 4))

(table vanishes-on (village sea 1) (camp sea 1) (boat plains 1))

(area 16 10 (terrain (by-name (plains 0) (sea 1)) "16a" "16a" "16a" "16a" "16b" "16b" "16a" "16a" "16a" "16a"))

(side 1 (name "Red"))
