; A game in which the world changes by itself: a sun that rises and sets
; over a small area, two seasons in a year of eight turns, reference cells
; giving the temperatures of the year, snow and mud, clouds and winds;
; scouts that spy, soldiers that meet accidents and may revolt, scouts worn
; down in forest, peasants that surrender to camps, soldiers that recover
; and are repaired by their camps, recruits that grow into soldiers; and a
; third side whose units are worth nothing, so that it loses at the end of
; the first turn.

(game-module "world_processes"
  (title "World processes"))

(world 360 (day-length 4) (year-length 8))

(set season-names ((0 3 "winter") (4 7 "summer")))
(set temperature-moderation-range 1)
(set wind-mix-range 1)

(unit-type soldier (char "s") (hp-max 8) (acp-per-turn 2)
  (hp-recovery 50) (hp-to-recover 1) (revolt-chance 100))
(unit-type scout (char "c") (hp-max 4) (acp-per-turn 4) (vision-range 2)
  (spy-chance 5000) (spy-range 4))
(unit-type recruit (char "r") (hp-max 4) (acp-per-turn 2) (auto-upgrade-to soldier))
(unit-type camp (char "b") (hp-max 20) (acp-per-turn 1) (capacity 6))
(unit-type peasant (char "p") (hp-max 2) (acp-per-turn 1) (point-value 0))

(material-type food (char "f"))

(terrain-type plains (char "+") (capacity 16)
  (temperature-min -30) (temperature-max 40) (temperature-average 10)
  (temperature-variability 6)
  (clouds-min 0) (clouds-max 50)
  (wind-force-min 0) (wind-force-max 5)
  (wind-variability 20) (wind-force-variability 20))
(terrain-type forest (char "%") (capacity 16)
  (temperature-min -20) (temperature-max 30) (temperature-average 8)
  (temperature-variability 4)
  (clouds-min 5) (clouds-max 30)
  (wind-force-min 0) (wind-force-max 3)
  (wind-variability 10) (wind-force-variability 10))
(terrain-type snow (char "*") (subtype 3))
(terrain-type mud (char "~") (subtype 3))

; Scouts eat and, once their stock is gone, go hungry.
(table unit-storage-x
  (scout food 3))
(table unit-initial-supply
  (scout food 3))
(table base-consumption
  (scout food 1))
(table hp-per-starve
  (scout food 1))

(table unit-capacity-x
  (camp (soldier scout recruit) 2))
(table unit-size-as-occupant
  (u* u* 1))
(table coating-depth-max
  ((snow mud) (plains forest) 3))
(table accident-hit-chance
  (soldier (plains forest) 300))
(table accident-damage
  (soldier (plains forest) 1))
(table attrition
  (scout forest 300))
(table auto-repair
  (camp soldier 100))
(table auto-repair-range
  (camp soldier 2))
(table spy-track-chance
  (scout u* 5000))
(table surrender-chance
  (camp peasant 2000))
(table surrender-range
  (camp peasant 2))

(area 12 8
  (temperature-year-cycle
    (((3 3) (0 -10) (3 5) (7 20))
     ((8 4) (0 5) (4 30) (7 35))))
  (terrain
    "12a"
    "12a"
    "6a6b"
    "6a6b"
    "6a6b"
    "6a6b"
    "12a"
    "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
(side 3 (name "Greens") (adjective "green"))

(scorekeeper 1 (title "Last side") (when after-turn) (do last-side-wins))

(soldier 3 3 1 (sym red-soldier) (hp 3))
(scout 4 3 1 (sym red-scout))
(camp 5 3 1 (sym red-camp))
(recruit 4 4 1 (sym red-recruit))
(soldier 7 4 2 (sym blue-soldier) (hp 5))
(scout 8 3 2 (sym blue-scout))
(camp 7 3 2 (sym blue-camp))
(peasant 6 4 3 (sym green-peasant))
(peasant 9 4 3 (sym green-farmer))
