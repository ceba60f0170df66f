; A small game of research and cities for the turn tests: two sides with
; cities that work the cells around them and can make soldiers, advances
; paid from a treasury of gold, and carts that carry soldiers.

(game-module "econ"
  (title "Econ"))

(unit-type city (char "@") (hp-max 10) (acp-per-turn 1) (capacity 4)
  (advanced 1) (reach 1) (use-own-cell 1))
(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2))
(unit-type cart (char "c") (hp-max 2) (acp-per-turn 2) (capacity 2))

(material-type food (char "f"))
(material-type gold (char "g") (treasury 1) (initial-treasury 100))
(material-type stone (char "o"))

(terrain-type plains (char "+") (capacity 16))
(terrain-type forest (char "%") (capacity 16))

(advance-type pottery (rp 5))
(advance-type writing (rp 4))
(advance-type bronze (rp 30))
(advance-type magic (rp 2))

(set side-can-research true)

(table advance-consumption-per-rp
  ((pottery writing bronze) gold 10)
  (magic stone 1))
(table advance-needed-to-research
  (writing pottery 1))

(table terrain-production
  (plains food 2)
  (forest food 1))
(table unit-consumption-per-size
  (city food 1))
(table unit-storage-x
  (city food 20))

(table unit-capacity-x
  (city soldier 2)
  (cart soldier 1))
(table unit-size-as-occupant
  (u* u* 1))

(table acp-to-create
  (city soldier 1))

(area 10 6
  (terrain
    "10a"
    "10a"
    "4a2b4a"
    "10a"
    "10a"
    "10a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 3 2 1 (sym red-city))
(soldier 4 2 1 (sym red-soldier))
(city 6 3 2 (sym blue-city))
(soldier 7 2 2 (sym blue-soldier))
