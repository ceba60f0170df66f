; Scores kept while no side has been made: the independents' record is
; still blank.
(unit-type a)
(terrain-type t)
(scorekeeper 1 (initial 0))
