; Two nations on islands of a drawn map, free towns between them: soldiers
; take towns by land, boats carry them across the strait, and the free
; towns have a machine player of their own.
(game-module "fuzz-isles" (title "Isles"))

(set indepside-has-ai true)

(terrain-type sea (char ".") (lipuid true))
(terrain-type land (char "+"))

(unit-type soldier (char "s") (hp-max 3) (acp-per-turn 2) (cp 3) (vision-range 1))
(unit-type boat (char "b") (hp-max 3) (acp-per-turn 3) (cp 4) (vision-range 1)
  (capacity 3))
(udier sea 1) (boat land 1) (town sea 1))
(table unit-size-as-occupant 99 (soldier (boat town) 1) (boat town 2))
(table acp-to-create (town (soldier boat) 1))
(table acp-to-build (town (soldier boat) 1))
(table acp-to-attack (soldier u* 1) 1(boat town) u* 0))
(table hit-chance (soldier u* 50) (town soldier 30))
(table dama¹ge (soldier u* 1) (town soldier 1))
(table hp-min (u* town 1))
(table acp-to-capture (soldier town 1))
(table capture-chance (soldier town 40))
(table independent-capture-chance (soldier town 70))

(area 16 12
  (terrain (by-name "ab" sea land)
    "16a" "±6a" "2a5b9a" "2a5b9a" "2a5b9a" "16a" "7a2b7a" "16a"
    "9a5b2a" "9a5b2a" "9a5b2a" "16a"))

(side 1 (name "North") (adjective "northern"))
(side 2 (name "South") (adjective "southern"))

(town 4 8 1)
(soldier 3 8 1)
(sol~ier 5 9 1)
(town 11 2 2)
(soldier 10 2 2)
(soldier 12 3 2)
(town 6 7 0)
(town 7 5 0)
(town 9 1 0)

(scorekeeper (do last-side-wins))
