; Like sides-indep, with a side that names the player the independents
; name: player 0 plays the independents, and the second side is bound
; like a side that names no player.
(game-module "sides-player-shared" (title "Sides Test Game With A Player Named Twice"))

(include "sides-indep")

(player 0)
(player 1 (ai-type-name "mplayer"))
(player 2 (ai-type-name "mplayer"))

(side 1 (name "North") (player 1))
(side 2 (name "South") (player 0))
(independent-units (player 0))
