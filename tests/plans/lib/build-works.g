; A small game for the build and develop tasks: a factory that makes units
; inside itself, a yard that can only put them down outside, a robot that
; acts without action points, a barge to carry half-made units, and four
; kinds of product: tanks, which need steel to start; jets, whose tech a
; factory can raise; rockets, whose tech nobody here can raise; and ships
; and bunkers, which need tooling (only a factory can tool up for ships).
; Rock holds no units.
(game-module "build-works" (title "Works"))

(unit-type factory (char "F") (acp-per-turn 8) (hp-max 4) (capacity 4))
(unit-type yard (char "Y") (acp-per-turn 8) (hp-max 4))
(unit-type robot (char "R") (acp-per-turn 8) (acp-independent true) (hp-max 4))
(unit-type barge (char "B") (acp-per-turn 4) (hp-max 4) (capacity 4))
(unit-type tank (char "t") (acp-per-turn 4) (hp-max 4) (cp 3))
(unit-type jet (char "j") (acp-per-turn 4) (hp-max 2) (cp 3) (tech-to-build 3) (tech-max 5))
(unit-type rocket (char "r") (hp-max 2) (cp 3) (tech-to-build 2) (tech-max 4))
(unit-type ship (char "s") (hp-max 2) (cp 3))
(unit-type bunker (char "b") (hp-max 2) (cp 3))
(unit-type raft (char "f") (hp-max 2) (cp 4) (parts-max 2))

(material-type steel)

(terrain-type plain (char "+") (capacity 16))
(terrain-type rock (char "^") (capacity 0))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-storage-x ((factory yard robot) steel 20))
(table consumption-on-creation (tank steel 2))

(table acp-to-create
  (factory (tank jet rocket ship bunker raft) 1)
  ((yard robot) tank 1))
(table create-range (u* u* 1))
(table cp-on-creation (u* u* 1))
(table acp-to-build
  (factory (tank jet rocket ship bunker raft) 1)
  ((yard robot) tank 1))
(table cp-per-build (u* u* 1))
(table build-range ((factory yard robot) u* 2))

(table acp-to-develop (factory jet 1))
(table tech-per-develop (factory jet 100))

(table tp-to-build (factory (ship bunker) 2))
(table acp-to-toolup (factory ship 1))
(table tp-max (factory ship 4))
(table tp-per-toolup (factory ship 1))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(factory 5 3 1 (sym works))
