; Every head of a top-level form once, for the tests of the dispatcher.

(game-module "dispatch"
  (title "Dispatch")
  (variants (see-all false)))

(unit-type walker (name "Walker") (short-name "wk"))
(material-type ore)
(terrain-type flat)
(advance-type wheel)
(add walker speed 2)
(table mp-to-enter-terrain (walker flat 3))
(define answer 42)
(set last-turn answer)
(undefine answer)
(include "options")

(world 100)
(area 10 10)
(side 1 (name "Reds"))
(independent-units (name "Loners"))
(doctrine cautious)
(player 1)
(side-defaults (class "x"))
(unit-defaults (hp 1))
(unit walker 1 1)
(walker 2 2)
(Walker 3 3)
(wk 4 4)
(scorekeeper 1)
(exu -9 walker)
(evt 1 unit-created 1)
(namer towns (random "a"))
(imf "walker-image")
(print 7)

(if 0)
  (frobnicate 1)
  (unit walker 5 5)
(else)
  (print 8)
(end-if)

(frobnicate
  2)
(frobnicate 3) ; the last form
