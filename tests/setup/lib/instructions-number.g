; Instructions of the wrong kind.

(game-module "instructions-number"
  (instructions 42))

(unit-type infantry (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))
(area 10 8)
