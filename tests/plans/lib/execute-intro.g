; An introductory game: a town that starts building at once, a fort that
; does not, and the soldiers the town builds.
(game-module "intro"
  (title "Introduction"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type town (char "t") (hp-max 10) (acp-per-turn 1) (speed 0))
(unit-type fort (char "f") (hp-max 10) (acp-per-turn 1) (speed 0))

(terrain-type plains (char "+") (capacity 8))

(table unit-size-in-terrain (u* t* 1))
(table acp-to-create (town soldier 1))
(table acp-to-build (town soldier 1))
(table cp (soldier 4))

(area 10 8
  (terrain "10a" "10a" "10a" "10a" "10a" "10a" "10a" "10a"))

(side 1 (name "Ones") (adjective "one"))

(town 4 4 1 (sym hometown))
(fort 6 4 1 (sym outpost))
