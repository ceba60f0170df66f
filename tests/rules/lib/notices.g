; Unit types whose action points differ in each way the points are limited,
; a material needed to act, symbols bound to type names and indices, and
; notice and movie lists for the executor's tests.

(game-module "notices" (title "Action Notices"))

(unit-type soldier (acp-per-turn 4) (hp-max 2))
(unit-type scout (name "light scout") (acp-per-turn 6) (acp-min -3) (acp-max 8))
(unit-type engineer (acp-per-turn 4) (acp-per-turn-max 2))
(unit-type surveyor (acp-per-turn 4) (acp-per-turn-max 2) (acp-max 6))
(unit-type sprite (acp-independent true))
(unit-type depot)

(material-type fuel)

(terrain-type plain (capacity 16))

(table material-to-act (soldier fuel 2))

; A symbol holding a type's name, one holding a type index, one holding
; the type itself.
(define trooper (quote soldier))
(define second-type 1)
(define recon scout)

(set action-notices
  (quote (((disband soldier u*) ("Disbanding " unit "."))
          (disband "Disbanded."))))

(set action-movies
  (quote (((disband) (sound "thud")))))
