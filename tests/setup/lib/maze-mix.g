; Two solid types, two room types and two passage types, each in one
; category only, for maze terrain.

(game-module "maze-mix")

(unit-type walker)

(terrain-type rock (char "#"))
(terrain-type stone (char "%") (occurrence 2))
(terrain-type hall (char "h") (occurrence 0) (maze-room-occurrence 3))
(terrain-type cellar (char "c") (occurrence 0) (maze-room-occurrence 1))
(terrain-type tunnel (char "t") (occurrence 0) (maze-passage-occurrence 1))
(terrain-type gallery (char "g") (occurrence 0) (maze-passage-occurrence 2))
