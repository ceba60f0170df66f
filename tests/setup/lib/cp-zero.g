(game-module "cp-zero" (title "A type that is complete at once"))

(unit-type marker (cp 0) (speed 0))
(terrain-type plains)
