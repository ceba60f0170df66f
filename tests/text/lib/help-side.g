; A second module included by the top.
(game-module "help-side"
  (title "Side Module")
  )
