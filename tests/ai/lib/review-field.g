; The field of the plan reviews.  Works and shops build and develop; tanks
; need development (they can make trucks and jeeps) and take 40 cp; trucks
; and jeeps take 30, forts 20000.  A build action of a works adds 2 cp to a
; tank, 4 to a jeep and 1 to anything else; a truck a works begins is at 4
; cp, anything else at 0.  A shop adds nothing to a tank.  Guards move,
; towers do not.
(game-module "review-field"
  (title "Reviews"))

(unit-type works (char "w") (hp-max 10) (acp-per-turn 4) (speed 0))
(unit-type shop (char "h") (hp-max 10) (acp-per-turn 4) (speed 0))
(unit-type tank (char "T") (hp-max 4) (acp-per-turn 2) (cp 40) (tech-max 4) (tech-to-build 4))
(unit-type truck (char "k") (hp-max 2) (acp-per-turn 2) (cp 30))
(unit-type jeep (char "j") (hp-max 2) (acp-per-turn 2) (cp 30))
(unit-type fort (char "f") (hp-max 10) (acp-per-turn 1) (speed 0) (cp 20000))
(unit-type guard (char "g") (hp-max 4) (acp-per-turn 2))
(unit-type tower (char "t") (hp-max 4) (acp-per-turn 1) (speed 0))
(terrain-type plains (char "+") (capacity 16))

(table acp-to-create ((works shop) (tank truck jeep fort) 1) (tank (truck jeep) 1))
(table acp-to-build ((works shop) (tank truck jeep fort) 1))
(table acp-to-develop ((works shop) tank 1))
(table cp-on-creation (u* u* 0) (works truck 4))
(table cp-per-build (u* u* 1) (works tank 2) (works jeep 4) (shop tank 0))

(area 20 10
  (terrain "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "Reds") (adjective "red"))
(side 2 (name "Blues") (adjective "blue"))
