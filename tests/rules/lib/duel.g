; The movement game fought by strengths: tanks hit hard and infantry holds
; well on hills, inside a base or beside tanks; seasoned infantry attacks
; better; a ship's infantry stiffens it; a wreck met in a cell is either
; rebuilt as a tank for the green side or cleared away; bases are advanced
; and fall to whoever beats their garrison.

(game-module "duel"
  (title "Combat by Strength"))

(include "base")

(set combat-model 1)

(add infantry attack 4)
(add infantry defend 3)
(add tank attack 8)
(add tank defend 5)
(add ship attack 2)
(add ship defend 2)
(add base defend 1)

(table damage
  (u* u* 1)
  (tank infantry 1d3+1))

; Modifiers: whole hundreds count, the rest is dropped.
(add infantry cxp-max 20)
(add infantry full-cxp-affects-attack 300)
(table terrain-affects-defense
  (u* hills 200)
  (infantry swamp 50))
(table transport-affects-defense
  (base infantry 300))
(table occupant-affects-defense
  (infantry ship 200))
(table neighbour-affects-attack
  (tank infantry 250))
(table neighbour-affects-defense
  (tank infantry 150))

; Encounters.
(add wreck encounter-result
  ((3 unit (tank 3) "The wreck is rebuilt.")
   (1 vanish)))
