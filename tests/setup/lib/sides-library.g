; Sides that the set-up may take from a library, one with a weight.
(game-module "sides-library" (title "Sides Test Game With A Library"))

(include "sides-plain")

(set side-library '(
  ((name "Alpha") (noun "Alphan"))
  (5 (name "Beta") (noun "Betan") (adjective "Betic"))))
