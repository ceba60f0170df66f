; A step of months from a huge year.
(unit-type a)
(terrain-type t)
(set calendar '(usual month 3))
(set initial-date "Nov 99999999999")
(set initial-date-min "Jan 1950")
(set initial-date-max "Dec 1954")
