; Terrain types for the fix-up tests; each test sets its own tables.

(game-module "fixups-types")

(unit-type scout (hp-max 1) (acp-per-turn 1))

(terrain-type a (char "a") (elevation-min 0) (elevation-max 1000))
(terrain-type b (char "b") (elevation-min 0) (elevation-max 1000))
(terrain-type c (char "c") (elevation-min 0) (elevation-max 1000))
(terrain-type d (char "d") (elevation-min 0) (elevation-max 1000))
(terrain-type water (char ".") (liquid true) (elevation-min 0) (elevation-max 1000))
