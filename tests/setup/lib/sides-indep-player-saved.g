; Like sides-indep-ai, with the players and sides a saved game gives when
; the independents' player was made by the set-up: the independents, who
; take part, are played by player 3, and no player 0 exists.
(game-module "sides-indep-player-saved"
  (title "Sides Test Game With The Independents' Made-up Player Saved"))

(include "sides-indep-ai")

(player 3 (ai-type-name "iplayer"))
(player 1 (ai-type-name "mplayer"))
(player 2 (ai-type-name "mplayer"))

(side 1 (name "North") (player 1))
(side 2 (name "South") (player 2))
(independent-units (player 3))
