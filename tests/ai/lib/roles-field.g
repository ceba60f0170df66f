; A small field for roles and replanning.  Guards and sentries help defend
; bases (guards can also fight and take a base back, sentries cannot hurt
; anything); bases make guards and never move; raiders fight guards;
; scouts explore and vanish in marsh; settlers make towns (which make
; settlers again), advanced cities and shacks; villagers load food from
; granaries.  Water holds nobody.  Three advances may be researched.  The Twos are the Ones' enemies.
(game-module "roles-field"
  (title "Roles"))

(unit-type guard (char "g") (hp-max 4) (acp-per-turn 2) (ai-tactical-range 3))
(unit-type sentry (char "e") (hp-max 4) (acp-per-turn 2))
(unit-type base (char "b") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 4)
  (ai-peace-garrison 1) (ai-war-garrison 2))
(unit-type raider (char "r") (hp-max 4) (acp-per-turn 2))
(unit-type scout (char "s") (hp-max 2) (acp-per-turn 4))
(unit-type settler (char "c") (hp-max 2) (acp-per-turn 2))
(unit-type town (char "t") (hp-max 5) (acp-per-turn 1) (speed 0))
(unit-type city (char "y") (hp-max 5) (acp-per-turn 1) (speed 0) (advanced true))
(unit-type shack (char "k") (hp-max 1) (acp-per-turn 0) (speed 0))
(unit-type villager (char "v") (hp-max 2) (acp-per-turn 2))
(unit-type granary (char "n") (hp-max 3) (acp-per-turn 0) (speed 0))

(material-type wood)
(material-type food)

(advance-type farming)
(advance-type masonry)
(advance-type sailing)

(terrain-type plains (char "+") (capacity 16))
(terrain-type water (char "~") (capacity 0))
(terrain-type marsh (char "m") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table vanishes-on (scout marsh 1))

(table protection ((guard sentry) base 50))
(table acp-to-attack (u* u* 0) (guard (base raider) 1) (raider guard 1))
(table hit-chance (guard (base raider) 50) (raider guard 50))
(table damage (guard (base raider) 1) (raider guard 1))
(table acp-to-capture (guard base 1))
(table capture-chance (guard base 30))

(table acp-to-create (base guard 1) (settler (town city shack) 1) (town settler 1))
(table acp-to-load (villager food 1))
(table acp-to-unload (granary food 1))

(area 20 10
  (terrain "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
