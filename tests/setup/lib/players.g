; A game that names its players: specs from the command line fill the
; players after the first.

(game-module "players"
  (variants
    (world-size (12 10 60 30 40))
    (see-all false)
    (sequential true)
    (world-seen)))

(unit-type infantry (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))

(player 1 (name "Ann"))
(player 2 (name "Bob"))
(player 3 (name "Cy"))
(side 1 (name "Red") (player 1))
(side 2 (name "Blue") (player 2))
(side 3 (name "Green") (player 3))
