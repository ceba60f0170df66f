; Places in the standard game: a blue city with a red bomber beside it, a
; green town with a red infantry beside it, and a green infantry far off.
; Red and blue keep a city each elsewhere.

(game-module "std-places"
  (title "Standard Places"))

(include "standard")

(set synthesis-methods '())

(world 24)

(area 24 7
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "24."
    "24."
    "24p"
    "24p"
    "24p"
    "24."
    "24."))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
(side 3 (name "Greens") (adjective "green"))

(city 2 3 1 (sym red-city))
(city 6 3 2 (sym blue-city))
(bomber 5 3 1 (sym bomber))
(town 14 3 3 (sym green-town))
(infantry 13 3 1 (sym taker))
(infantry 20 3 3 (sym straggler))
