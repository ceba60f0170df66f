; A small field for the search for a transport to defend: bases and towns
; make units, guards and pickets help defend them (pickets look across
; more than half the width of the area), barges carry anything, huts make
; nothing.  Every cell holds many units.
(game-module "makers-field"
  (title "Makers")
  (variants
    ("Wrapping" wrap "The area wraps around the world east-west." false
      (true (world 16)))))

(unit-type guard (char "g") (hp-max 4) (acp-per-turn 2) (ai-tactical-range 3))
(unit-type picket (char "p") (hp-max 4) (acp-per-turn 2) (ai-tactical-range 9))
(unit-type base (char "b") (hp-max 10) (acp-per-turn 1) (speed 0) (capacity 4)
  (ai-peace-garrison 1) (ai-war-garrison 2))
(unit-type town (char "t") (hp-max 5) (acp-per-turn 1) (speed 0) (capacity 4) (cp 4)
  (ai-peace-garrison 2) (ai-war-garrison 2))
(unit-type barge (char "r") (hp-max 4) (acp-per-turn 2) (capacity 4))
(unit-type hut (char "h") (hp-max 2) (acp-per-turn 1) (speed 0))

(terrain-type plains (char "+") (capacity 32))

(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table protection ((guard picket) (base town) 50))
(table acp-to-create (base guard 1) (town picket 1))

(area 16 8
  (terrain "16a" "16a" "16a" "16a" "16a" "16a" "16a" "16a"))

(side 1 (name "Ones") (adjective "one"))
(side 2 (name "Twos") (adjective "two"))
(side 3 (name "Threes") (adjective "three"))
