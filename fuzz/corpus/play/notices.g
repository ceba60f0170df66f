; The random-terrain game with notices and movies for the actions its
; machine players take: entries by action, by acting and performing type
; (names, u*, symbols bound to a type), composed texts, and elements that
; are not lists, which are passed over.
(game-module "fuzz-notices"
  (title "Notices")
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

(unit-type scout (char "c") (hp-max 2) (acp-per-turn 3) (cp 2) (vision-range 2)
  (start-with 1))
(unit-type guard (char "g") (hp-max 4) (acp-per-turn 1) (cp 4) (vision-range 1)
  (start-with 1))
(unit-type fort (char "f") (hp-max 15) (acp-per-turn 1) (cp 1) (vision-range 2)
  (speed 0) (capacity 4) (start-with 1) (point-value 3) (can-research true))

(add t* capacity 4)
(table unit-size-as-occupant (u* u* 1))
(table mp-to-enter-terrain (u* swamp 2))
(table acp-to-create (fort (scout guard) 1))
(table acp-to-build (fort (scout guard) 1))
(table acp-to-attack ((scout guard) u* 1))
(table hit-chance ((scout guard) u* (30 60)) (fort u* 20))
(table damage (u* u* 1))
(table acp-to-capture (guard fort 1))
(table capture-chance (guard fort 30))
(table unit-storage-x (fort gold 50))
(table base-production (fort gold 3))

(table favored-terrain (u* t* 0) (u* (plains hills) 100))
(set country-radius-min 2)
(set country-radius-max 3)
(set country-separation-min 5)

(scorekeeper (do last-side-wins))

(define recon scout)
(define second 1)

(set action-notices
  '(7 "stray" ((move recon u*) ("Moved: " unit "."))
    ((move second u*) (unit " marched " 2 " cells, " actee))
    ((attack u* guard) "Guard hit.")
    (attack (actee " was hit by " unit))
    ((capture guard fort) ("Fort taken by " unit " " bogus (1) "."))
    (create "Made.") (build ("Built: " actee)) 9 (research "Learnt.")))

(set action-movies
  '(5 ((move) (sound "step")) ((attack guard) "Clash.") (capture (sound "horn"))))
