; A short game for two sides played by machine players: each soldier keeps
; watch (a sentry task that puts it into reserve every turn), and one first
; walks east, so that every turn ends when no unit is left to act.  The
; soldiers follow their own tasks, outside the machine players' control.
(game-module "driver-game"
  (title "Driver game"))

(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 2))
(terrain-type plains (char "+"))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(soldier 3 3 1 (sym walker)
  (plan Passive 0 (ai-control false) (tasks (move-to 0 0 8 3 0 0 0) (sentry 0 0 99))))
(soldier 3 5 1 (sym red-guard) (plan Passive 0 (ai-control false) (tasks (sentry 0 0 99))))
(soldier 8 5 2 (sym blue-guard) (plan Passive 0 (ai-control false) (tasks (sentry 0 0 99))))
