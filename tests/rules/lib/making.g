; Unit types that make and change other units: a builder, a type in two
; parts, an advanced town that grows, a barge, a post that uses up its
; creator, and an upgrade chain with its requirements; an ore kept in the
; sides' treasuries and a fuel that is not; a plain and a narrow ledge.

(game-module "making" (title "Making Units"))

(unit-type builder (acp-per-turn 8) (hp-max 4) (morale-max 100) (capacity 4)
  (acp-to-disband 1) (hp-per-disband 2) (parts-max 1))
(unit-type tank (acp-per-turn 4) (cp 10) (parts-max 2) (hp-max 12) (morale-max 50)
  (acp-to-transfer-part 1))
(unit-type town (advanced true) (acp-per-turn 2) (hp-max 10) (capacity 8))
(unit-type barge (acp-per-turn 4) (hp-max 6) (capacity 2))
(unit-type post (hp-max 2))
(unit-type militia (acp-per-turn 4) (hp-max 4) (cxp-max 10) (capacity 2))
(unit-type guard (acp-per-turn 8) (hp-max 8) (cxp-max 20) (capacity 2))
(unit-type elite (acp-per-turn 8) (acp-min -2) (hp-max 8))

(add militia auto-upgrade-to guard)
(add guard auto-upgrade-to elite)

(material-type ore (treasury true))
(material-type fuel)

(terrain-type plain (capacity 16))
(terrain-type ledge (capacity 1))

(advance-type drill)

(table unit-storage-x
  (builder (ore fuel) (20 20))
  (tank (ore fuel) (10 10))
  (town (ore fuel) (50 50))
  (militia (ore fuel) (10 10))
  (guard (ore fuel) (10 10)))

; Making.
(table acp-to-create (builder (tank town barge post) 2) (town town 1))
(table create-range (builder (tank town barge post) 1))
(table cp-on-creation (builder tank 2))
(table acp-to-build (builder (tank town barge post) 2))
(table build-range (builder (tank town barge post) 1))
(table consumption-on-creation (tank (ore fuel) (3 1)) (barge (ore fuel) (3 1)))
(table material-to-create (builder (ore fuel) (1 0)))
(table consumption-per-build (tank ore 5))
(table supply-on-creation (tank fuel 2))
(table supply-on-completion (tank fuel 6))

; Changing.
(table can-change-type-to (militia guard true) (guard elite true))
(table acp-to-change-type (militia guard 2) (guard elite 2))
(table turn-to-change-type (guard elite 3))
(table cxp-to-change-type (guard elite 5))
(table material-to-change-type (guard ore 2))
(table advance-to-change-type (guard drill 1))
(table occupants-to-change-type (guard post 1))
(table acp-to-repair (builder (tank barge) 2))
(table hp-per-repair (builder (tank barge) 250))
(table consumption-per-repair (tank ore 1))
(table supply-per-disband (builder ore 50))
(table recycleable-material (builder fuel 3))
