; A small game for the supply tests: depots that spread a supply potential,
; consumers that want fuel, ammunition and food, a transport, units that
; interdict other sides' supply, and terrain with deterioration, a border
; type and a road.  Fuel and ammunition behave alike and form one class;
; food deteriorates differently in swamps and forms a class of its own;
; water is supplied by nobody.  The area, the sides, their trust and the
; control of cells are set up by each test.

(game-module "supply"
  (title "Supply Test Game"))

(unit-type depot (hp-max 10))
(unit-type soldier (hp-max 4))
(unit-type truck (hp-max 6) (capacity 8))
(unit-type raider (hp-max 3))
(unit-type hungry (hp-max 2))
(unit-type stoic (hp-max 2))

(material-type fuel)
(material-type ammo)
(material-type food)
(material-type water)

(terrain-type plain (capacity 100))
(terrain-type swamp (capacity 100))
(terrain-type river (subtype 1))
(terrain-type road (subtype 2))

(table unit-storage-x
  (u* (fuel ammo food water) 100))

; Depots supply the three materials.
(table supply-potential
  (depot (fuel ammo food) 60))
(table supply-potential-terrain-effect
  (depot swamp 50))
(table occupant-supply-potential
  (depot truck 80))

(table supply-deterioration
  (plain (fuel ammo food) 2)
  (swamp (fuel ammo) 30)
  (swamp food 40)
  (river (fuel ammo food) 7)
  (road (fuel ammo food) 0))

(table supply-enemy-interdiction
  (plain (fuel ammo food) 20))
(table supply-neutral-interdiction
  (plain (fuel ammo food) 10))
(table supply-interdiction-at
  (raider (plain swamp) 30))
(table supply-interdiction-adjacent
  (raider (plain swamp) 12))

; Depots keep 10 and give the rest; consumers want up to 20.
(table supply-out-threshold
  (depot (fuel ammo food) 10))
(table supply-in-threshold
  ((soldier hungry stoic truck) (fuel ammo food) 20))
(table supply-in-weight
  (hungry (fuel ammo food) 10)
  (stoic (fuel ammo food) 0))
(table supply-starve-weight
  (hungry (fuel ammo food) 10)
  (stoic (fuel ammo food) 0))

; Soldiers count fuel three times as much as ammunition in their figures.
(table supply-importance
  (soldier fuel 3)
  (soldier ammo 1))
