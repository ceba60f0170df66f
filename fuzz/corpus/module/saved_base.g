(game-module ""
  (filename "base-save.g")
 )
(unit-type infantry
  (acp-max 6)
  (acp-min -2)
  (acp-per-turn 4)
  (char "i")
  (hp-max 4)
  (speed-damage-effect ((1 50) (4 100)))
 )
(unit-type wreck
  (char "w")
  (hp-max 2)
 )
(unit-type tank
  (acp-per-turn 6)
  (char "t")
  (free-mp 1)
  (hp-max 6)
  (speed 150)
  (wrecked-type 1)
 )
(unit-type ship
  (acp-per-turn 6)
  (capacity 4)
  (char "s")
  (hp-max 8)
  (speed-wind-effect ((0 ((0 100) (4 200))) ((1 2) 80) (3 50)))
 )
(unit-type base
  (acp-per-turn 1)
  (capacity 8)
  (char "b")
  (hp-max 10)
  (speed 0)
  (advanced 1)
 )
(material-type fuel
 )
(material-type ammo
 )
(terrain-type plains
  (capacity 16)
  (char "+")
 )
(terrain-type hills
  (capacity 16)
  (char "^")
 )
(terrain-type swamp
  (capacity 16)
  (char "=")
 )
(terrain-type sea
  (capacity 16)
  (char ".")
  (liquid 1)
 )
(terrain-type river
  (subtype 1)
 )
(terrain-type road
  (subtype 2)
 )
(terrain-type snow
  (subtype 3)
 )
(table consumption-per-move  ; 0
  (u* fuel (0 0 1 0 0))
)
(table ferry-on-entry  ; 2
  (ship tank 1)
)
(table ferry-on-departure  ; 2
  (ship tank 1)
)
(table material-to-move  ; 0
  (u* fuel (0 0 1 0 0))
)
(table mp-to-enter-terrain  ; 1
  ((infantry wreck tank) plains 1)
  ((infantry wreck tank) hills 2)
  ((infantry wreck tank) swamp 3)
  ((infantry wreck tank) sea 1)
  ((infantry wreck tank) river 2)
  ((infantry wreck tank) road 0)
  ((infantry wreck tank) snow 1)
  (ship plains 99)
  (ship hills 99)
  (ship swamp 99)
  (ship sea 1)
  (ship river 2)
  (ship road 0)
  (ship snow 1)
  (base plains 1)
  (base hills 2)
  (base swamp 3)
  (base sea 1)
  (base river 2)
  (base road 0)
  (base snow 1)
)
(table mp-to-enter-unit  ; 0
  (infantry ship 1)
  (tank ship 1)
)
(table mp-to-leave-terrain  ; 0
  ((infantry wreck tank ship base) (hills snow) 1)
)
(table mp-to-leave-unit  ; 0
  (infantry ship 1)
  (tank ship 1)
)
(table mp-to-traverse  ; -1
  (infantry (river road) 0)
  (tank road 0)
)
(table occupant-adds-speed  ; 0
  (ship infantry 10)
)
(table occupant-multiplies-speed  ; 100
  (ship tank 150)
)
(table unit-initial-supply  ; 0
  (u* fuel (0 0 10 0 0))
  (u* ammo 5)
)
(table unit-capacity-x  ; 0
  (ship (infantry tank) 2)
  (base u* 4)
  (base (wreck base) 0)
)
(table unit-size-as-occupant  ; 1
)
(table unit-storage-x  ; 0
  (u* fuel (0 0 10 0 0))
  (u* ammo 5)
)
(table vanishes-on  ; 0
  ((infantry wreck tank) sea 1)
)
(table wrecks-on  ; 0
  (tank swamp 1)
)
(set synthesis-methods 'nil)
(world 360 (daylight-fraction 50) (twilight-fraction 60))
(area 12 8)
(area (terrain
  (by-name (plains 0) (hills 1) (swamp 2) (sea 3) (river 4)
    (road 5) (snow 6))
  "12a"
  "12a"
  "12a"
  "12a"
  "4abc2d4a"
  "12a"
  "12a"
  "12a"
))
(area (aux-terrain river
  "12a"
  "12a"
  "12a"
  "8ae3a"
  "9a<2a"
  "12a"
  "12a"
  "12a"
))
(area (aux-terrain road
  "12a"
  "12a"
  "12a"
  "12a"
  "4acq6a"
  "12a"
  "12a"
  "12a"
))
(area (aux-terrain snow
  "12a"
  "12a"
  "12a"
  "3ab8a"
  "12a"
  "12a"
  "12a"
  "12a"
))
 ; 4 sides including the independent 0 side.
(side 1
  (name "Reds")
  (adjective "red")
  (emblem-name "blue")
  (ever-active false)
  (advantage 0)
  (advantage-min 0)
  (advantage-max 0)
  (current-advance 0)
  (trusts 0 0 1 0)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
(side 2
  (name "Blues")
  (adjective "blue")
  (emblem-name "red")
  (ever-active false)
  (advantage 0)
  (advantage-min 0)
  (advantage-max 0)
  (current-advance 0)
  (trusts 0 1 0 0)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
(side 3
  (name "Greens")
  (adjective "green")
  (emblem-name "yellow")
  (ever-active false)
  (advantage 0)
  (advantage-min 0)
  (advantage-max 0)
  (current-advance 0)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
(independent-units
  (name "Independents")
  (noun "Independent")
  (plural-noun "Independents")
  (adjective "independent")
  (color "black,black,white")
  (emblem-name "none")
  (ever-active false)
  (advantage 0)
  (advantage-min 0)
  (advantage-max 0)
  (current-advance 0)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
 ; 9 units
(unit-defaults)
(infantry 2 5 0 (# 9) (sym lone-infantry) (m 0 5)
  (plan Passive 0))

(infantry 2 3 1 (# 1) (sym red-infantry) (m 0 5)
  (plan Passive 0))
(tank 3 3 1 (# 2) (sym red-tank) (m 10 5)
  (plan Passive 0))
(ship 6 3 1 (# 3) (sym red-ship) (m 0 5)
  (plan Passive 0))
(infantry 6 3 1 (# 4) (in 3) (sym red-sailor) (m 0 5)
  (plan Passive 0))
(base 9 5 1 (# 5) (sym red-base) (m 0 5) (size 1)
  (plan Passive 0))

(infantry 8 5 2 (# 6) (sym blue-infantry) (m 0 5)
  (plan Passive 0))

(infantry 10 3 3 (# 7) (sym green-infantry) (m 0 5)
  (plan Passive 0))
(tank 4 5 3 (# 8) (sym green-tank) (m 10 5)
  (plan Passive 0))



