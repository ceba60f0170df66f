; A module that only offers a variant; other modules include it.

(game-module "options"
  (variants
    ("Fast Game" fast "A shorter game." 0
      (1 (set last-turn 50)))))
