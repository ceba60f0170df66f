; The types of the games that bench/autogame plays: foot soldiers, fast
; riders and towns that carry them, on the terrain of the synthesis
; benchmark.  Played as the main module, with a world size asked, the game
; makes its whole world: fractal terrain with rivers, a country for each
; side, independent towns, materials, unit names, feature names, roads and
; weather.  The benchmark's generated games write the area, the sides and
; the units themselves and include this module for its types.

(game-module "autogame"
  (title "Autogame types")
  (variants
    (world-size (60 30 0))))

(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 2) (vision-range 1)
  (start-with 4) (unit-growth-chance 20))
(unit-type rider (char "r") (hp-max 3) (acp-per-turn 4) (vision-range 2)
  (start-with 2))
(unit-type town (char "t") (hp-max 20) (acp-per-turn 1) (vision-range 1) (capacity 8)
  (start-with 1) (independent-near-start 1) (namer "town-names")
  (spur-chance 30) (spur-range 6))

(material-type food (char "f"))

; Rivers along cell sides, roads across them.
(terrain-type river (subtype border) (subtype-x river-x))
(terrain-type road (subtype connection) (subtype-x road-x))

; The cell terrain, its density and its adjacency effects are the synthesis
; benchmark's; its tables close the types, so ours come first.
(include "synth")

(add (sea shallows desert plains forest swamp hills mountains ice) capacity 16)

(add hills river-chance 100)
(add mountains river-chance 400)

(table mp-to-enter-terrain
  (u* (forest hills swamp) 2)
  (u* mountains 3))
(table vanishes-on
  (u* (sea shallows ice) 1))
(table unit-capacity-x
  (town (soldier rider) 4))
(table unit-size-as-occupant
  (u* u* 1))

; Countries: a town and its garrison on open land, well apart, growing
; a few rings.
(table favored-terrain
  (u* t* 0)
  (u* (plains desert forest) 100)
  (soldier (hills swamp) 50))
(set country-radius-min 3)
(set country-radius-max 6)
(set country-separation-min 10)
(set country-separation-max 80)

; Independent towns, most on plains.
(table independent-density
  (town plains 60)
  (town (desert forest hills) 20))

(table terrain-storage-x (t* food 10))
(table terrain-initial-supply
  (plains food 6)
  (forest food 3))

(table road-chance (town town 100))
(table road-into-chance
  ((desert plains forest swamp hills) (desert plains forest swamp hills) 100)
  ((desert plains forest swamp hills) mountains 40))
(set edge-road-density 200)

(namer town-names
  (grammar root 5
    (root (first last))
    (first (or "North" "South" "East" "West" "Old" "New" "Little" "Great"))
    (last (or "ford" "bury" "ton" "wick" "field" "mere" "stead" "haven"))))
(namer peak-names
  (grammar root 5
    (root ("Mount " word))
    (word (or "Grey" "Storm" "Eagle" "Frost" "Iron" "Cloud"))))
(namer island-names
  (grammar root 5
    (root (word " Isle"))
    (word (or "Gull" "Seal" "Tern" "Skerry" "Reed"))))
(namer water-names
  (grammar root 5
    (root (word " Water"))
    (word (or "Still" "Deep" "Blue" "Cold" "Wide" "Dark"))))
(namer bay-names
  (grammar root 5
    (root (word " Bay"))
    (word (or "Shell" "Mud" "Sand" "Wreck" "Kelp"))))
(namer wood-names
  (grammar root 5
    (root (word " Wood"))
    (word (or "Oak" "Ash" "Elm" "Yew" "Birch" "Holly"))))

(set feature-types '(peaks islands lakes seas bays (forest woods)))
(set feature-namers
  '((peak peak-names) (island island-names) (lake water-names) (sea water-names)
   (bay bay-names) (woods wood-names)))
