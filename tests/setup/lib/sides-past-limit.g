; A game that asks for one side more than the side arrays hold.
(game-module "sides-past-limit")
(unit-type soldier (char "s") (acp-per-turn 1))
(terrain-type plains (char "+"))
(set sides-max 16)
(set sides-wanted 16)
(area 10 10)
