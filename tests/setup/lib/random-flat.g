; Cell types only, without elevations, for random terrain.

(game-module "random-flat")

(unit-type walker)

(terrain-type alpha (char "a"))
(terrain-type beta (char "b"))
(terrain-type gamma (char "c"))
