; A small game for the interface: soldiers that fight, capture camps and
; blow themselves up as sappers, ships that carry soldiers and carriers
; that carry ships, a town that builds soldiers, uses the cells around it
; and never moves, fuel that ships burn and that converts into ore, a few
; advances and a doctrine, and three sides of which the first two trust
; each other.
(game-module "ui-game"
  (title "Interface"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type sapper (char "x") (hp-max 2) (acp-per-turn 4) (acp-to-detonate 1)
  (hp-per-detonation 2))
(unit-type ship (char "S") (hp-max 8) (acp-per-turn 4) (capacity 4))
(unit-type carrier (char "C") (hp-max 10) (acp-per-turn 4))
(unit-type town (char "@") (hp-max 10) (acp-per-turn 2) (speed 0) (advanced true)
  (reach 2) (cp 1))
(unit-type camp (char "c") (hp-max 2) (acp-per-turn 1))

(material-type fuel)
(material-type ore)
(material-type coal)

(terrain-type plains (char "+") (capacity 16))

(advance-type iron (rp 10))
(advance-type iron-working (rp 20))
(advance-type wheel (rp 5))
(advance-type copper (rp 5))
(advance-type bronze (rp 5))
(advance-type steel (rp 5))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x
  (ship (soldier sapper) 4)
  (carrier ship 2)
  (town (soldier ship) 4))
(table mp-to-enter-unit (u* u* 1))

(table unit-storage-x
  (u* fuel 10)
  (ship fuel 20)
  (carrier fuel 40))
(table base-consumption
  (ship fuel 1))
(table conversion
  (fuel (ore coal) 2))

(table acp-to-create (town soldier 1))
(table acp-to-build (town soldier 1))
(table create-range (town soldier 1))
(table build-range (town soldier 1))

(table acp-to-attack (soldier (soldier sapper camp ship) 1))
(table hit-chance (u* u* 50))
(table damage (u* u* 1))
(table acp-to-capture (soldier camp 1))
(table capture-chance (soldier camp 100))
(table detonation-damage-at (sapper u* 1))

(set see-all true)

(area 12 8
  (terrain
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"))

(doctrine steady (resupply-percent 50) (construction-run (soldier 3)))

(side 1 (name "Ones") (adjective "one") (trusts 0 0 1) (default-doctrine steady))
(side 2 (name "Twos") (adjective "two") (trusts 0 1))
(side 3 (name "Threes") (adjective "three"))

(soldier 4 3 1 (sym trooper))
(carrier 6 3 1 (sym flattop))
(ship 6 3 1 (sym cutter) (in flattop))
(soldier 6 3 1 (sym marine) (in cutter))
(town 8 5 1 (sym hometown))
(soldier 5 5 2 (sym ally))
(soldier 4 2 3 (sym enemy))
(camp 7 1 3 (sym outpost))
