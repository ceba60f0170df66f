; Two sides and a soldier whose opinions of the sides (the independents,
; the reds, the blues) are all set, for a side that joins during play.

(game-module "opinions"
  (title "Opinions"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (opinion-min -5) (opinion-max 5))

(terrain-type plains (char "+") (capacity 16))

(area 8 4
  (terrain "8a" "8a" "8a" "8a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 3 1 1 (sym red-soldier) (opinions 4 -3 5))
