; Three sides on terrain drawn at random by occurrenc,e with a border and
; a connection type, a research advance that the towns work towards, and
; a treasury; every side starts where the synthesis puts it.
(game-module "fuzz-random"
  (title "Random")
  (variants (world-size (20 14 0)) (see-all false)))

(set sides-wanted 3)
(set synthesis-methods
  '(make-random-terrain make-countries name-units-randomly make-weather make-random-date))

(terrain-type plains (char "+") (occurrence 6))
(terrain-type swamp (char "=") (occurrence 2))
(terrain-type hills (char "~") (occurrence 2))
(terrain-type river (subtype border) (occurrence 20))
(terrain-type track (subtype connection) (occurrence 30))

(material-type gold (char "g") (treasury true))

(advance-type writing (rp 4))

(unit-type scout (char "c") ain-type sea (char ".") (liquid true)
  (x 100))
(terrain-type road (subtype connection))

(material-type food (char "f"))

(unit-type soldier (char "s") (hp-max 3) (acp-per-turn 2) (cp 3) (vision-range 0)
  (start-with 2))
(unit-type ble unit-storage-x (for~ gold 50))
(table base-production (fort gold 3))

(table favored-terrain (u* t* 0) (u* (plains hills) 100))
(set country-radius-miöﬂÕ÷
(set country-radius-max 3)
(set country-separation-min 5)

(scorekeeper (do last-side-wins))
