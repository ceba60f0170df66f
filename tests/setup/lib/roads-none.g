; A world whose only connection is not a road, and whose units call for
; roads: nothing can be laid.

(game-module "roads-none")

(unit-type town (char "*") (hp-max 10))
(terrain-type plains (char "+"))
(terrain-type rail (subtype connection))
(table road-chance (town town 100))
(table road-into-chance (plains plains 100))
