;; A wrapping world for the PostScript writer, a little larger than one A4
;; page of cells in each direction, seen whole by every side.
(game-module "ps-wrap"
  (title "Print (wrap)"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2))

(terrain-type sea (char ".") (capacity 16))
(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))

(set see-all true)

(world 35)
(area 35 58
  (terrain
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"
    "35b"))

(side 1 (name "Ones"))

(soldier 0 0 1 (n "Seam"))
