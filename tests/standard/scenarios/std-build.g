; Building in the standard game: a northern city and a southern city on a
; band of plains, each with nothing inside.  The sides' names are no
; colour's, since an emblem takes a colour's name.

(game-module "std-build"
  (title "Standard Building"))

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

(side 1 (name "Northland") (adjective "northern"))
(side 2 (name "Southland") (adjective "southern"))

(city 3 3 1 (sym north-city))
(city 13 3 2 (sym south-city))
