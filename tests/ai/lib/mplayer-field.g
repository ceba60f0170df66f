; Two sides on an open plain of 40 by 40 cells, the last side standing wins:
; mobile troopers, immobile towns and worthless boulders.
(game-module "mplayer-field"
  (title "Fronts")
  (variants
    ("Wrapping" wrap "The area wraps around the world east-west." false
      (true (world 40)))))

(unit-type trooper (char "t") (hp-max 2) (acp-per-turn 2) (point-value 2))
(unit-type town (char "c") (hp-max 10) (acp-per-turn 1) (speed 0) (point-value 10))
(unit-type boulder (char "b") (hp-max 5) (acp-per-turn 0) (point-value 0))
(terrain-type plains (char "+"))

(area 40 40
  (terrain
    "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"
    "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"
    "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"
    "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a")))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(scorekeeper 1 (do last-side-wins))
