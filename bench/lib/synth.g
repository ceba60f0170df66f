; The terrain of the synthesis benchmark: cell types whose altitude and
; wetness windows cover 0..100 between them, each with an elevation range,
; a liquid sea, an edge of ice, terrain scattered by density and changed by
; its neighbours.  Sea, plains, desert, forest and ice serve the earth-like
; method, on a world large enough for a 1000-cell window.  Random terrain
; draws sea, shallows, hills, mountains and ice by occurrence, with a
; border and a connection; in a maze these are solid, plains and desert
; make rooms, forest and swamp passages.  The world size is a variant.

(game-module "synth"
  (title "Synthesis benchmark")
  (variants
    (world-size (200 100 0))))

(world (circumference 100000))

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
  (elevation-min 10) (elevation-max 400)
  (occurrence 0) (maze-room-occurrence 1))
(terrain-type plains (char "+")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 21) (wet-percentile-max 60)
  (elevation-min 10) (elevation-max 300)
  (occurrence 0) (maze-room-occurrence 3))
(terrain-type forest (char "%")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 61) (wet-percentile-max 90)
  (elevation-min 20) (elevation-max 500)
  (occurrence 0) (maze-passage-occurrence 2))
(terrain-type swamp (char "=")
  (alt-percentile-min 41) (alt-percentile-max 75)
  (wet-percentile-min 91) (wet-percentile-max 100)
  (elevation-min 0) (elevation-max 50)
  (occurrence 0) (maze-passage-occurrence 1))
(terrain-type hills (char "~")
  (alt-percentile-min 76) (alt-percentile-max 93)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 400) (elevation-max 1500)
  (occurrence 2))
(terrain-type mountains (char "^")
  (alt-percentile-min 94) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 1500) (elevation-max 5000)
  (occurrence 3))
(terrain-type ice (char "#")
  (elevation-min 0) (elevation-max 100))
(terrain-type wall (subtype border) (occurrence 300))
(terrain-type track (subtype connection) (occurrence 200))

(set edge-terrain ice)

(table terrain-density
  (plains forest 200)
  (desert plains 100)
  (forest swamp 50))

(table adjacent-terrain-effect
  (sea mountains shallows)
  (desert swamp plains)
  (swamp desert plains))
