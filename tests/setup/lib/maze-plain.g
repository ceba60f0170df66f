; One type in each category, for maze terrain.

(game-module "maze-plain")

(unit-type walker)

(terrain-type rock (char "#"))
(terrain-type hall (char "h") (occurrence 0) (maze-room-occurrence 1))
(terrain-type tunnel (char "t") (occurrence 0) (maze-passage-occurrence 1))
