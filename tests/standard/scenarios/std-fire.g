; Bombardment in the standard game: five red cruisers at sea, each two
; cells from a blue infantry on plains at elevation 100, across a middle
; cell of plains at 100, hills at 330, mountains at 900, forest at 300 and
; hills at 300.

(game-module "std-fire"
  (title "Standard Fire"))

(include "standard")

(set synthesis-methods '())

(world 22)

(area 22 8
  (terrain (by-name ".pdfhm" sea plains desert forest hills mountains)
    "22."
    "22."
    "22."
    ".5ph3pm3pf3ph2p."
    ".20p."
    ".20p."
    "22."
    "22.")
  (elevations
    "22a"
    "22a"
    "22a"
    "a5*100,330,3*100,900,3*100,300,3*100,300,2*100,a"
    "a20*100,a"
    "a20*100,a"
    "22a"
    "22a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(city 1 2 1 (sym red-city))
(city 20 2 2 (sym blue-city))

(cruiser 2 5 1 (sym over-plains))
(cruiser 6 5 1 (sym over-high-hills))
(cruiser 10 5 1 (sym over-mountains))
(cruiser 14 5 1 (sym over-forest))
(cruiser 18 5 1 (sym over-low-hills))
(infantry 2 3 2 (sym target-plains))
(infantry 6 3 2 (sym target-high-hills))
(infantry 10 3 2 (sym target-mountains))
(infantry 14 3 2 (sym target-forest))
(infantry 18 3 2 (sym target-low-hills))
