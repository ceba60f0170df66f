; Included by help-ping, and includes it back.
(game-module "help-pong" (title "Pong"))
(include "help-ping")
