; Every type form, add forms, each shape of table clause, and the
; define, set and undefine forms.

(game-module "types" (title "Type Forms"))

(unit-type infantry (name "Infantry") (hp-max 3) (speed 50) (char "i")
  (zz-secret 9)
  (notes ("walks" "slowly")))
(unit-type armor (hp-max 10) (acp-per-turn 4))
(unit-type ship (help "floats"))

(material-type food (people 2))
(material-type fuel)

(terrain-type plains (char "+"))
(terrain-type sea)
(terrain-type river (subtype 1))
(terrain-type road (subtype 2))

(advance-type wheel (rp 10))
(advance-type sail (name "Sailing"))

(add infantry cp 5)
(add (armor ship) cp (20 30))
(add u* image-name "soldier")
(add (food fuel) treasury 1)
(add sea char "~")
(add wheel help "round")

(define half 50)
(define land-units (infantry armor))

(table hit-chance
  half
  (infantry armor 60)
  (armor (infantry ship) 70)
  (ship (infantry armor) (10 20)))

(table mp-to-enter-terrain
  2
  ((infantry armor) plains 1)
  ((infantry armor) sea (40 50))
  ((ship) (plains sea) ((9 0)))
  (u* river 3)
  (land-units road (4 5)))

(table hit-chance add
  (ship ship 99))

(table base-production
  (u* food 1)
  ((infantry) (food fuel) 2))

(table damage
  (armor infantry 2d6+1))

(table advance-needed-to-build
  (ship sail 1))

(table zz-basic-hit-worth
  (infantry armor 5))

(set last-turn 100)
(set initial-date "Jan 1900")
(set calendar (usual "month"))
(define counter 1)
(set counter 2)
(define temp 9)
(undefine temp)
