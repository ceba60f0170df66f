; Three sides on plains and swamp for the hazards and upkeep of a turn:
; soldiers, scouts, and camps and ships that carry them, with fuel.  The
; tests set the chances they need; the units stand in the middle of a
; hexagonal area.

(game-module "hazards"
  (title "Hazards and upkeep"))

(unit-type soldier (char "s") (hp-max 10) (acp-per-turn 2))
(unit-type scout (char "c") (hp-max 4) (acp-per-turn 4))
(unit-type camp (char "b") (hp-max 20) (acp-per-turn 1) (capacity 4))
(unit-type ship (char "h") (hp-max 30) (acp-per-turn 1) (capacity 8))

(material-type fuel)

(terrain-type plains (char "+") (capacity 16))
(terrain-type swamp (char "w") (capacity 16))

(table unit-capacity-x
  (camp (soldier scout camp) 4)
  (ship (soldier scout camp) 4))
(table unit-size-as-occupant
  (u* u* 1))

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
(side 3 (name "Greens") (adjective "green"))

(soldier 3 3 1 (sym red-soldier))
(camp 4 3 1 (sym red-camp))
(soldier 7 3 2 (sym blue-soldier))
(scout 5 5 3 (sym green-scout))
