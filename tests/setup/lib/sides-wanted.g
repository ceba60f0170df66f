; The game wants four sides, more than its minimum of two.
(game-module "sides-wanted" (title "Sides Test Game Wanting Four"))

(include "sides-plain")

(set sides-wanted 4)
