; The battlefield as a saved game would hold it, with blue units whose
; agendas came from outside: fighting tasks with unit types past the eight
; of the game (8 and 32767) or below -1, and cells outside the area.
; Each task form gives the execution count, the retry count, then x, y
; and the type and side (or the altitude of a hit-pos task).
(game-module "combat-saved"
  (title "Field, saved"))

(include "combat-field")

(gunner 9 3 2 (sym red-gunner))

(trooper 8 3 1 (sym capture-type-32767)
  (plan Passive 0 (tasks (capture 1 0 9 3 32767 -1))))
(trooper 8 3 1 (sym capture-type-count)
  (plan Passive 0 (tasks (capture 1 0 9 3 8 -1))))
(trooper 8 3 1 (sym capture-type-below)
  (plan Passive 0 (tasks (capture 1 0 9 3 -5 -1))))
(trooper 5 3 1 (sym capture-any-outside)
  (plan Passive 0 (tasks (capture 1 0 -5 3 -1 -1))))
(trooper 5 3 1 (sym capture-any-far-outside)
  (plan Passive 0 (tasks (capture 1 0 100000 -100000 -1 -1))))
(trooper 8 3 1 (sym hit-type-32767)
  (plan Passive 0 (tasks (hit-unit 1 0 9 3 32767 -1))))
(trooper 8 3 1 (sym hit-type-count)
  (plan Passive 0 (tasks (hit-unit 4 0 9 3 8 -1))))
(trooper 5 3 1 (sym hit-any-outside)
  (plan Passive 0 (tasks (hit-unit 1 0 -5 3 -1 -1))))
(trooper 5 3 1 (sym hit-any-far-outside)
  (plan Passive 0 (tasks (hit-unit 1 0 99999 -99999 -1 -1))))
(trooper 5 3 1 (sym hit-pos-outside)
  (plan Passive 0 (tasks (hit-pos 1 0 -5 3 0))))
(gunner 12 9 1 (sym gun-hit-pos-far-outside)
  (plan Passive 0 (tasks (hit-pos 1 0 -70000 70000 0))))
(gunner 12 9 1 (sym gun-hit-any-far-outside)
  (plan Passive 0 (tasks (hit-unit 1 0 70000 12 -1 -1))))
