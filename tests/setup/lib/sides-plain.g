; Two to six sides on a small world, none of them defined: the players'
; set-up makes up what the game wants.  No independents take part.
(game-module "sides-plain" (title "Sides Test Game"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type town (char "*") (hp-max 10) (acp-per-turn 1) (speed 0)
  (opinion-min -5) (opinion-max 5))
(terrain-type sea (char "."))
(terrain-type plains (char "+"))

; No side namer of that name exists, so made-up sides are lettered.
(set side-namer "lettered")
(set sides-min 2)
(set sides-max 6)

(area 10 6)
(area (terrain "10b" "10b" "10b" "10b" "10b" "10b"))
