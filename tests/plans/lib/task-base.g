; A small game for the task pool, the agenda and the task constructors: a
; builder that keeps food and ore, two types it builds (each using both
; materials), a relic its side may not disband, a post that never acts, and
; a 60 x 40 hexagon of plains.
(game-module "task-base"
  (title "Tasks"))

(unit-type builder (char "b") (hp-max 3) (acp-per-turn 2))
(unit-type hut (char "h") (hp-max 2) (acp-per-turn 1) (cp 6))
(unit-type tower (char "t") (hp-max 2) (acp-per-turn 1) (cp 8))
(unit-type relic (char "r") (hp-max 1) (acp-per-turn 1) (cp 5) (direct-control false))
(unit-type post (char "p") (hp-max 1) (acp-per-turn 0))

(material-type food)
(material-type ore)

(terrain-type plains (char "+") (capacity 16))

(table unit-size-in-terrain (u* t* 1))
(table unit-storage-x (builder food 10) (builder ore 20))
(table consumption-on-creation (hut food 4) (tower food 3) (tower ore 4) (relic food 1))
(table unit-consumption-per-cp (hut ore 3) (tower ore 5) (relic ore 1))
(table cp-on-creation (builder hut 2) (builder tower 1))
(table acp-to-create (builder hut 1) (builder tower 1) (builder relic 1))
(table acp-to-build (builder hut 1) (builder tower 1) (builder relic 1))

(set see-all true)

(area 60 40
  (terrain
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"
    "60a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))

(builder 20 20 1 (sym mason))
(builder 24 20 1 (sym carver))
(hut 21 20 1 (cp 3) (sym half-hut))
(tower 22 20 1 (cp 2) (sym half-tower))
(relic 23 20 1 (cp 1) (sym half-relic))
(hut 25 20 1 (sym whole-hut))
(post 26 20 1 (sym marker))
