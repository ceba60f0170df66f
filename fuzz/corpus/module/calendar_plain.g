; Turns numbered with no calendar given, the bounds in reverse.
(unit-type a)
(terrain-type t)
(set initial-date-min "90")
(set initial-date-max "3")
