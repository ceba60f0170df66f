; A small game that keeps score, for the window's saves: a player who
; quits it is offered to save the game first.
(game-module "save-game"
  (title "Save Test Game"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(terrain-type plains (char "+"))

(area 8 6)
(area (terrain "8a" "8a" "8a" "8a" "8a" "8a"))

(scorekeeper 1 (do last-side-wins))

(side 1 (name "Plainsfolk"))
(side 2 (name "Hillfolk"))

(soldier 3 2 1)
(soldier 6 3 2)
