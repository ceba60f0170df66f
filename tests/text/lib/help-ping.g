; Two modules that include each other.
(game-module "help-ping")
(include "help-pong")
(unit-type soldier)
(terrain-type plains)
