; A small field for the decisions on single units: workshops that never
; move and make the four kinds of mobile unit, villagers that make them
; too (and workshops) and load ore, a totem with no action points that
; hands out ore, and four
; materials: ore and iron kept in the treasury and taken from it by
; workshops, gold kept there but never taken, food kept by the units only.
; Soldiers use up some of each.  The two sides are enemies.
(game-module "decide-field"
  (title "Decisions"))

(unit-type works (char "w") (hp-max 10) (acp-per-turn 3) (speed 0) (capacity 8))
(unit-type villager (ground true) (char "v") (hp-max 2) (acp-per-turn 2) (cp 4))
(unit-type colonist (ground true) (char "c") (hp-max 2) (acp-per-turn 2) (cp 4))
(unit-type soldier (ground true) (char "s") (hp-max 2) (acp-per-turn 2) (cp 4))
(unit-type explorer (ground true) (char "e") (hp-max 2) (acp-per-turn 4) (cp 4))
(unit-type guard (ground true) (char "g") (hp-max 2) (acp-per-turn 2) (cp 4))
(unit-type totem (char "t") (hp-max 2) (acp-per-turn 0))

(material-type ore (treasury true))
(material-type gold (treasury true))
(material-type food)
(material-type iron (treasury true))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table acp-to-create
  ((works villager) (villager colonist soldier explorer guard) 1)
  (villager works 1))
(table cp-on-creation (u* u* 1))
(table acp-to-build
  ((works villager) (villager colonist soldier explorer guard) 1))
(table build-range (works u* 1))
(table consumption-on-creation (soldier (ore gold food iron) (2 5 4 1)))
(table takes-from-treasury (u* m* 0) (works (ore food iron) 1))
(table acp-to-load (villager ore 1))
(table acp-to-unload (totem ore 1))

(area 20 12
  (terrain "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
