; A small wrapping world for what a side sees and what a map shows: three
; cell terrains, a border, a connection and two coatings, a mobile soldier,
; a city that never moves and is always known, and a camp without action
; points; three sides, the third without an adjective.  Tests add the
; layers they need (features, people, control, elevations, weather).
(game-module "sight"
  (title "Sight"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 2))
(unit-type city (char "@") (hp-max 10) (acp-per-turn 1) (speed 0) (already-seen 100))
(unit-type camp (char "c") (hp-max 1) (acp-per-turn 0))

(terrain-type sea (char ".") (capacity 4))
(terrain-type plains (char "+") (capacity 4))
(terrain-type hills (char "^") (capacity 4))
(terrain-type river (char "~") (subtype 1))
(terrain-type road (char "=") (subtype 2))
(terrain-type snow (char "*") (subtype 3))
(terrain-type ash (char "#") (subtype 3))

(table unit-size-in-terrain (u* t* 1))

(set see-terrain-always false)

(world 8 (day-length 4))

(area 8 6
  (terrain "8b" "8b" "8b" "8b" "8b" "8b"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
(side 3 (name "Threes") (adjective ""))
