; A calendar of no known form.
(unit-type a)
(terrain-type t)
(set calendar '(weekly day))
