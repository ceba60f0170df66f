; The supply position with a road from the red city to the armor.

(game-module "std-supply-road"
  (title "Standard Supply by Road"))

(include "std-supply")

(area
  (aux-terrain road
    "20a"
    "20a"
    "20a"
    "2ac6sq10a"
    "20a"
    "20a"
    "20a"))
