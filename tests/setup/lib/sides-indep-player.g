; Like sides-plain, with the players and sides a saved game gives: the
; independents keep their machine player, player 0, though none of their
; units is left.
(game-module "sides-indep-player" (title "Sides Test Game With The Independents' Player Saved"))

(include "sides-plain")

(set indepside-has-ai true)

(player 0 (ai-type-name "iplayer"))
(player 1 (ai-type-name "mplayer"))
(player 2 (ai-type-name "mplayer"))

(side 1 (name "North") (player 1))
(side 2 (name "South") (player 2))
(independent-units (player 0))
