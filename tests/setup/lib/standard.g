; The standard game of the start-up tests: a title, a blurb, instructions
; and a variant of every kind that the help describes.

(game-module "standard"
  (title "Start-up Test Game")
  (blurb "Two sides on a small world.")
  (instructions ("Take the other side's towns." "Keep your own."))
  (variants
    (world-seen false)
    (see-all true)
    (sequential)
    (world-size (30 20 120))
    (real-time (10 2 1))
    ("Long Game" long-game "Play for 200 turns." 0
      (1 (set last-turn 200)))
    ("Short Game" short-game "Play for 20 turns." 1
      (1 (set last-turn 20)))
    ("Quiet" quiet "No help given here.")
    ("Level" level "How hard the game is." hard)
    ("Turns" turns "Turns in the game." 150)
    (people)))

(unit-type infantry (name "Infantry") (char "i") (hp-max 2) (acp-per-turn 1))
(unit-type town (char "*") (hp-max 10) (acp-per-turn 1) (speed 0))

(terrain-type sea (char "."))
(terrain-type plains (char "+"))

(set sides-min 2)
(set sides-max 4)
(set last-turn 100)

(side 1 (name "Red"))
(side 2 (name "Blue"))
