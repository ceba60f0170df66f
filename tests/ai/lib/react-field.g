; A small wrapping world for units whose moves keep failing and for the
; carriers that come for them.  Troopers walk on plain; trucks carry two
; troopers over the same ground twice as fast; barges carry two troopers,
; fast but only on the sea; nobody carries golems.  Peaks stop everybody,
; the sea every land unit.  Posts never move, troopers can put up depots
; and burn fuel.
(game-module "react-field"
  (title "Failing tasks and carriers"))

(unit-type trooper (char "t") (hp-max 4) (acp-per-turn 4))
(unit-type truck (char "k") (hp-max 4) (acp-per-turn 8))
(unit-type barge (char "b") (hp-max 4) (acp-per-turn 8))
(unit-type golem (char "g") (hp-max 4) (acp-per-turn 4))
(unit-type post (char "p") (hp-max 4) (acp-per-turn 1) (speed 0))
(unit-type depot (char "d") (hp-max 2) (acp-per-turn 0) (speed 0))

(material-type fuel)

(terrain-type plain (char "+") (capacity 16))
(terrain-type peak (char "^") (capacity 16))
(terrain-type sea (char ".") (capacity 16) (liquid true))

(table vanishes-on
  ((trooper truck golem post depot) sea true)
  (barge plain true))
(table mp-to-enter-terrain
  (u* peak 99))

(table unit-capacity-x
  ((truck barge) trooper 2))

(table acp-to-create (trooper depot 1))
(table acp-to-build (trooper depot 1))

(world 40)
(area 40 12
  (terrain "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
