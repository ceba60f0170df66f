; The five earth-like types with elevation ranges, a liquid sea, an edge
; of ice, on a world large enough for a 60 x 30 window.

(game-module "earth-world")

(unit-type walker)

(terrain-type sea (char ".") (liquid 1) (elevation-min -100) (elevation-max 0))
(terrain-type plains (char "+") (elevation-min 10) (elevation-max 30))
(terrain-type desert (char "_") (elevation-min 40) (elevation-max 81))
(terrain-type forest (char "%") (elevation-min 100) (elevation-max 100))
(terrain-type ice (char "#") (elevation-min 200) (elevation-max 300))

(set edge-terrain ice)

(world (circumference 6000))
