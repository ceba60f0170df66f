; The works as a saved game holds them: factories whose agendas carry build
; and develop tasks with unit types below, at and far beyond the count of
; types (ten here), and cells and counts outside the area and the run.
(game-module "build-saved" (title "Works, saved"))

(include "build-works")

(factory 2 3 1 (sym below) (plan Passive (tasks (build 0 0 -1 0 0 1 0 0))))
(factory 3 3 1 (sym at-count) (plan Passive (tasks (build 0 0 10 0 0 1 0 0))))
(factory 4 3 1 (sym far-beyond) (plan Passive (tasks (build 1 0 32767 0 0 1 0 0))))
(factory 6 3 1 (sym off-map) (plan Passive (tasks (build 0 0 4 0 0 1 -40 900))))
(factory 7 3 1 (sym odd-ids) (plan Passive (tasks (build 2 1 4 -7 0 2 32767 -32768))))
(factory 8 3 1 (sym done-bad) (plan Passive (tasks (build 0 0 32767 0 4 2 0 0))))
(factory 2 4 1 (sym dev-below) (plan Passive (tasks (develop 0 0 -1 3))))
(factory 3 4 1 (sym dev-count) (plan Passive (tasks (develop 0 0 10 3))))
(factory 4 4 1 (sym dev-beyond) (plan Passive (tasks (develop 0 0 32767 1))))
(factory 6 4 1 (sym dev-low-goal) (plan Passive (tasks (develop 0 0 5 -5))))
