; A small game for the weather: two sides on plains with a few hills, the
; coatings snow and mud that follow the temperature and a frost that does
; not, temperatures, clouds and winds that may vary.  The tests change the
; bounds and layers by hand before each run.

(game-module "weather"
  (title "Weather"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2))

(terrain-type plains (char "+")
  (temperature-min -50) (temperature-max 50) (temperature-average 20)
  (clouds-min 0) (clouds-max 60)
  (wind-force-min 0) (wind-force-max 10))
(terrain-type hills (char "^")
  (temperature-min -50) (temperature-max 50) (temperature-average 20)
  (clouds-min 0) (clouds-max 60)
  (wind-force-min 0) (wind-force-max 10))
(terrain-type snow (subtype 3))
(terrain-type mud (subtype 3))
(terrain-type frost (subtype 3))

(table coating-depth-max
  ((snow mud frost) (plains hills) 5))

(area 8 6
  (terrain
    "8a"
    "8a"
    "8a"
    "8a"
    "8a"
    "8a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 4 2 1 (sym red-soldier))
(soldier 5 3 2 (sym blue-soldier))
