; A game of the "time" class: engineers develop the types whose tech is
; still to be reached. Tanks and ships each need development and can build
; two types; planes need less tech to build than their most, so never
; development; a depot is too slow to develop anything.
(game-module "time"
  (title "Development"))

(unit-type engineer (char "e") (hp-max 2) (acp-per-turn 2) (point-value 2))
(unit-type tank (char "T") (hp-max 4) (acp-per-turn 2) (point-value 4)
  (tech-max 4) (tech-to-build 4))
(unit-type plane (char "p") (hp-max 2) (acp-per-turn 4) (point-value 4)
  (tech-max 4) (tech-to-build 2))
(unit-type ship (char "s") (hp-max 4) (acp-per-turn 2) (point-value 4)
  (tech-max 3) (tech-to-build 3))
(unit-type depot (char "d") (hp-max 10) (acp-per-turn 1) (speed 0) (point-value 10))
(terrain-type plains (char "+"))

(table acp-to-create (tank engineer 1) (tank tank 1) (plane engineer 1) (plane plane 1)
  (ship engineer 1) (ship depot 1))
(table acp-to-develop (engineer tank 1) (engineer plane 1) (engineer ship 2) (depot tank 2))

(area 12 12
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(scorekeeper 1 (do last-side-wins))
