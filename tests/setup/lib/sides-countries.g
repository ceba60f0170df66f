; Countries that start with a town: the sides' advantages get room.
(game-module "sides-countries" (title "Sides Test Game With Countries"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type town (char "*") (hp-max 10) (acp-per-turn 1) (speed 0) (start-with 1))
(terrain-type plains (char "+"))

; No side namer of that name exists, so made-up sides are lettered.
(set side-namer "lettered")
(set sides-min 2)
(set sides-max 4)
(set advantage-max 0)
(set synthesis-methods '(make-countries))

(area 10 6)
(area (terrain "10a" "10a" "10a" "10a" "10a" "10a"))
