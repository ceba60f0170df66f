; The movement game with zones of control: infantry holds a zone of range
; 1 against every mover, tanks one of range 2 against infantry, ships one
; of range 0; a zone may not be entered, and leaving or crossing one costs
; extra movement points.  Swamps weaken every zone.

(game-module "zones"
  (title "Movement Rules with Zones"))

(include "base")

(table zoc-range
  (infantry u* 1)
  (tank infantry 2)
  (ship u* 0))
(table mp-to-enter-zoc
  (u* u* -1))
(table mp-to-leave-zoc
  (u* u* 1))
(table mp-to-traverse-zoc
  (u* u* 2))
(table zoc-from-terrain-effect
  (u* swamp 50))
