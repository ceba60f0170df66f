; Plains, forest and sea, with namers for the feature tests: each hands
; out its names in order.

(game-module "features-world")

(unit-type town (char "*"))

(terrain-type plains (char "+"))
(terrain-type forest (char "%"))
(terrain-type sea (char ".") (liquid true))

(namer peak-names (in-order "Mount One" "Mount Two" "Mount Three"))
(namer isle-names (in-order "Isle One" "Isle Two" "Isle Three"))
(namer other-isle-names (in-order "Holm One" "Holm Two"))
(namer land-names (in-order "Land One" "Land Two"))
(namer lake-names (in-order "Lake One" "Lake Two"))
(namer sea-names (in-order "Sea One" "Sea Two"))
(namer bay-names (in-order "Bay One" "Bay Two" "Bay Three" "Bay Four"))
(namer wood-names (in-order "Wood One" "Wood Two" "Wood Three" "Wood Four" "Wood Five"))
(namer north-woods (in-order "North Wood One" "North Wood Two"))
(namer south-woods (in-order "South Wood One" "South Wood Two"))

(side 1 (name "North") (feature-namers (forest north-woods)))
(side 2 (name "South") (feature-namers (forest south-woods) (peak no-such-namer)))
