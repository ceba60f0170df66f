; Stretches of years and months, one step without a kind, and one
; unknown kind.
(unit-type a)
(terrain-type t)
(set calendar '(usual (0 9 year) (10 100 month) (101 200 fortnight) (201 300 4)))
(set initial-date "1900")
