; A small game whose first month is drawn between two bounds.
(unit-type soldier)
(terrain-type plains)
(area 6 6)
(area (terrain "6a" "6a" "6a" "6a" "6a" "6a"))
(side 1 (name "Rome") (adjective "Roman"))
(set calendar '(usual month))
(set initial-date-min "Jan 1950")
(set initial-date-max "Dec 1954")
