; The types of bench/autogame's economic game: the soldiers, riders and
; towns of "autogame", with towns that work the cells around them, grow and
; starve, and sides that research advances from their treasuries.  Wood is
; converted into gold and food, the people of the land may go over to
; soldiers, and units produce and share what they hold.  The benchmark
; writes the area, the sides and the units itself.

(game-module "autoecon"
  (title "Autogame economy types"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (vision-range 1))
(unit-type rider (char "r") (hp-max 3) (acp-per-turn 4) (vision-range 2))
(unit-type town (char "t") (hp-max 20) (acp-per-turn 1) (vision-range 1) (capacity 8)
  (advanced 1) (reach 2) (use-own-cell 1) (acp-independent 1))

(material-type food (char "f"))
(material-type gold (char "g") (treasury 1) (initial-treasury 60))
(material-type wood (char "w"))
(material-type folk (char "p") (people 100))

(terrain-type plains (char "+") (capacity 16) (people-max 3))
(terrain-type forest (char "%") (capacity 16) (people-max 2))
(terrain-type hills (char "^") (capacity 16) (people-max 1))

(advance-type agriculture (rp 20))
(advance-type writing (rp 30))
(advance-type trade (rp 45))
(advance-type masonry (rp 25))
(advance-type riding (rp 35))

(set side-can-research true)
(side-defaults (current-advance 0))

(table mp-to-enter-terrain
  (u* forest 2)
  (u* hills 2))
(table unit-capacity-x
  (town (soldier rider) 4))
(table unit-size-as-occupant
  (u* u* 1))

; Research: every point costs gold; later advances need earlier ones.
(table advance-consumption-per-rp
  (a* gold 1))
(table advance-needed-to-research
  (writing agriculture 1)
  (trade writing 1)
  (riding masonry 1))
(table advance-needed-to-build
  (rider riding 1))
(table advance-add-production
  (agriculture food 1)
  (trade gold 1))
(table advance-multiply-production
  (masonry wood 150))
(table advance-add-maxcells
  (town writing 1))

; Towns: what the land gives, what they store and eat, how they grow.
(table terrain-production
  (plains food 3)
  (forest (food wood) (1 2))
  (hills gold 1))
(table unit-storage-x
  (town (food gold wood) (60 20 40))
  (u* food 6))
(table unit-consumption-per-size
  (town food 2))
(table unit-consumption-to-grow
  (town food 4))
(table size-limit-without-advance
  (town trade 6))
(table takes-from-treasury
  (town gold 1))
(table occupant-add-production
  (soldier food 1))

; The wood a town makes is converted into gold and food.
(table conversion
  (wood (gold food) 1))
(table conversion-default
  (wood gold 1)
  (wood food 3))

; The economy: units make and eat, and share with their neighbours.
(table base-production
  (town gold 1)
  (soldier food 1))
(table base-consumption
  (soldier food 1))

; Building: towns make soldiers from food.
(table acp-to-create
  (town soldier 1))
(table consumption-on-creation
  (soldier food 10))

; People go over to soldiers standing with them.
(table people-surrender-chance
  (soldier t* 20))
(set people true)
