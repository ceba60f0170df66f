; A small game for running tasks: a walker on open plains, a post west of it
; that holds nothing (so boarding it never works), and an engine whose
; actions cost no action points.
(game-module "exec-field"
  (title "Running tasks"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 4))
(unit-type post (char "p") (hp-max 1) (acp-per-turn 0))
(unit-type engine (char "e") (hp-max 2) (acp-per-turn 4) (acp-independent true))

(terrain-type plains (char "+") (capacity 4))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 99))

(set see-all true)

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(walker 5 4 1 (sym hiker))
(post 4 4 1 (sym stake))
(engine 3 2 1 (sym motor))
