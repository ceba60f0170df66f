; A step of hours.
(unit-type a)
(terrain-type t)
(set calendar '(usual hour 6))
(set initial-date "10:00 1 Jan 1900")
(set initial-date-min "0:00 1 Jan 1900")
(set initial-date-max "6 2 Jan 1900")
