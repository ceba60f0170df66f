; Builds on "base": its definitions are read first, then these, and the
; include applies a variant setting of the base module.

(game-module "derived"
  (title "Derived Game")
  (base-module "base"))

(unit-type tank (hp-max 5))

(include "base" (extra 2))

(table hit-chance
  (soldier tank 40)
  (tank soldier 60))
