; Fractal terrain of the synthesis tests: percentile windows that cover
; every altitude and wetness, elevations that overlap between plains and
; forest, a liquid sea, an edge of ice, forest scattered over plains and
; hills around mountains.

(game-module "fractal-land")

(unit-type scout (hp-max 1) (acp-per-turn 1))

(terrain-type sea (char ".") (liquid true)
  (alt-percentile-min 0) (alt-percentile-max 30)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 0) (elevation-max 40))
(terrain-type plains (char "+")
  (alt-percentile-min 31) (alt-percentile-max 70)
  (wet-percentile-min 0) (wet-percentile-max 50)
  (elevation-min 50) (elevation-max 200))
(terrain-type forest (char "%")
  (alt-percentile-min 31) (alt-percentile-max 70)
  (wet-percentile-min 51) (wet-percentile-max 100)
  (elevation-min 100) (elevation-max 250))
(terrain-type hills (char "~")
  (alt-percentile-min 71) (alt-percentile-max 90)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 300) (elevation-max 800))
(terrain-type mountains (char "^")
  (alt-percentile-min 91) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 1000) (elevation-max 3000))
(terrain-type ice (char "#")
  (elevation-min 0) (elevation-max 0))

(set edge-terrain ice)

(table terrain-density
  (plains forest 400))

(table adjacent-terrain-effect
  (plains mountains hills))
