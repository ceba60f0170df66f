; An open field for the first views: a scout of the north, a tower and a
; beacon that everyone always sees of the south.  Nothing is known by
; chance unless a test says so.

(game-module "views-field")

(unit-type scout (char "s") (hp-max 2) (acp-per-turn 1) (vision-range 0)
  (initial-seen-radius 2))
(unit-type tower (char "t") (hp-max 5) (acp-per-turn 1) (vision-range 0)
  (initial-seen-radius 0))
(unit-type beacon (char "b") (hp-max 1) (acp-per-turn 1) (vision-range 0)
  (initial-seen-radius 0) (see-always 1))

(terrain-type plains (char "+"))
(terrain-type forest (char "%"))

(area 14 10)
(area (terrain (by-name (plains 0) (forest 1))
  "14a"
  "3a2b9a"
  "14a"
  "5a3b6a"
  "14a"
  "14a"
  "9a2b3a"
  "14a"
  "14a"
  "14a"))

(side 1 (name "North"))
(side 2 (name "South"))

(scout 4 4 1 (# 1))
(tower 10 5 2 (# 2))
(beacon 6 8 2 (# 3))
