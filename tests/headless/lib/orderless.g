; Two sides, each to be played by a machine player, holding flags that
; never act.  One blue soldier waits for tasks under a plan that no
; machine player controls.
(game-module "orderless"
  (title "Orderless"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2))
(unit-type flag (char "f") (hp-max 1))
(terrain-type plains (char "+"))

(area 10 6
  (terrain "10a" "10a" "10a" "10a" "10a" "10a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(flag 3 2 1)
(flag 6 3 2)
(soldier 7 3 2 (sym waiting-blue) (plan Passive 0 (ai-control false) (wait true)))
