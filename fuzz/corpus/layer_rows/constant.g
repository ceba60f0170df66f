
(by-bits) (constant 3) "ab"