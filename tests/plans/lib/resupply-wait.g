; A jeep that burns a unit of fuel a step and cannot start on an empty
; tank, beside a depot that holds fuel, mends jeeps in its cell and has
; room for two of them.  The depot stands in the middle of a strip of
; land.
(game-module "resupply-wait" (title "Waiting for fuel"))

(unit-type jeep (char "j") (hp-max 4) (acp-per-turn 4) (ground true))
(unit-type depot (char "d") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 2))

(material-type fuel)

(terrain-type land (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-storage-x (jeep fuel 6) (depot fuel 50))
(table material-to-move (jeep fuel 1))
(table consumption-per-move (jeep fuel 1))
(table auto-repair (depot jeep 100))

(area 8 5 (terrain "8a" "8a" "8a" "8a" "8a"))

(side 1 (name "Reds") (adjective "red"))
