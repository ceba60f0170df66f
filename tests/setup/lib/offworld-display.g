; The launch game with the display side's only unit outside the area: the
; game cannot start unless a designer places units.
(game-module "offworld-display"
  (title "Offworld Display Test Game"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(terrain-type sea (char "."))
(terrain-type plains (char "+"))

(set side-namer "lettered")
(set sides-min 2)
(set sides-max 2)

(area 10 6)
(area (terrain "10a" "2a6b2a" "2a6b2a" "2a6b2a" "2a6b2a" "10a"))

(side 1 (name "Plainsfolk"))
(side 2 (name "Hillfolk"))
(soldier 30 30 1)
(soldier 4 3 2)
