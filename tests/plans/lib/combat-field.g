; A small battlefield for the fighting tasks.  Troopers attack, shoot at
; one cell and take crates and trucks over; gunners only shoot, from three
; to four cells away, and take crates; snipers shoot back at both; a
; bunker can be hit but not damaged; trucks carry and move, depots carry
; and stay; a turret takes crates over but never moves.  The blues trust
; the greens, nobody else trusts anybody, and nobody sees everything.
(game-module "combat-field"
  (title "Field"))

(unit-type trooper (char "t") (hp-max 4) (acp-per-turn 4) (acp-to-fire 2))
(unit-type gunner (char "g") (hp-max 4) (acp-per-turn 4) (acp-to-fire 1)
  (range 4) (range-min 3))
(unit-type sniper (char "s") (hp-max 2) (acp-per-turn 2) (acp-to-fire 1) (range 2))
(unit-type bunker (char "b") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 4))
(unit-type truck (char "k") (hp-max 3) (acp-per-turn 12) (capacity 4) (range 0))
(unit-type depot (char "d") (hp-max 5) (acp-per-turn 1) (speed 0) (capacity 4))
(unit-type crate (char "c") (hp-max 1) (acp-per-turn 0) (speed 0))
(unit-type turret (char "u") (hp-max 4) (acp-per-turn 2) (speed 0))

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))

; Close combat: troopers hit everything that fights or carries, damage all
; but the bunker; snipers hit and damage troopers and gunners.
(table acp-to-attack
  (u* u* 0)
  (trooper (trooper gunner sniper bunker truck depot turret) 1))
(table hit-chance
  (trooper (trooper gunner sniper bunker truck depot turret) 50)
  (sniper (trooper gunner) 50))
(table damage
  (trooper (trooper gunner sniper truck depot turret) 1)
  (sniper (trooper gunner) 1))

; Fire: the gunner hits the bunker without damaging it; crates are never
; hit by fire.
(table fire-hit-chance
  (u* u* 0)
  (trooper (gunner sniper bunker truck) 60)
  (gunner (trooper gunner sniper bunker truck depot) 70)
  (sniper (trooper gunner) 60))
(table fire-damage
  (u* u* 0)
  (trooper (gunner sniper bunker truck) 1)
  (gunner (trooper gunner sniper truck depot) 2)
  (sniper (trooper gunner) 1))

; Capture.
(table acp-to-capture
  (trooper (crate truck) 1)
  (gunner crate 1)
  (turret crate 1))
(table capture-chance
  (trooper (crate truck) 50)
  (gunner crate 50)
  (turret crate 50))

(area 24 12
  (terrain "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a"))

(side 1 (name "Blues") (adjective "blue") (trusts 0 0 0 1))
(side 2 (name "Reds") (adjective "red"))
(side 3 (name "Greens") (adjective "green"))

(trooper 8 5 1 (sym hero))
