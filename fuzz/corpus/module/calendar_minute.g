; A step of minutes.
(unit-type a)
(terrain-type t)
(set calendar '(usual minute 15))
(set initial-date-min "0:6")
(set initial-date-max "30:10 1 Jan 1900")
