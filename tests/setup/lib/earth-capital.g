; The earth-like types but for the sea, whose name is capitalised.

(game-module "earth-capital")

(unit-type walker)

(terrain-type Sea (char ".") (liquid 1))
(terrain-type plains (char "+"))
(terrain-type desert (char "_"))
(terrain-type forest (char "%"))
(terrain-type ice (char "#"))

(world (circumference 6000))
