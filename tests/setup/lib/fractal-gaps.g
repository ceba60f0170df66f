; Percentile windows that leave the middle altitudes to no terrain type.

(game-module "fractal-gaps")

(unit-type scout (hp-max 1) (acp-per-turn 1))

(terrain-type lowland (char "+")
  (alt-percentile-min 0) (alt-percentile-max 20)
  (wet-percentile-min 0) (wet-percentile-max 100))
(terrain-type highland (char "^")
  (alt-percentile-min 80) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100))
