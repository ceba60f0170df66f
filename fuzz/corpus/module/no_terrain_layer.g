; An area with a shape and no cell layers, and units read into it.
(unit-type box (capacity 2))
(terrain-type plains)
(area 6 5)
(side 1 (name "North"))
(box 2 2 1 (# 1))
(box 2 2 1 (# 2) (in 1))
(box 3 2 1 (# 3))
