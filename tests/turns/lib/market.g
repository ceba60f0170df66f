; Types for the tests of the economy, self-builds, the temperature and the
; people: units that make, store and share food, a treasury material, two
; kinds of people, huts that build themselves and a beast that suffers in
; the cold.  Tests place the units and change single table entries where a
; case needs another value.

(game-module "market" (title "Market"))

(unit-type giver (acp-per-turn 2) (capacity 2))
(unit-type taker (acp-per-turn 2))
(unit-type hut (cp 6) (cp-per-self-build 2) (cp-to-self-build 2))
(unit-type beast (hp-max 5) (acp-per-turn 2)
  (temperature-attrition ((-20 300) (0 150) (10 0))))

(material-type food)
(material-type gold (treasury true))
(material-type folk (people 1))
(material-type serfs (people 1))

(terrain-type plain (capacity 16))
(terrain-type hill (capacity 16))
(terrain-type ice (capacity 16) (people-max 10))

(table unit-size-as-occupant
  (u* u* 1))
(table unit-capacity-x
  (giver u* 2))

(table unit-storage-x
  (giver food 100)
  (taker food 500))
(table in-length
  (u* m* 3))
(table out-length
  (u* m* 3))
(table terrain-storage-x
  (t* (folk serfs food) 1000))
(table temperature-protection
  (giver beast 1))
