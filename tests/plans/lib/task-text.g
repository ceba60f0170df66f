; A small game for the text form of tasks: three sides that do not see
; everything, walkers with names (some of them shared between sides, one
; dead) and a post, on an open plain.
(game-module "task-text"
  (title "Task texts"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 4) (long-name "foot walker"))
(unit-type post (char "p") (hp-max 1) (acp-per-turn 0))

(material-type fuel)

(terrain-type plains (char "+") (capacity 8))

(table unit-size-in-terrain (u* t* 1))

(area 40 16
  (terrain "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"
           "40a" "40a" "40a" "40a" "40a" "40a" "40a" "40a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
(side 3 (name "Threes") (adjective "three"))

; Unit list order is newest first: the later a unit here, the earlier it is
; found among the other sides' units.
(walker 14 5 1 (n "Twin") (sym ones-twin))
(walker 10 5 1 (n "Paris") (sym paris))
(walker 11 5 1 (n "Pair") (sym pair-a))
(walker 12 5 1 (n "Pair") (sym pair-b))
(walker 13 5 1 (n "Ghost") (sym own-ghost))
(walker 25 12 2 (n "Twin") (sym twos-twin))
(walker 26 12 2 (n "Lyon") (sym twos-lyon))
(walker 27 12 2 (n "Ghost") (sym twos-ghost))
(walker 28 12 2 (n "Rome") (sym twos-rome))
(walker 34 2 2 (n "Hidden") (sym twos-hidden))
(walker 25 2 3 (n "Lyon") (sym threes-lyon))
(walker 26 2 3 (n "Twin") (sym threes-twin))
(walker 27 2 3 (n "Rome") (sym threes-rome))
(post 30 8 3 (n "Far Post") (sym far-post))
