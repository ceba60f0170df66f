; The unit, material and terrain types of the service-search comparison
; games: walkers on land, fliers in the air and boats on the sea, all
; burning fuel; depots, forts, tenders and boats that supply and repair
; them from different ranges, and transports to ride in.  A tender mends
; only what it carries, and a walker cannot board one.  Walkers never
; enter the sea, nor boats and tenders the land.
(game-module "fast-types" (title "Service search types"))

(unit-type walker (char "w") (hp-max 10) (acp-per-turn 3) (ground true))
(unit-type flier (char "f") (hp-max 10) (acp-per-turn 6) (air true))
(unit-type boat (char "b") (hp-max 10) (acp-per-turn 4) (naval true) (capacity 4))
(unit-type depot (char "d") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 8))
(unit-type fort (char "o") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 2))
(unit-type tender (char "t") (hp-max 10) (acp-per-turn 3) (naval true) (capacity 4))

(material-type fuel)
(material-type ammo)

(terrain-type land (char "+") (capacity 16))
(terrain-type sea (char "~") (capacity 16) (liquid true))

(table unit-size-in-terrain (u* t* 1))
(table mp-to-enter-terrain (walker sea 99) ((boat tender) land 99))
(table unit-size-as-occupant (u* u* 99)
  (walker (boat depot fort) 1) (flier (depot tender) 1) (boat depot 1))
(table base-consumption (flier fuel 1))
(table consumption-per-move ((walker flier boat tender) fuel 1))
(table unit-storage-x (u* fuel 24) (u* ammo 10))
(table auto-repair
  (depot (walker flier) 10) (fort walker 10) (tender (walker flier boat) 10) (boat boat 5))
(table auto-repair-range (fort walker 2) (tender (walker flier) -1) (boat boat 1))
