; The types of the games that bench/autogame plays: foot soldiers, fast
; riders and towns that carry them, on plains, forest and hills.  The
; benchmark writes the area, the sides and the units itself.

(game-module "autogame"
  (title "Autogame types"))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (vision-range 1))
(unit-type rider (char "r") (hp-max 3) (acp-per-turn 4) (vision-range 2))
(unit-type town (char "t") (hp-max 20) (acp-per-turn 1) (vision-range 1) (capacity 8))

(terrain-type plains (char "+") (capacity 16))
(terrain-type forest (char "%") (capacity 16))
(terrain-type hills (char "^") (capacity 16))

(table mp-to-enter-terrain
  (u* forest 2)
  (u* hills 2))
(table unit-capacity-x
  (town (soldier rider) 4))
(table unit-size-as-occupant
  (u* u* 1))
