; A small game for copies playing over the network: three nations of
; soldiers around a town each on an open plain with free towns between
; them, played by machine players.  Soldiers fight and take towns, towns
; build soldiers; nobody wins before the turns run out.
(game-module "net-play"
  (title "Lockstep"))

(terrain-type plains (char "+"))

(unit-type infantry (char "i") (hp-max 3) (acp-per-turn 2) (cp 4) (vision-range 2)
  (point-value 0))
(unit-type town (char "o") (hp-max 10) (acp-per-turn 1) (cp 1) (vision-range 2)
  (speed 0) (acp-to-move 0) (capacity 8) (point-value 5) (hp-recovery 100))

(table unit-size-as-occupant 99 (infantry town 1))
(table acp-to-create (town infantry 1))
(table acp-to-build (town infantry 1))
(table acp-to-attack (infantry u* 1) (town u* 0))
(table hit-chance (infantry (infantry town) (60 40)) (town infantry 30))
(table damage (infantry u* 1) (town infantry 1))
(table hp-min (u* town 1))
(table acp-to-capture (infantry town 1))
(table capture-chance (infantry town 40))
(table independent-capture-chance (infantry town 70))

(area 20 10 (terrain (by-name "a" plains) "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
(side 3 (name "Greens") (adjective "green"))

(town 6 4 1)
(infantry 5 4 1)
(infantry 7 4 1)
(infantry 6 5 1)
(infantry 5 5 1)
(infantry 7 3 1)

(town 14 4 2)
(infantry 13 4 2)
(infantry 15 4 2)
(infantry 14 5 2)
(infantry 13 5 2)
(infantry 15 3 2)

(town 10 7 3)
(infantry 9 7 3)
(infantry 11 7 3)
(infantry 10 6 3)
(infantry 9 6 3)
(infantry 11 6 3)

(town 10 4 0)
(town 7 7 0)
(town 13 7 0)
(town 11 2 0)


