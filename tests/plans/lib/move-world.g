; A small game for the movement tasks: walkers on a plain, a runner that
; jumps three cells, a boat that carries two and moves, a depot that
; carries and stays, and a post to stand in the way.  Water is too dear for
; anything but boats, cramped cells hold nothing, marsh costs three, and
; a unit may walk along a ridge.
(game-module "move-world"
  (title "Movement tasks"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 4) (capacity 1))
(unit-type runner (char "r") (hp-max 2) (acp-per-turn 4) (move-range 3))
(unit-type boat (char "b") (hp-max 4) (acp-per-turn 4) (capacity 2))
(unit-type depot (char "d") (hp-max 4) (acp-per-turn 1) (speed 0) (capacity 4))
(unit-type post (char "p") (hp-max 1) (acp-per-turn 0))

(material-type fuel)
(material-type water-ration)

(terrain-type plains (char "+") (capacity 4))
(terrain-type water (char "~") (capacity 4))
(terrain-type cramped (char "c") (capacity 0))
(terrain-type marsh (char "m") (capacity 4))
(terrain-type ridge (subtype border))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant
  (u* u* 99)
  (walker boat 1) (runner boat 1) (runner depot 1) (boat depot 1) (post walker 1))
(table mp-to-enter-terrain
  (u* water 99)
  (boat water 1)
  (u* marsh 3))
(table mp-to-traverse (u* ridge 0))
(table unit-storage-x (walker fuel 5) (walker water-ration 2))

(set see-all true)

(area 16 10
  (terrain "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(walker 5 4 1 (sym hiker))
; A walker whose agenda came from a saved game written by something else:
; a bad direction, cells far outside, ids of no unit.
(walker 12 6 1 (sym loader)
  (plan passive
    (tasks (move-dir 0 0 9 2) (move-dir 0 0 -1 2) (move-to 0 0 -50 400 0 0 0)
      (move-to 0 0 2147483647 -2147483647 0 0 5) (occupy 0 0 777 0) (occupy 0 0 -4 9)
      (pickup 0 0 0 0) (pickup 0 0 2147483647 -7))))
