; The types under the unit reader's saved-game text (units-army).
(unit-type infantry (acp-per-turn 4))
(unit-type transport (acp-per-turn 2) (capacity 4))
(unit-type base)
(material-type fuel)
(terrain-type plains)
