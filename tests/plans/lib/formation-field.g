; A small game for formations and standing orders: troopers on an open
; plain, a truck that carries two of them, a tower that never acts, and
; three sides, the first of which trusts the third.
(game-module "formation-field"
  (title "Formations and orders"))

(unit-type trooper (char "t") (hp-max 4) (acp-per-turn 2))
(unit-type truck (char "k") (hp-max 6) (acp-per-turn 3) (capacity 2))
(unit-type tower (char "w") (hp-max 9) (acp-per-turn 0))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 99) (trooper truck 1))

(set see-all true)

(area 20 16
  (terrain "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"
           "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
(side 3 (name "Threes") (adjective "three"))

(trooper 10 8 1 (sym chief))
(trooper 10 8 1 (sym aide))
(trooper 10 12 1 (sym sentry))
(truck 12 10 1 (sym lorry))
(truck 12 10 1 (sym van))
(trooper 12 10 1 (sym rider) (in lorry))
(trooper 6 8 2 (sym rival))
(trooper 6 10 3 (sym ally))
(tower 10 12 1 (sym post))
