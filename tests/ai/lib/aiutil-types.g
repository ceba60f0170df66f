; A small game for the utility predicates: a brawler that only attacks, an
; archer that only fires, a catcher that only captures (and independents
; only), a rock that nothing can damage, a barge that shows its occupants
; and a hut, with two stocked materials.
(game-module "aiutil-types"
  (title "Utility predicates"))

(unit-type brawler (char "b") (hp-max 10) (acp-per-turn 2) (attack 10))
(unit-type archer (char "a") (hp-max 4) (acp-per-turn 2) (acp-to-fire 1)
  (range 3) (range-min 1) (hit-falloff-range 2))
(unit-type catcher (char "c") (hp-max 3) (acp-per-turn 2))
(unit-type rock (char "r") (hp-max 20) (acp-per-turn 1)
  (range 5) (range-min 4) (hit-falloff-range 2))
(unit-type barge (char "g") (hp-max 5) (acp-per-turn 2) (capacity 4) (see-occupants true))
(unit-type hut (char "h") (hp-max 5) (acp-per-turn 0) (capacity 2))

(material-type fuel)
(material-type ammo)

(terrain-type plains (char "+") (capacity 8))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))

(table acp-to-attack (u* u* 0) (brawler u* 1))
(table hit-chance (brawler u* 50))
(table damage (brawler u* 2d6+1) (brawler rock 0) (archer hut 1d3))
(table attack-range (brawler archer 2))
(table fire-hit-chance (archer u* 60))
(table fire-damage (archer brawler 3) (archer archer 3) (archer catcher 3) (archer rock 0)
  (archer barge 3))
(table hp-min (brawler catcher 2) (archer hut 1))

(table capture-chance (brawler hut 20))
(table acp-to-capture (catcher hut 1))
(table independent-capture-chance (catcher hut 30))

(table unit-storage-x (brawler fuel 10) (brawler ammo 4))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(brawler 3 3 1 (sym hitter))
(catcher 4 3 1 (sym grabber))
(brawler 5 3 2 (sym other-hitter))
