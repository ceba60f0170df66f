; Like sides-plain, but independent soldiers may stand on the plains, so
; the independents take part in the game.
(game-module "sides-indep" (title "Sides Test Game With Independents"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type town (char "*") (hp-max 10) (acp-per-turn 1) (speed 0)
  (opinion-min -5) (opinion-max 5))
(terrain-type sea (char "."))
(terrain-type plains (char "+"))

(table independent-density (soldier plains 100))

; No side namer of that name exists, so made-up sides are lettered.
(set side-namer "lettered")
(set sides-min 2)
(set sides-max 6)

(area 10 6)
(area (terrain "10b" "10b" "10b" "10b" "10b" "10b"))
