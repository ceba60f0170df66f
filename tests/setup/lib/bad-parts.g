(game-module "bad-parts" (title "Hit points that parts cannot share"))

(unit-type squad (hp-max 10) (parts-max 3))
(terrain-type plains)
