; The same two sides on a plain of 20 by 20 cells.
(game-module "mplayer-small"
  (title "Small fronts"))

(unit-type trooper (char "t") (hp-max 2) (acp-per-turn 2) (point-value 2))
(unit-type town (char "c") (hp-max 10) (acp-per-turn 1) (speed 0) (point-value 10))
(unit-type boulder (char "b") (hp-max 5) (acp-per-turn 0) (point-value 0))
(terrain-type plains (char "+"))

(area 20 20
  (terrain
    "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"
    "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a")))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(scorekeeper 1 (do last-side-wins))
