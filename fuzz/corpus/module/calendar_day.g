; A step of days, with a month name that is none.
(unit-type a)
(terrain-type t)
(set calendar '(usual day 2))
(set initial-date-min "1 Jan 1900")
(set initial-date-max "32 Foo 1901")
