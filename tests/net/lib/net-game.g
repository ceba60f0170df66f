; A small game for the command layer: workers that act and build huts, a
; truck that carries workers, an unfinished hut, a marker that never acts, a
; doctrine, an advance and a variant, on an open plain shared by three sides.
(game-module "net-game"
  (title "Commands")
  (variants
    (see-all true)
    ("Long Game" long "More turns." 0
      (1 (set last-turn 300)))))

(unit-type worker (char "w") (hp-max 3) (acp-per-turn 2))
(unit-type truck (char "t") (hp-max 4) (acp-per-turn 2) (capacity 2))
(unit-type hut (char "h") (hp-max 2) (acp-per-turn 1) (cp 4))
(unit-type marker (char "m") (hp-max 1) (acp-per-turn 0))

(material-type fuel)

(terrain-type plains (char "+") (capacity 16) (temperature-max 40))
(terrain-type road (char "=") (subtype connection))
; For the painters: a second cell terrain, a border and a coating.
(terrain-type forest (char "%") (capacity 16) (temperature-max 40))
(terrain-type river (subtype border))
(terrain-type snow (subtype coating))

(advance-type digging (rp 10))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (truck worker 2))
(table acp-to-create (worker hut 1))
(table acp-to-build (worker hut 1))

(set see-all true)

(area 12 8
  (terrain
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"
    "12a"))

(doctrine steady (resupply-percent 50))

(side 1 (name "Ones") (adjective "one") (default-doctrine steady))
(side 2 (name "Twos") (adjective "two"))
(side 3 (name "Threes") (adjective "three"))

(worker 4 3 1 (sym digger))
(truck 5 3 1 (sym hauler))
(worker 5 3 1 (sym rider) (in hauler))
(hut 6 3 1 (cp 1) (sym shed))
(worker 4 4 2 (sym rival))
(marker 7 3 1 (sym post))
