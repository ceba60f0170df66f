; Towns that call for roads to each other, villages that call for roads to
; towns only, farms that call for none, forts that lay spurs, on plains,
; hills and a sea that roads never enter.

(game-module "roads-world")

(unit-type town (char "*") (hp-max 10))
(unit-type village (char "v") (hp-max 10))
(unit-type farm (char "f") (hp-max 10))
(unit-type fort (char "/") (hp-max 10) (spur-chance 100) (spur-range 6))

(terrain-type plains (char "+"))
(terrain-type hills (char "^"))
(terrain-type sea (char ".") (liquid true))
(terrain-type road (subtype connection) (subtype-x road-x))

(table road-chance
  (town town 100)
  (village town 60))

(table road-into-chance
  ((plains hills) (plains hills) 100))

(side 1 (name "North"))
(side 2 (name "South"))
