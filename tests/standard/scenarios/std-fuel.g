; Fuel in the standard game: a red fighter parked empty in its city, and
; another out of fuel over open plains, far beyond the city's supply.
; Both are numbered, as the units of a played game are.

(game-module "std-fuel"
  (title "Standard Fuel"))

(include "standard")

(set synthesis-methods '())

(world 24)

(area 24 7
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "24."
    "24."
    "24p"
    "24p"
    "24p"
    "24."
    "24."))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 2 3 1 (sym home))
(fighter 2 3 1 (sym parked) (nb 1) (in home) (m 0 4))
(fighter 12 3 1 (sym stray) (nb 2) (m 0 4))
(city 20 3 2 (sym blue-city))
