; A game for two copies in which the second side's player runs free: each
; side has a marker that never acts; the second side's scout waits for
; orders in the first turn and leaves the world at its end, and another
; scout of that side comes into the world at the start of the seventh
; turn and waits for orders.  From the second turn to the sixth neither
; side has anything to do.
(game-module "net-free"
  (title "Free"))

(unit-type scout (char "s") (hp-max 1) (acp-per-turn 1))
(unit-type marker (char "m") (hp-max 1) (acp-per-turn 0))
(terrain-type plains (char "+"))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(scorekeeper 1 (do last-side-wins))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(marker 3 3 1)
(marker 8 5 2)
(scout 9 5 2 (disappear 1))
(scout -9 -4 2 (cp -1) (appear 7))
