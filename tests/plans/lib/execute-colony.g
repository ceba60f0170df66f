; Plan steps of settlers and of units that hold an area.  A settler may
; found a village where it stands; a village works the cells next to it
; and lives on their food.  Plains (the western nine columns) yield 3
; food a cell, sand none.  Soldiers and rafts fight; a raft carries
; two units.  Everything is seen.
(game-module "execute-colony"
  (title "Colonies"))

(unit-type settler (char "S") (hp-max 2) (acp-per-turn 4))
(unit-type village (char "@") (hp-max 8) (acp-per-turn 1) (speed 0) (advanced true) (reach 1))
(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type raft (char "r") (hp-max 4) (acp-per-turn 4) (capacity 2))

(material-type food)

(terrain-type plains (char "+") (capacity 8))
(terrain-type sand (char "-") (capacity 8))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 99) ((settler soldier) raft 1))
(table terrain-production (plains food 3))
(table unit-consumption-per-size (village food 1))
(table acp-to-create (settler village 1))
(table cp-on-creation (settler village 1))
(table acp-to-attack ((soldier raft) u* 1))
(table hit-chance ((soldier raft) u* 50))
(table damage ((soldier raft) u* 1))

(set see-all true)

(area 16 12
  (terrain "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b" "9a7b"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
