; A module that includes itself.
(game-module "help-self")
(include "help-self")
(unit-type soldier)
(terrain-type plains)
