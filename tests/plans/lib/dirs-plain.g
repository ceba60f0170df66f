; A small game for the choice of movement directions: a walker on an open
; plain, terrains that differ from the plain in one property each, a road,
; a post to stand in cells and two sides that see everything.
(game-module "dirs-plain"
  (title "Directions"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 4) (capacity 2))
(unit-type post (char "p") (hp-max 1) (acp-per-turn 0))

(terrain-type plains (char "+") (capacity 4))
(terrain-type rough (char "r") (capacity 4))
(terrain-type fertile (char "f") (capacity 4))
(terrain-type steep (char "s") (capacity 4))
(terrain-type risky (char "k") (capacity 4))
(terrain-type open (char "o") (capacity 4))
(terrain-type lava (char "l") (capacity 4))
(terrain-type pit (char "t") (capacity 4))
(terrain-type peak (char "^") (capacity 4))
(terrain-type cramped (char "c") (capacity 0))
(terrain-type road (subtype connection))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (walker post 2))
(table mp-to-enter-terrain
  (u* rough 2)
  (u* peak 9)
  (u* road 0))
(table mp-to-traverse (u* road 0))
(table productivity (u* fertile 200))
(table mp-to-leave-terrain (u* steep 1))
(table accident-hit-chance (u* risky 10))
(table visibility (u* open 150))
(table vanishes-on (walker lava true))
(table wrecks-on (walker pit true))
(table people-surrender-chance (walker plains 50))

(set see-all true)

(area 14 10
  (terrain "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a")
  (aux-terrain road "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a" "14a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(walker 6 4 1 (sym hiker))
