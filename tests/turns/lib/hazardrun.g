; Two sides whose units spy, have accidents, wear down in the swamp,
; revolt, surrender, recover, repair each other, upgrade, and come into
; and leave the world, for games played through the run pass.

(game-module "hazardrun"
  (title "Hazards through the run pass"))

(unit-type soldier (char "s") (hp-max 10) (acp-per-turn 2) (hp-recovery 50)
  (morale-max 10) (morale-recovery 50) (revolt-chance 300))
(unit-type scout (char "c") (hp-max 4) (acp-per-turn 4) (spy-chance 5000) (spy-range 3)
  (auto-upgrade-to soldier))
(unit-type camp (char "b") (hp-max 20) (acp-per-turn 1) (capacity 4))

(terrain-type plains (char "+") (capacity 16))
(terrain-type swamp (char "w") (capacity 16))

(table unit-capacity-x
  (camp (soldier scout) 2))
(table unit-size-as-occupant
  (u* u* 1))
(table spy-track-chance
  (scout u* 5000))
(table accident-hit-chance
  (soldier swamp 3000))
(table accident-damage
  (soldier swamp 2))
(table attrition
  (u* swamp 50))
(table surrender-chance
  (camp scout 3000))
(table surrender-range
  (camp scout 1))
(table auto-repair
  (camp soldier 100))
(table turn-to-change-type
  (scout soldier 6))

(area 12 8
  (terrain
    "12a"
    "12a"
    "12b"
    "12b"
    "12a"
    "12a"
    "12b"
    "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 3 3 1 (sym red-soldier))
(soldier 4 4 1 (sym red-swamper))
(camp 4 3 1 (sym red-camp))
(scout 5 3 2 (sym blue-scout))
(scout 6 4 2 (sym blue-spy))
(soldier 7 3 2 (sym blue-soldier) (disappear 4))
(scout -6 -5 1 (sym red-latecomer) (appear 3))
