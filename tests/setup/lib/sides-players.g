; Two sides and two players defined by the module; the second side names
; the first player as its own.
(game-module "sides-players" (title "Sides Test Game With Players"))

(include "sides-plain")

(player 1 (name "Moduleplayer"))
(player 2 (name "Spare"))

(side 1 (name "North"))
(side 2 (name "South") (player 1))
