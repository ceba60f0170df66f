; The middle of the tree: its title is its name.
(game-module "help-middle"
  (title "help-middle")
  (blurb "In between.")
  (notes "Middle note.")
  (design-notes "Middle design.")
  )
(include "help-bottom")
