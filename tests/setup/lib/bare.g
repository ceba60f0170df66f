; A game with no title, blurb, instructions or variants.

(game-module "bare")

(unit-type infantry (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))
(area 10 8)
