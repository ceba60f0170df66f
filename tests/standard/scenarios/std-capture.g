; Capture in the standard game: open plains with an empty independent town
; that a red infantry stands beside, a blue town holding two infantry with
; another red infantry beside it, and a red engineer and fighter next to
; the independent town.  Each side keeps a city far off.

(game-module "std-capture"
  (title "Standard Capture"))

(include "standard")

(set synthesis-methods '())

(world 16)

(area 16 6
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "16."
    "16p"
    "16p"
    "16p"
    "16p"
    "16."))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 1 4 1 (sym red-city))
(city 13 4 2 (sym blue-city))

(town 4 2 0 (sym free-town))
(infantry 3 2 1 (sym taker) (nb 1))
(engineer 4 3 1 (sym sapper))
(fighter 5 2 1 (sym flyer))

(town 9 2 2 (sym blue-town))
(infantry 9 2 2 (sym guard-1) (in blue-town))
(infantry 9 2 2 (sym guard-2) (in blue-town))
(infantry 8 2 1 (sym raider))
