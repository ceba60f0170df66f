; What the world takes away between turns: units of a side that has lost,
; accidental detonations, materials used up by people, cells and units,
; and starvation.  The tests place their own units and change single
; entries where a case needs another value.

(game-module "losses" (title "Losses"))

(unit-type trooper (char "t") (hp-max 5) (acp-per-turn 2) (lost-vanish-chance 0))
(unit-type guard (char "g") (hp-max 5) (acp-per-turn 2))
(unit-type hulk (char "h") (hp-max 3))
(unit-type tank (char "k") (hp-max 5) (acp-per-turn 2) (wrecked-type hulk))
(unit-type bomb (char "b") (hp-max 2) (acp-per-turn 1) (hp-per-detonation 2))
(unit-type truck (char "r") (hp-max 10) (acp-per-turn 4) (capacity 4))

(material-type food)
(material-type gold (treasury true))
(material-type ore)
(material-type wood)
(material-type folk (people 1))

(terrain-type plains (char "+") (capacity 16))
(terrain-type desert (char "d") (capacity 16))
(terrain-type badlands (char "x") (capacity 16))

(table unit-capacity-x
  (truck (trooper guard tank bomb) 2))
(table unit-size-as-occupant
  (u* u* 1))
(table unit-storage-x
  (u* food 10)
  (truck food 20))

; The cells hold ore, wood and folk; plains emptied of ore become desert,
; emptied of wood badlands; desert emptied of wood becomes badlands too.
(table terrain-initial-supply
  (plains (ore wood folk) (5 5 3)))
(table terrain-storage-x
  (t* (ore wood folk) 50))
(table change-on-exhaustion-chance
  (t* (ore wood) 100))
(table terrain-exhaustion-type
  (plains ore 1)
  (plains wood 2)
  (desert wood 2))

(area 10 6
  (terrain
    "10+"
    "10+"
    "10+"
    "10+"
    "10+"
    "10+"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
