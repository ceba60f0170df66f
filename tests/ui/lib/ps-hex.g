;; A small hexagonal game for the PostScript writer: a soldier with
;; icons at three sizes (the middle one, with a mask, is printed), a ship
;; without any, a town that holds both, sea drawn from a tile pattern,
;; plains whose first image is a colour swatch, hills without a family,
;; a river border and a road, two named features and two sides, the first
;; with an emblem.
(game-module "ps-hex"
  (title "Print (test)"))

(unit-type soldier (char "s") (image-name "ps-soldier") (hp-max 4) (acp-per-turn 2))
(unit-type ship (char "S") (hp-max 8) (acp-per-turn 2))
(unit-type town (char "@") (hp-max 10) (acp-per-turn 1) (speed 0))

(terrain-type sea (char ".") (image-name "ps-sea") (capacity 16))
(terrain-type plains (char "+") (image-name "ps-plains") (capacity 16))
(terrain-type hills (char "^") (capacity 16))
(terrain-type river (char "~") (subtype 1))
(terrain-type road (char "=") (subtype 2))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (ship soldier 2) (town (soldier ship) 4))

(imf "ps-soldier"
  ((8 8) (mono "183c7effff7e3c18") (mask "ffffffffffffffff"))
  ((16 16) (mono "00007ffe4002400240024002400240024002400240024002400240027ffe0000") (mask "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"))
  ((32 32) (mono "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0")))
(imf "ps-sea" ((8 8 tile) (mono "aa55aa55aa55aa55")))
(imf "ps-plains" ((1 1) 30000 40000 20000) ((8 8 tile) (mono "8000000000000000")))
(imf "ps-star" ((8 8) (mono "183c7effff7e3c18") (mask "ffffffffffffffff")))

(set see-all false)
(set feature-types '((range) (bay)))

(area 12 8
  (terrain
    "12b"
    "12b"
    "12b"
    "3b4a5c"
    "12b"
    "12b"
    "12b"
    "12b"))
(area (features ((1 "range" "Very Long Named Mountain Range") (2 "bay" "Bay"))
  "" "" "" "12c" "" "" "6a2b" ""))

(side 1 (name "Ones") (emblem-name "ps-star"))
(side 2 (name "Twos"))

(town 5 2 1 (n "Capital") (sym cap))
(soldier 5 2 1 (in cap))
(ship 5 2 1 (in cap))
(soldier 8 5 2 (n "Middle"))
(soldier 8 6 2)
(soldier 9 5 2)
(soldier 9 4 2)
(soldier 8 4 2)
(soldier 7 5 2)
(soldier 7 6 2)
