; A small game for the movement rules: a hexagonal area (a wrapping one
; with the variant), terrains of different costs, one that land units
; vanish on and one that tanks wreck on, a river border, a road and a snow
; coating, five unit types and two materials, three sides of which the
; first two trust each other, and units placed on the map and in a ship.

(game-module "base"
  (title "Movement Rules")
  (variants
    ("Wrapping" wrap "The area wraps around the world east-west." false
      (true (world 12)))))

; Unit types (the wreck first, so that the tank can name it).  Infantry may run into debt and caps its points; the tank
; needs fuel to move and wrecks into a wreck; the ship carries land units
; and feels the wind; the base is advanced and never moves.
(unit-type infantry (char "i") (hp-max 4) (acp-per-turn 4) (acp-min -2) (acp-max 6)
  (speed-damage-effect ((1 50) (4 100))))
(unit-type wreck (char "w") (hp-max 2))
(unit-type tank (char "t") (hp-max 6) (acp-per-turn 6) (speed 150) (free-mp 1)
  (wrecked-type wreck))
(unit-type ship (char "s") (hp-max 8) (acp-per-turn 6) (capacity 4)
  (speed-wind-effect ((0 ((0 100) (4 200))) ((1 2) 80) (3 50))))
(unit-type base (char "b") (hp-max 10) (acp-per-turn 1) (speed 0) (advanced true)
  (capacity 8))

(material-type fuel)
(material-type ammo)

; Cell terrains, then a border, a connection and a coating.
(terrain-type plains (char "+") (capacity 16))
(terrain-type hills (char "^") (capacity 16))
(terrain-type swamp (char "=") (capacity 16))
(terrain-type sea (char ".") (capacity 16) (liquid true))
(terrain-type river (subtype border))
(terrain-type road (subtype connection))
(terrain-type snow (subtype coating))

(table mp-to-enter-terrain
  (u* hills 2)
  (u* swamp 3)
  (u* river 2)
  (u* road 0)
  (u* snow 1)
  (ship (plains hills swamp) 99))
(table mp-to-leave-terrain
  (u* hills 1)
  (u* snow 1))
(table mp-to-traverse
  ((infantry tank) road 0)
  (infantry river 0))
(table vanishes-on
  ((infantry tank wreck) sea true))
(table wrecks-on
  (tank swamp true))

; The ship carries land units; the base shelters everything.
(table unit-capacity-x
  (ship (infantry tank) 2)
  (base (infantry tank ship) 4))
(table unit-size-as-occupant
  (u* u* 1))
(table mp-to-leave-unit
  ((infantry tank) ship 1))
(table mp-to-enter-unit
  ((infantry tank) ship 1))
(table ferry-on-departure
  (ship infantry 2)
  (ship tank 1))
(table ferry-on-entry
  (ship infantry 2)
  (ship tank 1))
(table occupant-adds-speed
  (ship infantry 10))
(table occupant-multiplies-speed
  (ship tank 150))

(table material-to-move
  (tank fuel 1))
(table consumption-per-move
  (tank fuel 1))
(table unit-storage-x
  (tank fuel 10)
  (u* ammo 5))
(table unit-initial-supply
  (tank fuel 10)
  (u* ammo 5))

(area 12 8
  (terrain
    "12a"
    "12a"
    "12a"
    "12a"
    "4abcdd4a"
    "12a"
    "12a"
    "12a")
  (aux-terrain river
    "12a"
    "12a"
    "12a"
    "12a"
    "9a32,2a"
    "12a"
    "12a"
    "12a")
  (aux-terrain road
    "12a"
    "12a"
    "12a"
    "12a"
    "4ac6a"
    "12a"
    "12a"
    "12a")
  (aux-terrain snow
    "12a"
    "12a"
    "12a"
    "3ab8a"
    "12a"
    "12a"
    "12a"
    "12a"))

(side 1 (name "Reds") (adjective "red") (trusts 0 0 1))
(side 2 (name "Blues") (adjective "blue") (trusts 0 1))
(side 3 (name "Greens") (adjective "green"))

(infantry 2 3 1 (sym red-infantry))
(tank 3 3 1 (sym red-tank))
(ship 6 3 1 (sym red-ship))
(infantry 6 3 1 (sym red-sailor) (in red-ship))
(base 9 5 1 (sym red-base))
(infantry 8 5 2 (sym blue-infantry))
(infantry 10 3 3 (sym green-infantry))
(tank 4 5 3 (sym green-tank))
(infantry 2 5 0 (sym lone-infantry))
