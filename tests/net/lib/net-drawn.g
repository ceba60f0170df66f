; The copies' game with its first month drawn when each copy makes its
; world at the start, so that a copy whose random state differs then
; starts on another date.
(game-module "net-drawn"
  (title "Lockstep, drawn date"))

(include "net-play")

(set calendar '(usual month))
(set initial-date-min "Jan 1950")
(set initial-date-max "Dec 2049")
(set synthesis-methods '(make-random-date))
