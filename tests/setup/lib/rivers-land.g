; Land, a spring, a lake and a river of each kind, for the rivers.

(game-module "rivers-land")

(unit-type walker)

(terrain-type land (char "+") (river-chance 0))
(terrain-type spring (char "s") (river-chance 10000))
(terrain-type lake (char "~") (liquid true))
(terrain-type marsh (char "m"))
(terrain-type stream (subtype border) (subtype-x river-x))
(terrain-type creek (subtype connection) (subtype-x river-x))
(terrain-type hedge (subtype border))
