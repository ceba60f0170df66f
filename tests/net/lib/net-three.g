; The lockstep game with room for its three sides and no more: with a host
; and three joiners, one copy finds no side.
(game-module "net-three"
  (title "Lockstep for three")
  (base-module "net-play"))

(include "net-play")

(set sides-max 3)
