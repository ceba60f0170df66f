; Cities that work the cells around them, produce, store, grow, starve and
; build without action points; the units they may build for each plan
; type; food, ore and gold (kept in the treasury); two advances.  Tests
; change single entries and the machine players' worths where a case needs
; them.  The economy and supply processes are off, so that only the
; cities' own turn changes their stocks.

(game-module "cities" (title "Cities"))

(unit-type city (char "@") (hp-max 10) (acp-per-turn 1) (acp-independent 1)
  (advanced 1) (reach 1) (capacity 8))
(unit-type settler (char "S") (hp-max 2) (acp-per-turn 2) (cp 4) (ground 1))
(unit-type warrior (char "w") (hp-max 2) (acp-per-turn 2) (cp 4) (ground 1))
(unit-type ship (char "s") (hp-max 4) (acp-per-turn 4) (cp 4) (naval 1))
(unit-type farm (char "F") (hp-max 4) (cp 4) (speed 0) (facility 1))

(material-type food (char "f"))
(material-type ore (char "o"))
(material-type gold (char "g") (treasury true))

(advance-type pottery (rp 5))
(advance-type masonry (rp 5))

(terrain-type plains (char "+") (capacity 16))
(terrain-type sea (char ".") (liquid 1) (capacity 16))
(terrain-type road (char "=") (subtype 2))

(table unit-capacity-x
  (city (settler warrior ship farm) 4))
(table unit-size-as-occupant (u* u* 1))
(table unit-storage-x
  (city (food ore gold) (50 50 20))
  ((settler warrior ship) food 5))
(table acp-to-create
  (city (settler warrior ship farm) 1))
(table acp-to-build
  (city (settler warrior ship farm) 1))
(table unit-consumption-per-size (city food 1))
(table unit-consumption-to-grow (city food 2))
(table occupant-add-production (farm food 3))

(set economy false)
(set supply false)
(set people true)

(area 12 8
  (terrain
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 5 3 1 (sym red-city))
(city 8 5 2 (sym blue-city))
