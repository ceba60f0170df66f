; A small game for the window's start-up: its own terrain, two sides, a
; soldier for the first, and instructions to show.
(game-module "start-game"
  (title "Start Test Game")
  (instructions ("Hold the plains." "Mind the sea.")))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(terrain-type sea (char "."))
(terrain-type plains (char "+"))

(set side-namer "lettered")
(set sides-min 2)
(set sides-max 4)

(area 10 6)
(area (terrain "10a" "2a6b2a" "2a6b2a" "2a6b2a" "2a6b2a" "10a"))

(side 1 (name "Plainsfolk"))
(soldier 3 2 1)
