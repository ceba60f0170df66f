; A small game of two sides that live from their farms: farms make food
; on plain and more next to hills, push what they cannot keep to the towns
; of their side and hand gold to their side's treasury; towns draw food
; from farms that trust them.  Cells grow folk, held to the limit of the
; ice.  One side's folk go over to the other's camps.

(game-module "towns" (title "Towns"))

(unit-type farm (char "f") (hp-max 4) (acp-per-turn 1))
(unit-type town (char "t") (hp-max 10) (acp-per-turn 1))
(unit-type camp (char "c") (hp-max 3) (acp-per-turn 2))

(material-type food)
(material-type gold (treasury true))
(material-type folk (people 1))

(terrain-type plain (char "+") (capacity 16))
(terrain-type hill (char "^") (capacity 16))
(terrain-type ice (char "_") (capacity 16) (people-max 12))

(table unit-storage-x
  (farm food 20)
  (town food 300)
  (camp food 10))
(table base-production
  (farm food 7)
  (farm gold 3)
  (camp food 1))
(table productivity
  (farm plain 130)
  (farm hill 75))
(table productivity-adjacent
  (farm hill 45))
(table base-consumption
  (town food 2))
(table out-length
  (u* m* 2))
(table in-length
  (u* m* 3))
(table terrain-production
  (plain food 1))
(table people-production
  (folk folk 2))
(table terrain-storage-x
  (t* folk 40)
  (t* food 25))
(table people-surrender-chance
  (camp t* 40))
(table people-surrender-effect
  (camp folk 150))

(area 10 6
  (terrain
    "10+"
    "3+2^5+"
    "2+3_5+"
    "10+"
    "4+2^4+"
    "10+")
  (material food
    "10a"
    "10a"
    "10a"
    "10a"
    "10a"
    "10a")
  (material folk
    "10f"
    "10f"
    "10f"
    "10f"
    "10f"
    "10f")
  (people-sides
    "10b"
    "10b"
    "10b"
    "10c"
    "10c"
    "10c"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(farm 3 2 1 (sym red-farm-1))
(farm 4 1 1 (sym red-farm-2))
(town 4 2 1 (sym red-town))
(camp 5 2 1 (sym red-camp))
(farm 4 4 2 (sym blue-farm))
(town 5 4 2 (sym blue-town))
(camp 2 3 2 (sym blue-camp))
