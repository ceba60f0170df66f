; Sets off the fan-out of the module "fanout"; what follows the include is
; still read.

(game-module "fanout-main")

(include "fanout" (level1 1))

(set last-turn 77)
