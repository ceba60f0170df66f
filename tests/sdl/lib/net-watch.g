; A game for two copies in which a machine player's tower keeps watch: its
; sentry puts it into reserve with its only action point and the turn ends
; at once, so the outcome it holds for its machine player is never let go.
; The machine player plays to win here, and leaves the plan and the watch
; of a defender that cannot move as they are.  The other side has only a
; marker that never acts.
(game-module "net-watch"
  (title "Watch"))

(unit-type tower (char "t") (hp-max 2) (acp-per-turn 1) (speed 0))
(unit-type marker (char "m") (hp-max 1) (acp-per-turn 0))
(terrain-type plains (char "+"))

(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))

(scorekeeper 1 (do last-side-wins))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))

(marker 3 3 1)
(tower 8 5 2 (plan Defensive 0 (tasks (sentry 0 0 99))))
