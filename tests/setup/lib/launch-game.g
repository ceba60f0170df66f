; A small game that defines its own terrain and wants two sides; the
; players' set-up and the launch bring it to its first turn.
(game-module "launch-game"
  (title "Launch Test Game")
  (instructions ("Hold the plains.")))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type town (char "*") (hp-max 10) (acp-per-turn 1) (speed 0))
(terrain-type sea (char "."))
(terrain-type plains (char "+"))

; No side namer of that name exists, so made-up sides are lettered.
(set side-namer "lettered")
(set sides-min 2)
(set sides-max 4)

(area 10 6)
(area (terrain "10a" "2a6b2a" "2a6b2a" "2a6b2a" "2a6b2a" "10a"))

; The first side and its soldier are the module's; the second is made up.
(side 1 (name "Plainsfolk"))
(soldier 3 2 1)
