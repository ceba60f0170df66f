; Instructions as one text.

(game-module "instructions-text"
  (instructions "Win by %d%s alone.")
  (variants
    (world-size (25))
    (real-time (5))
    (see-all)
    (odd -1)))

(unit-type infantry (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))
(area 10 8)
