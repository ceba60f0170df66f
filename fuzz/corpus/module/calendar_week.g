; A step of weeks with a count of 0.
(unit-type a)
(terrain-type t)
(set calendar '(usual week 0))
(set initial-date-min "1 Jan 1900")
(set initial-date-max "15 Jan 1900")
