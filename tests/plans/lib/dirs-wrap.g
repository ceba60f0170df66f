; A walker on a world that wraps east-west, 80 cells around.
(game-module "dirs-wrap"
  (title "Directions around the world"))

(unit-type walker (char "w") (hp-max 2) (acp-per-turn 4))
(terrain-type plains (char "+"))

(set see-all true)

(world 80)
(area 80 6
  (terrain "80a" "80a" "80a" "80a" "80a" "80a"))

(side 1 (name "Ones"))

(walker 78 2 1 (sym east-walker))
(walker 1 3 1 (sym west-walker))
