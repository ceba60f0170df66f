; The development game with builders: each side has a depot and engineers
; that may develop the ship, a level a turn, and build it once developed.
(game-module "machine-time"
  (title "Development with builders"))

(include "time")

; A table form replaces the whole table: the included rows again, and the
; engineers' ships.
(table acp-to-create (tank engineer 1) (tank tank 1) (plane engineer 1) (plane plane 1)
  (ship engineer 1) (ship depot 1) (engineer ship 1))
; A ship takes some work, so that an engineer without a project turns to
; it at once.
(add ship cp 8)
; A develop action gains a level.
(table tech-per-develop (engineer ship 100))

(depot 3 5 1)
(engineer 4 5 1)
(engineer 3 6 1)
(depot 8 6 2)
(engineer 7 6 2)
(engineer 8 7 2)
