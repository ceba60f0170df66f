; Each variant's clause includes this module twice with the next variant
; set, so applying level1 would apply some sixteen million variants
; without ever nesting more than 24 deep.

(game-module "fanout"
  (variants
    (level1 0 (1 (include "fanout" (level2 1)) (include "fanout" (level2 1))))
    (level2 0 (1 (include "fanout" (level3 1)) (include "fanout" (level3 1))))
    (level3 0 (1 (include "fanout" (level4 1)) (include "fanout" (level4 1))))
    (level4 0 (1 (include "fanout" (level5 1)) (include "fanout" (level5 1))))
    (level5 0 (1 (include "fanout" (level6 1)) (include "fanout" (level6 1))))
    (level6 0 (1 (include "fanout" (level7 1)) (include "fanout" (level7 1))))
    (level7 0 (1 (include "fanout" (level8 1)) (include "fanout" (level8 1))))
    (level8 0 (1 (include "fanout" (level9 1)) (include "fanout" (level9 1))))
    (level9 0 (1 (include "fanout" (level10 1)) (include "fanout" (level10 1))))
    (level10 0 (1 (include "fanout" (level11 1)) (include "fanout" (level11 1))))
    (level11 0 (1 (include "fanout" (level12 1)) (include "fanout" (level12 1))))
    (level12 0 (1 (include "fanout" (level13 1)) (include "fanout" (level13 1))))
    (level13 0 (1 (include "fanout" (level14 1)) (include "fanout" (level14 1))))
    (level14 0 (1 (include "fanout" (level15 1)) (include "fanout" (level15 1))))
    (level15 0 (1 (include "fanout" (level16 1)) (include "fanout" (level16 1))))
    (level16 0 (1 (include "fanout" (level17 1)) (include "fanout" (level17 1))))
    (level17 0 (1 (include "fanout" (level18 1)) (include "fanout" (level18 1))))
    (level18 0 (1 (include "fanout" (level19 1)) (include "fanout" (level19 1))))
    (level19 0 (1 (include "fanout" (level20 1)) (include "fanout" (level20 1))))
    (level20 0 (1 (include "fanout" (level21 1)) (include "fanout" (level21 1))))
    (level21 0 (1 (include "fanout" (level22 1)) (include "fanout" (level22 1))))
    (level22 0 (1 (include "fanout" (level23 1)) (include "fanout" (level23 1))))
    (level23 0 (1 (include "fanout" (level24 1)) (include "fanout" (level24 1))))
    (level24 0 (1 (set sides-max 5)))))

(unit-type walker)
