; A small game whose globals hold type objects: the lists are evaluated,
; so each type's name in them gives the type itself.  One type of each kind
; has a name that is written between bars.
(game-module "typed-globals"
  (title "Typed globals")
  (variants (world-size (16 12 0)) (see-all true)))

(set sides-wanted 2)
(set synthesis-methods '(make-random-terrain make-countries))

(terrain-type plains (char "+") (occurrence 6))
(terrain-type |salt flat| (char "=") (occurrence 2))

(material-type gold (char "g"))
(material-type |fool's gold| (char "f"))

(advance-type writing (rp 4))
(advance-type |bronze casting| (rp 6))

(unit-type scout (char "c") (hp-max 2) (acp-per-turn 3) (cp 2) (vision-range 2)
  (start-with 1))
(unit-type |big gun| (char "b") (hp-max 4) (acp-per-turn 1) (cp 4) (vision-range 1)
  (start-with 1))

(table hit-chance (u* u* 50))
(table damage (u* u* 1))

(set country-radius-min 2)
(set country-radius-max 3)
(set country-separation-min 5)

(set action-movies (unit-type scout 100))
(set action-notices
  (move |big gun| gold |fool's gold| plains |salt flat| writing |bronze casting|))
