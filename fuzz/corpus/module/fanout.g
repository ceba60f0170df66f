; Variants whose clauses reach the same module again, each level twice.
(game-module "fuzzed"
  (variants
    (level1 0 (1 (include "fuzzed" (level2 1)) (include "fuzzed" (level2 1))))
    (level2 0 (1 (include "fuzzed" (level3 1)) (include "fuzzed" (level3 1))))
    (level3 0 (1 (include "fuzzed" (level4 1)) (include "fuzzed" (level4 1))))
    (level4 0 (1 (set sides-max 5)))))
(include "fuzzed" (level1 1))
(unit-type walker)
