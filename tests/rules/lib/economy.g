; Units that produce, extract and hand on materials, develop technology,
; tool up and work terrain, for the tests of the material, development
; and terrain actions.  Tests change single table entries where a case
; needs another value.

(game-module "economy" (title "Economy"))

(unit-type worker (acp-per-turn 6))
(unit-type depot)
(unit-type truck (acp-per-turn 4) (capacity 4))
(unit-type lab (acp-per-turn 4))
(unit-type smith (acp-per-turn 4))
(unit-type agent (acp-per-turn 4) (acp-to-change-side 2))
(unit-type rifle (cp 10) (tech-max 20) (tech-per-turn-max 32767)
  (tech-to-see 5) (tech-to-own 7) (tech-to-use 8) (tech-to-build 6))
(unit-type cannon (cp 10) (tech-max 30) (tech-to-see 4) (tech-to-build 9))

(material-type fuel)
(material-type ore)
(material-type gold (treasury true))

(advance-type gunpowder (rp 10))
(advance-type electricity (rp 10))

(terrain-type plain (capacity 16))
(terrain-type mine (capacity 16))
(terrain-type waste (capacity 16))
(terrain-type wall (subtype 1))
(terrain-type road (subtype 2))
(terrain-type snow (subtype 3))

; Stocks.
(table unit-storage-x
  (worker (fuel ore gold) (10 10 5))
  (depot (fuel ore) 100)
  (truck (fuel ore) 20)
  ((lab smith agent) fuel 10))

(table takes-from-treasury
  (u* gold 1))

(table terrain-initial-supply
  (mine ore 6))
(table terrain-storage-x
  (mine ore 50))

; Producing, extracting and transferring.
(table acp-to-produce (worker fuel 1))
(table material-per-production (worker fuel 8))
(table acp-to-extract (worker ore 2))
(table acp-to-load
  ((worker depot truck) (fuel ore) 1))
(table acp-to-unload
  ((worker depot truck) (fuel ore) 1)
  (worker ore 3))
(table change-on-exhaustion-chance (mine ore 100))
(table terrain-exhaustion-type (mine ore 2))

; Technology and tooling.
(table acp-to-develop (lab (rifle cannon) 2))
(table tech-per-develop (lab rifle 150) (lab cannon 100))
(table tech-crossover (rifle cannon 50))
(table acp-to-toolup (smith (rifle cannon) 1))
(table tp-per-toolup (smith rifle 3))
(table tp-max (smith rifle 10) (smith cannon 8))
(table tp-crossover (rifle cannon 50))
(table tp-to-build (smith rifle 6) (smith cannon 2))
; Cannons need gunpowder; electricity makes rifles obsolete.
(table advance-needed-to-build (cannon gunpowder 1))
(add rifle obsolete 1)

; Working terrain.
(table acp-to-add-terrain (worker (mine plain wall road snow) (3 1 2 2 1)))
(table acp-to-remove-terrain (worker (plain mine wall road snow) (1 1 2 2 1)))
(table alter-terrain-range (worker (plain mine waste wall road snow) 1))
(table consumption-per-add-terrain (mine fuel 1) (wall fuel 2))
(table material-per-remove-terrain (plain ore 4) (wall fuel 3) (snow ore 2))
(table coating-depth-max (plain snow 10))
(table coating-depth-min (plain snow 3))
