; Two sides and three unit types that occur, none of which acts; a fourth
; type never occurs.  The blues hold only a flag, worth nothing, so they
; lose at once and the reds, holding a town, win.
(game-module "stats"
  (title "Statistics"))

(unit-type town (char "c") (hp-max 10) (acp-per-turn 0) (point-value 10))
(unit-type flag (char "f") (hp-max 1) (acp-per-turn 0) (point-value 0))
(unit-type boulder (char "b") (hp-max 5) (acp-per-turn 0) (point-value 0))
(unit-type phantom-unit (char "p") (hp-max 1))
(terrain-type plains (char "+"))

(area 10 6
  (terrain "10a" "10a" "10a" "10a" "10a" "10a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(scorekeeper 1 (do last-side-wins))

(town 3 2 1)
(flag 4 2 1)
(flag 6 3 2)
(boulder 7 3 0)
