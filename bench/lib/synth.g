; The terrain of the synthesis benchmark: cell types whose altitude and
; wetness windows cover 0..100 between them, each with an elevation range,
; a liquid sea, an edge of ice, terrain scattered by density and changed by
; its neighbours.  The world size is a variant.

(game-module "synth"
  (title "Synthesis benchmark")
  (variants
    (world-size (200 100 0))))

(unit-type walker (char "w") (hp-max 1) (acp-per-turn 1))

(terrain-type sea (char ".") (liquid 1)
  (alt-percentile-min 0) (alt-percentile-max 35)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min -200) (elevation-max 0))
(terrain-type shallows (char ",") (liquid 1)
  (alt-percentile-min 36) (alt-percentile-max 40)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 0) (elevation-max 10))
(terrain-type desert (char "_")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 0) (wet-percentile-max 20)
  (elevation-min 10) (elevation-max 400))
(terrain-type plains (char "+")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 21) (wet-percentile-max 60)
  (elevation-min 10) (elevation-max 300))
(terrain-type forest (char "%")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 61) (wet-percentile-max 90)
  (elevation-min 20) (elevation-max 500))
(terrain-type swamp (char "=")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 91) (wet-percentile-max 100)
  (elevation-min 0) (elevation-max 50))
(terrain-type hills (char "~")
  (alt-percentile-min 76) (alt-percentile-max 93)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 400) (elevation-max 1500))
(terrain-type mountains (char "^")
  (alt-percentile-min 94) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 1500) (elevation-max 5000))
(terrain-type ice (char "#")
  (elevation-min 0) (elevation-max 100))

(set edge-terrain ice)

(table terrain-density
  (plains forest 200)
  (desert plains 100)
  (forest swamp 50))

(table adjacent-terrain-effect
  (sea mountains shallows)
  (desert swamp plains)
  (swamp desert plains))
