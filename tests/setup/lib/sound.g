(game-module "sound"
  (title "A sound design")
  (blurb "Two unit types, two cell terrains and a river; nothing wrong with it."))

(unit-type infantry (hp-max 2) (acp-per-turn 2) (assign-number 1))
(unit-type fort (hp-max 6) (parts-max 3) (cp 4) (speed 0) (acp-per-turn 1))

(material-type food)

(terrain-type plains (capacity 4))
(terrain-type sea (capacity 4))
(terrain-type river (subtype 1))

(table vanishes-on (infantry sea 1) (fort sea 1))

(area 8 6 (terrain (by-name (plains 0) (sea 1)) "8a" "8a" "4a4b" "4a4b" "8a" "8a"))

(side 1 (name "Red"))
(side 2 (name "Blue"))
