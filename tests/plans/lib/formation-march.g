; A short game for standing orders and formations through the turn loop:
; troopers that walk two cells a turn on an open plain.  Two of the first
; side's troopers stand on the cell (10, 12), a third stands beside it, and
; a captain with a cadet starts in the west.  The second side has one
; trooper far away, so that the game goes on.
(game-module "formation-march"
  (title "Marching orders"))

(unit-type trooper (char "t") (hp-max 4) (acp-per-turn 2))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))

(set see-all true)

(area 20 16
  (terrain "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"
           "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(trooper 10 12 1 (sym first))
(trooper 10 12 1 (sym second))
(trooper 9 12 1 (sym bystander))
(trooper 4 8 1 (sym captain))
(trooper 3 8 1 (sym cadet))
(trooper 17 2 2 (sym faraway))
