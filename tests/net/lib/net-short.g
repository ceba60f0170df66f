; The copies' game, over at the end of its third turn.
(game-module "net-short"
  (title "Lockstep, three turns"))

(include "net-play")

(set last-turn 3)
