; A step of seconds, dates read with the long pattern.
(unit-type a)
(terrain-type t)
(set calendar '(usual second 45))
(set initial-date "1:2:3 4 Mar 1900")
(set initial-date-min "0:0:0")
(set initial-date-max "0:0:9 2 Jan 1900")
