; The copies' game with little real time: a turn lasts at most a second
; and each side has two seconds for the whole game.
(game-module "net-timed"
  (title "Lockstep, timed"))

(include "net-play")

(set real-time-per-turn 1)
(set real-time-per-side 2)
