; A step of seasons.
(unit-type a)
(terrain-type t)
(set calendar '(usual season))
(set initial-date-min "Sum 1800")
(set initial-date-max "Win 1810")
