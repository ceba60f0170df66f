(game-module "no-cells" (title "Only auxiliary terrain"))

(unit-type walker)
(terrain-type river (subtype 1))
(terrain-type road (subtype 2))
