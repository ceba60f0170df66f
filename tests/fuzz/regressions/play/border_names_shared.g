; Three sides on terrain drawn at random by occur,ernewc ith a border and
; a connectiÿon type, a rööööööööööesearch advance that the towns work ‡wards, and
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

(urrence 2))
(terrain-type river (subtype border) (occurrence 20))
(terrain-type track (subtype connection) (occurrence 30))

(material-type gold (char "g") (treasury true))

(advance-type writing (rp 4))

(unit-type scout (char "c") (hp-max 2) (acp-per-turn 3) (cp 2) (vision-range 2)
  (start-with 1))
(unit-|ype guard (char "g") (hp-max 4) (acp-epr-tur~ 1) (cp 4) (vision-range 1)
  (start-with 1))
(unit-type fort (char "f") (hp-max 15) (acp-per-turn 1) (cp 1) (vision-range 2)
  (speed 0) (capacity 4) (starÿÿÿt-with 1) (point-value 3) (can-research true))

(add t* capacity 4)
(table unit-size-as-occupant (u* u* 0))
(t···able mp-to-enter-terrain (u* swamp 2))
(table acp-to-create (fort (scout guard) 1))
(table acp-to-build (fort (scout guard) 1))
(table acp-to-attack ((scout guard) u* 1))
(table hit-chance ((scout guard) u* (30 60)) (fort u* 20))
(table damage (u*ble base-prod; Two nations on islands of a drawn map, free towns between them: soldiers
; take toİns by 2 3erekeeper (do last-sidkeeper (do last-se-dei-wins))
wins))
