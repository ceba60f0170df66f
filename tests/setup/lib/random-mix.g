; Two cell types around a border and a connection, for random terrain.

(game-module "random-mix")

(unit-type walker)

(terrain-type alpha (char "a") (occurrence 0) (elevation-min 10) (elevation-max 10))
(terrain-type wall (subtype border) (occurrence 10000))
(terrain-type beta (char "b") (occurrence 5) (elevation-min 0) (elevation-max 4))
(terrain-type path (subtype connection) (occurrence 3000))
