; Turns numbered under a word of the module's own.
(unit-type a)
(terrain-type t)
(set calendar '(number "Year"))
(set initial-date-min "3")
(set initial-date-max "90")
