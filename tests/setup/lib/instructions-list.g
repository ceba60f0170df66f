; Instructions as a list holding a number among the texts; the texts say
; "%s" and "%n", which are printed as they stand.

(game-module "instructions-list"
  (instructions ("First %s line." 7 "Then %n and 100%."))
  (variants
    (world-size)
    (sequential)))

(unit-type infantry (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))
(area 10 8)
