; The standard game played for up to 1,000 turns, for measuring how the
; cost of a unit-turn follows a long game: bench_autogame -M 60x30 SEED 60
; SIDES 1000 OUTDIR longgame, run from the source directory.

(game-module "longgame"
  (title "Standard game, 1,000 turns"))

(include "standard")

(set last-turn 1000)
