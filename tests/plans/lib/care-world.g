; A small game for units that look after themselves: trucks that burn
; fuel each turn and food per move and fire shells; medics that heal by
; themselves and need food they cannot store; towers that cannot move but
; can take fuel from the ground and mend themselves; and the units that
; supply or repair them: a depot that takes them in and repairs in its own
; cell, a post that keeps its food, a crane that repairs two cells around (cranes too),
; a yard that repairs only its own occupants but has no room, and a hut
; that repairs in its cell.  Only the small ones, not
; trucks, medics or towers, fit on rock.
(game-module "care-world" (title "Care"))

(unit-type truck (char "t") (hp-max 100) (acp-per-turn 4) (air true))
(unit-type medic (char "m") (hp-max 100) (acp-per-turn 4) (air true) (hp-recovery 1))
(unit-type tower (char "w") (hp-max 100) (acp-per-turn 4) (speed 0))
(unit-type depot (char "d") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 4))
(unit-type post (char "p") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type crane (char "c") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type yard (char "y") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type hut (char "h") (hp-max 10) (acp-per-turn 1) (speed 0))

(material-type fuel)
(material-type food)
(material-type shells)

(terrain-type plain (char "+") (capacity 8))
(terrain-type rock (char "^") (capacity 1))

(table unit-size-in-terrain (u* t* 1) ((truck medic tower) rock 2))
(table unit-size-as-occupant (u* u* 99) ((truck medic tower crane) depot 1))
(table base-consumption ((truck medic tower) fuel 1) (medic food 1))
(table consumption-per-move (truck food 1))
(table consumption-per-attack (truck shells 1))
(table unit-storage-x (u* fuel 100) (u* food 100) (u* shells 10) (medic food 0))
(table out-length (post food -1))
(table auto-repair ((depot crane yard hut) (truck tower) 10) (crane crane 10))
(table auto-repair-range (crane u* 2) (yard u* -1))
(table acp-to-extract ((truck tower) fuel 1))
(table acp-to-repair (tower tower 1))
(table hp-per-repair (tower tower 5))

(area 16 10
  (terrain "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
