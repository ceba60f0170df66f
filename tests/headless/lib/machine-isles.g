; Two island nations and the free towns between them, for games played by
; machine players alone.  Each nation holds a town on its island, with a
; second, free town beside it to take by land; a third free town stands on
; a small island in the strait, and the other nation lies across the sea,
; so an army that wants to go further needs transports, which only the
; towns build.  The free towns have a machine player of their own.  The
; last nation holding a town wins.
(game-module "machine-isles"
  (title "Isles"))

(set indepside-has-ai true)

(terrain-type sea (char ".") (liquid true))
(terrain-type plains (char "+"))

(unit-type infantry (char "i") (hp-max 3) (acp-per-turn 2) (cp 4) (vision-range 1)
  (point-value 0))
(unit-type transport (char "t") (hp-max 3) (acp-per-turn 3) (cp 6) (vision-range 1)
  (capacity 4) (point-value 0))
(unit-type town (char "o") (hp-max 10) (acp-per-turn 1) (cp 1) (vision-range 2)
  (speed 0) (acp-to-move 0) (capacity 8) (point-value 5) (hp-recovery 100))

; Foot soldiers keep to the land, transports to the sea, and both fit in
; a town; soldiers also fit in a transport.
(table mp-to-enter-terrain
  (infantry sea 99)
  (transport plains 99))
(table vanishes-on
  (infantry sea 1)
  (transport plains 1)
  (town sea 1))
(table unit-size-as-occupant
  99
  (infantry (transport town) 1)
  (transport town 2))

; Towns build both kinds: a soldier in 4 turns, a transport in 6.
(table acp-to-create (town (infantry transport) 1))
(table acp-to-build (town (infantry transport) 1))

; Soldiers fight soldiers and towns, and take towns; towns strike back.
(table acp-to-attack
  (infantry u* 1)
  ((transport town) u* 0))
(table hit-chance
  (infantry (infantry transport town) (60 50 40))
  (town infantry 30))
(table damage
  (infantry u* 1)
  (town infantry 1))
(table hp-min (u* town 1))
(table acp-to-capture (infantry town 1))
(table capture-chance (infantry town 40))
(table independent-capture-chance (infantry town 70))

(area 24 12
  (terrain (by-name "ab" sea plains)
    "24a" "24a" "24a" "16a5b3a" "3a5b8a5b3a" "3a5b3a2b3a5b3a" "3a5b3a2b3a5b3a"
    "3a5b3a2b3a5b3a" "3a5b16a" "24a" "24a" "24a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(town 5 6 1)
(infantry 4 6 1)
(infantry 6 5 1)
(infantry 5 7 1)
(transport 8 6 1)

(town 18 5 2)
(infantry 19 5 2)
(infantry 17 6 2)
(infantry 18 4 2)
(transport 15 5 2)

(town 4 8 0)
(town 20 3 0)
(town 11 6 0)

(scorekeeper 1 (do last-side-wins))
