; A small game for goals: scouts of three sides on a plain, the first side
; trusting the second, and a treasury of food.
(game-module "goals-world"
  (title "Goals"))

(unit-type scout (char "s") (hp-max 2) (acp-per-turn 2))
(unit-type fort (char "f") (hp-max 5) (acp-per-turn 1))
(material-type food (initial-treasury 5))
(material-type ore)
(terrain-type plains (char "+"))

(area 10 8
  (terrain "10a" "10a" "10a" "10a" "10a" "10a" "10a" "10a"))

(side 1 (name "Ones") (adjective "one") (trusts 0 0 1) (treasury 25 0))
(side 2 (name "Twos") (adjective "two") (trusts 0 1))
(side 3 (name "Threes") (adjective "three"))

(scout 4 4 1 (sym own-scout))
(scout 5 4 2 (sym ally-scout))
(scout 6 4 3 (sym enemy-scout))
