; Like sides-indep, with a machine player for the independents.
(game-module "sides-indep-ai" (title "Sides Test Game With Independent Machine Player"))

(include "sides-indep")

(set indepside-has-ai true)
