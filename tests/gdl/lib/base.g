; The rules that the module "derived" builds on.

(game-module "base"
  (title "Base Rules")
  (variants
    (see-all true)
    ("Extra Turns" extra "Adds turns to the game." 0
      (1 (set last-turn 300))
      (2 (set last-turn 400)))))

(unit-type soldier (hp-max 2))
(material-type ammo)
(terrain-type land)

(set last-turn 100)
