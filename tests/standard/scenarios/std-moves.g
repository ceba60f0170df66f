; Movement in the standard game: a strip of land between two seas that
; wraps east-west.  A walker stands beside forest, beside hills across a
; river and beside mountains across a river; a tank beside mountains with
; plains to the east; a road runs over plains, forest and hills and crosses
; a river; four infantry fill one cell; a transport lies off the coast with
; an infantry on the shore; a scout has a hostile and an independent
; infantry on either side.

(game-module "std-moves"
  (title "Standard Movement"))

(include "standard")

(set synthesis-methods '())

(world 16)

(area 16 8
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "16."
    "16."
    "16."
    ".ppf9pff."
    ".phm11p."
    ".4pfh8p."
    "16."
    "16.")
  ; The walker's cell has rivers toward the hills (south-west) and the
  ; mountains (south-east); on the road the river runs between the forest
  ; and the hills.
  (aux-terrain river
    "16a"
    "16a"
    "16a"
    "2am13a"
    "2ab32,12a"
    "5acq9a"
    "16a"
    "16a")
  (aux-terrain road
    "16a"
    "16a"
    "16a"
    "16a"
    "16a"
    "2ac5sq7a"
    "16a"
    "16a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 1 3 1 (sym red-city))
(city 11 2 2 (sym blue-city))

(infantry 2 4 1 (sym walker))
(armor 4 3 1 (sym tank))
(infantry 3 2 1 (sym roader))
(infantry 10 4 1 (sym stacked-1))
(infantry 10 4 1 (sym stacked-2))
(infantry 10 4 1 (sym stacked-3))
(infantry 10 4 1 (sym stacked-4))
(infantry 9 4 1 (sym fifth))
(transport 12 5 1 (sym ship))
(infantry 12 4 1 (sym sailor))
(infantry 6 4 1 (sym scout))
(infantry 7 4 2 (sym foe))
(infantry 5 4 0 (sym loner))
