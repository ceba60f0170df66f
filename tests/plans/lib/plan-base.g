; A small game for unit plans: troopers that act, a rover that acts on
; materials alone, depots and wagons that never act, and a carrier.  Two
; sides, each with units on an open plain and units inside one another: a
; depot holding a wagon that holds a trooper that holds a scout, and a
; carrier whose trooper wakes with it while its scout does not.
(game-module "plan-base"
  (title "Plans"))

(unit-type trooper (char "t") (hp-max 4) (acp-per-turn 2) (capacity 2))
(unit-type scout (char "s") (hp-max 2) (acp-per-turn 3))
(unit-type rover (char "r") (hp-max 3) (acp-per-turn 0) (acp-independent true))
(unit-type depot (char "d") (hp-max 9) (acp-per-turn 0) (capacity 4))
(unit-type wagon (char "w") (hp-max 3) (acp-per-turn 0) (capacity 2))
(unit-type carrier (char "c") (hp-max 8) (acp-per-turn 4) (capacity 4))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x
  (depot (wagon trooper) 2)
  (wagon trooper 1)
  (trooper scout 1)
  (carrier (trooper scout) 2))
(table can-recursively-wake
  (carrier scout false))

(set see-all true)

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(trooper 4 3 1 (sym alpha))
(trooper 5 3 1 (sym bravo))
(rover 6 3 1 (sym roamer))
(trooper 4 4 2 (sym stranger))

(depot 7 2 1 (sym store))
(wagon 7 2 1 (sym cart) (in store))
(trooper 7 2 1 (sym rider) (in cart))
(scout 7 2 1 (sym lookout) (in rider))

(carrier 3 5 1 (sym ark))
(trooper 3 5 1 (sym marine) (in ark))
(scout 3 5 1 (sym spotter) (in ark))

(trooper 9 4 1 (sym faraway))
