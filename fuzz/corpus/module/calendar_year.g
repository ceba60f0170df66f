; A step of years before 0.
(unit-type a)
(terrain-type t)
(set calendar '(usual year 2147483647))
(set initial-date "-5")
(set initial-date-min "-2147483648")
(set initial-date-max "2147483647")
