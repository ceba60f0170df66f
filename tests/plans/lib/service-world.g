; A small game for the service tasks.  West and east lie two lands with a
; strait of sea between them.  Miners dig ore and carry four at a time;
; stores stay put, take ore and fuel, hold carts and repair wagons next to
; them; a mine holds ore that its side may take; a truck has room but
; moves; a bank has no room for ore but hands it to the treasury.  Carts
; run on fuel, a plant makes it four at a time, a medic heals by itself, a
; fixer mends itself, a wagon needs a store to mend it, a boat sails, a
; kite flies, and a hulk can only be disbanded.
(game-module "service-world" (title "Service tasks"))

(unit-type miner (char "m") (hp-max 10) (acp-per-turn 4) (ground true))
(unit-type store (char "s") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 8))
(unit-type mine (char "i") (hp-max 10) (acp-per-turn 0) (speed 0))
(unit-type truck (char "t") (hp-max 10) (acp-per-turn 4) (ground true) (capacity 4))
(unit-type bank (char "b") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type cart (char "c") (hp-max 10) (acp-per-turn 4) (ground true))
(unit-type plant (char "p") (hp-max 10) (acp-per-turn 4))
(unit-type medic (char "d") (hp-max 10) (acp-per-turn 4) (ground true) (hp-recovery 1))
(unit-type fixer (char "f") (hp-max 10) (acp-per-turn 4) (ground true))
(unit-type wagon (char "w") (hp-max 10) (acp-per-turn 4) (ground true))
(unit-type boat (char "o") (hp-max 10) (acp-per-turn 4) (naval true))
(unit-type kite (char "k") (hp-max 10) (acp-per-turn 4) (air true))
(unit-type hulk (char "h") (hp-max 10) (acp-per-turn 4) (acp-to-disband 1) (hp-per-disband 10))

(material-type ore)
(material-type fuel)

(terrain-type land (char "+") (capacity 16))
(terrain-type sea (char "~") (capacity 16) (liquid true))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table mp-to-enter-terrain (u* sea 99) (boat sea 1) (boat land 99))

(table unit-storage-x
  (miner ore 4) (store ore 100) (store fuel 50) (mine ore 10) (truck ore 100)
  (cart fuel 6) (plant fuel 100) (wagon fuel 6))
(table gives-to-treasury (u* ore false) (bank ore true))
(table acp-to-extract (miner ore 1) (cart fuel 1))
(table acp-to-unload (mine ore 1) (miner ore 1))
(table acp-to-load (miner ore 1) (store ore 1) (bank ore 1) (truck ore 1))
(table base-production (wagon fuel 1))
(table acp-to-produce (plant fuel 1))
(table material-per-production (plant fuel 4))
(table acp-to-repair (fixer fixer 1))
(table hp-per-repair (fixer fixer 1))
(table auto-repair (store wagon 2))
(table auto-repair-range (store wagon 1))

(area 16 10
  (terrain "6a4b6a" "6a4b6a" "6a4b6a" "6a4b6a" "6a4b6a" "6a4b6a" "6a4b6a" "6a4b6a"
    "6a4b6a" "6a4b6a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
