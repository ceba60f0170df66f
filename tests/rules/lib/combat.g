; The movement game with combat: tanks and infantry fight with dice damage
; and hit chances, tanks fire at range over hills with ammunition, ships
; and bases protect what they hold, the river and the road change the
; odds, infantry retreats and loses tooling when hit, tanks wreck (into a
; wreck, or into infantry when a ship kills them) and infantry may vanish
; or leave a wreck, and bases go off like mines.

(game-module "combat"
  (title "Combat Rules"))

(include "base")

; Close combat and fire.
(table hit-chance
  (u* u* 50)
  (tank infantry 80)
  (u* wreck 100))
(table damage
  (u* u* 1)
  (tank infantry 1d3+1)
  (u* wreck 1))
(table fire-hit-chance
  (tank u* 60))
(table fire-damage
  (tank u* 2))

(add tank acp-to-fire 2)
(add tank range 4)
(add tank range-min 1)
(add tank hit-falloff-range 2)
(add tank fire-angle-max 20)
(add infantry acp-to-fire 1)
(add infantry range 2)
(table hit-at-max-range-effect
  (tank u* 50))

; Ammunition: infantry and tanks are hit by ammo, a shot uses one each.
(table hit-by
  ((infantry tank ship) ammo 1))
(table consumption-per-fire
  (tank ammo 1)
  (infantry ammo -1))
(table consumption-per-attack
  (u* ammo 1))
(table material-to-fire
  (tank fuel 1))

; Protection by transports, stacks and whole cells.
(table protection
  (infantry ship 80)
  (ship infantry 50)
  (tank base 0))
(table stack-protection
  (tank infantry 90))
(table cellwide-protection-against
  (base tank 70))
(table cellwide-protection-for
  (base infantry 80))

; Terrain effects, the river and the road included.
(table attack-terrain-effect
  (u* hills 120)
  (infantry river 90))
(table defend-terrain-effect
  (u* hills 50)
  (u* road 110))
(table fire-defend-terrain-effect
  (u* hills 80))

; Morale, retreat and tooling.
(add infantry morale-max 10)
(add infantry cxp-max 20)
(add tank cxp-max 10)
(table morale-hit
  (tank infantry 2))
(table morale-hit-by
  (tank infantry 3))
(table retreat-chance
  (tank infantry 40))
(table cxp-per-combat
  (u* u* 1))
(table tp-max
  (infantry tank 5))
(table tp-damage
  (infantry tank 1))

; Destruction: infantry vanishes or is left to the tables, tanks wreck.
(add infantry destruction-result ((3 vanish) (1 table)))
(add infantry wrecked-type wreck)
(table wrecked-type-if-killed
  (tank ship infantry))
(table occupant-escape-chance
  (ship infantry 100))

; Bases go off: hard at their cell, less next door, and out to range 3
; for infantry; hills burn to plains and the road is torn up.
(add base acp-to-detonate 1)
(add base hp-per-detonation 2)
(table detonation-damage-at
  (base u* 3))
(table detonation-damage-adjacent
  (base u* 2)
  (base infantry 50))
(table detonation-unit-range
  (base infantry 3))
(table detonation-terrain-range
  (base hills 2))
(table detonation-terrain-damage-chance
  (base (hills road) 100))
(table terrain-damaged-type
  (hills plains 3)
  (hills swamp 1)
  (road plains 1))

; ---- Capture ----
; Infantry takes tanks, ships and bases over by action; independent tanks
; come more easily.  A capture teaches both units something, and a tank
; taken over forgets half of what it knew.
(table acp-to-capture
  (infantry (tank ship base) 1))
(table capture-chance
  (infantry tank 60)
  (infantry (ship base) 100))
(table independent-capture-chance
  (infantry tank 90))
(table cxp-per-capture
  (infantry u* 3)
  (u* infantry 1))
(add tank cxp-on-capture-effect 50)

; ---- Withdrawal, surrender and counterattack ----
; Tanks see infantry step aside and wrecks give up; ships need the tech
; to be taken by surrender; attacked infantry never strikes back, and a tank
; needs two points to answer a tank.
(table withdraw-chance-per-attack
  (tank infantry 50))
(table surrender-chance-per-attack
  (tank wreck 50)
  (u* ship 40))
(add ship tech-to-own 1)
(table counterattack
  (u* infantry 0))
(table acp-to-defend
  (tank tank 2))
