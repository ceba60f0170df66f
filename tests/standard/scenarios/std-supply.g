; Supply in the standard game: a red city and, seven plains cells east of
; it, a red armor with 2 fuel, on a band of plains between seas that wraps
; east-west.  Every way from the city to the armor crosses at least seven
; cells, none losing less than plains.

(game-module "std-supply"
  (title "Standard Supply"))

(include "standard")

(set synthesis-methods '())

(world 20)

(area 20 7
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "20."
    "20."
    "20p"
    "20p"
    "20p"
    "20."
    "20."))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 2 3 1 (sym depot))
(armor 9 3 1 (sym thirsty) (m 2 6))
(city 15 3 2 (sym blue-city))
