; A small complete game: the default game when no module is named.

(game-module "standard"
  (title "Standard Game")
  (blurb "Two sides, three kinds of units, one material.")
  (version "1.0")
  (instructions ("Take the other side's towns."))
  (variants
    (world-seen false)
    (see-all false)
    (world-size (40 20 200))
    ("Long Game" long-game "Play for 200 turns." 0
      (1 (set last-turn 200)))))

(unit-type infantry (name "Infantry") (char "i")
  (hp-max 2) (acp-per-turn 1) (cp 4)
  (help "foot soldiers"))
(unit-type armor (name "Armor") (char "a")
  (hp-max 4) (acp-per-turn 2) (speed 200) (cp 8))
(unit-type town (char "*")
  (hp-max 10) (acp-per-turn 1) (speed 0))

(material-type fuel (help "what armor runs on"))

(terrain-type sea (char "."))
(terrain-type plains (char "+"))
(terrain-type forest (char "%"))

(table mp-to-enter-terrain
  (u* sea 99)
  (armor forest 2))
(table hit-chance
  50
  (u* town 30)
  (town u* 0))
(table damage
  1
  (armor u* 1d3+1))
(table unit-storage-x
  (u* fuel (0 10 50)))
(table favored-terrain
  0
  (u* plains 100)
  (infantry forest 50))

(set sides-min 2)
(set sides-max 2)
(set last-turn 100)

(world 200)
(area 40 20)

(side 1 (name "Red"))
(side 2 (name "Blue"))
