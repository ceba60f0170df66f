; A world that leaves its terrain open: the synthesis driver's methods make
; it.  Sea takes the lower third of the heights, plains the rest.
(game-module "driver-open")

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))

(terrain-type sea (char ".") (liquid true) (alt-percentile-max 33))
(terrain-type plains (char "+") (alt-percentile-min 34))

(set edge-terrain 0)

(area 16 10)

(side 1 (name "North"))
(side 2 (name "South"))
