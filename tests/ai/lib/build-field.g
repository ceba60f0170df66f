; A small world for the build choice: a wrapping strip of plain with a sea
; of 8 interior cells on its east side and open sea along the southern
; edge, a coastal city and an inland one, and the types a city may build:
; foot soldiers, planes, ships, a barge and a helicopter that carry the
; soldiers, forts that never move and settlers.  Tanks are made nowhere
; (a city cannot work on them) and cities are never built.
(game-module "build-field"
  (title "Build choice"))

(unit-type city (char "C") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 8)
  (minimal-sea-for-docks 8))
(unit-type infantry (char "i") (hp-max 2) (acp-per-turn 2) (cp 9))
(unit-type tank (char "t") (hp-max 4) (acp-per-turn 2) (cp 9))
(unit-type plane (char "p") (hp-max 2) (acp-per-turn 2) (cp 17))
(unit-type ship (char "s") (hp-max 4) (acp-per-turn 2) (cp 9))
(unit-type barge (char "b") (hp-max 4) (acp-per-turn 2) (cp 9))
(unit-type chopper (char "h") (hp-max 2) (acp-per-turn 2) (cp 9))
(unit-type fort (char "f") (hp-max 6) (acp-per-turn 1) (speed 0) (cp 5))
(unit-type settler (char "e") (hp-max 2) (acp-per-turn 2) (cp 9))

(terrain-type plain (char "+") (capacity 16))
(terrain-type sea (char ".") (capacity 16) (liquid true))

(table vanishes-on
  ((infantry tank settler) sea true))
(table mp-to-enter-terrain
  ((ship barge) plain 99))

(table unit-capacity-x
  (barge (infantry tank) 2)
  (chopper infantry 1))

(table acp-to-create
  (city (infantry tank plane ship barge chopper fort settler) 1))
(table cp-on-creation (u* u* 1))
(table acp-to-build
  (city (infantry plane ship barge chopper fort settler) 1))
(table cp-per-build
  (city tank 0))

(world 12)
(area 12 8
  (terrain "12a" "12a" "12a" "8a4b" "8a4b" "12a" "12a" "12b"))

(side 1 (name "Reds") (adjective "red") (trusts 0 0 0 1))
(side 2 (name "Blues") (adjective "blue"))
(side 3 (name "Greens") (adjective "green"))

(city 7 4 1 (sym coastal))
(city 2 2 1 (sym inland))
(tank 4 6 2 (sym blue-tank))
(tank 5 6 2 (sym blue-tank-2))
(city 10 6 2 (sym blue-city))
(tank 0 6 3 (sym green-tank))
