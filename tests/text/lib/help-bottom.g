; The bottom of the tree: no title, no blurb, a version.
(game-module "help-bottom"
  (version "0.1")
  )
