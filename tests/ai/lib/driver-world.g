; A small game for the machine players' driver: soldiers of three sides on
; a plain, a tower that acts without action points, the first two sides
; allied.
(game-module "driver-world"
  (title "Driver"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 2) (ai-tactical-range 2))
(unit-type tower (char "t") (hp-max 5) (acp-per-turn 1) (acp-independent true))
(terrain-type plains (char "+"))

(area 10 8
  (terrain "10a" "10a" "10a" "10a" "10a" "10a" "10a" "10a"))

(side 1 (name "Reds") (adjective "red") (trusts 0 0 1))
(side 2 (name "Blues") (adjective "blue") (trusts 0 1))
(side 3 (name "Greens") (adjective "green"))

(soldier 3 3 1 (sym red-a))
(soldier 4 3 1 (sym red-b))
(soldier 7 4 1 (sym red-far))
(tower 3 4 1 (sym red-tower))
(soldier 5 5 2 (sym blue-a))
(soldier 6 5 3 (sym green-a))
