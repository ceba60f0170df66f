; A field for the victim search.  Raiders attack most things and take
; camps over; scouts are weak; a brute outfights a raider; camps stay put,
; build scouts and can be shaken of what they hold; barges carry what
; they are given and show it; a beast is met, not fought; towers shoot
; three cells from where they stand; labs are advanced and only brutes
; take them over.  Raiders burn fuel as they move; nothing fits a cramped
; cell.  The blues and the greens trust each other; nobody sees
; everything.
(game-module "victims-field"
  (title "Victims")
  (variants
    ("Wrapping" wrap "The area wraps around the world east-west." false
      (true (world 24)))))

(unit-type raider (char "r") (hp-max 4) (acp-per-turn 4) (capacity 2))
(unit-type scout (char "s") (hp-max 2) (acp-per-turn 2))
(unit-type brute (char "b") (hp-max 8) (acp-per-turn 4))
(unit-type camp (char "c") (hp-max 6) (acp-per-turn 1) (speed 0) (capacity 4) (cp 4))
(unit-type barge (char "g") (hp-max 16) (acp-per-turn 2) (capacity 4) (see-occupants true))
(unit-type beast (char "e") (hp-max 3) (acp-per-turn 1)
  (encounter-result ((1 vanish))))
(unit-type tower (char "t") (hp-max 5) (acp-per-turn 2) (speed 0) (acp-to-fire 1) (range 3))
(unit-type lab (char "l") (hp-max 3) (acp-per-turn 1) (speed 0) (advanced true))

(material-type fuel (char "f"))

(terrain-type plains (char "+") (capacity 16))
(terrain-type cramped (char "c") (capacity 0))

(table unit-size-in-terrain (u* t* 1))
(table unit-storage-x (raider fuel 8))
(table consumption-per-move (raider fuel 1))

; Raiders hit and damage everything but beasts and towers; brutes hit
; raiders hard.
(table hit-chance
  (raider (raider scout brute camp barge lab) 60)
  (brute raider 50))
(table damage
  (raider (raider scout brute camp barge lab) 1)
  (brute raider 4))

; Towers only shoot.
(table fire-hit-chance
  (u* u* 0)
  (tower (raider scout brute barge) 70))
(table fire-damage
  (u* u* 0)
  (tower (raider scout brute barge) 2))

(table acp-to-capture
  (raider camp 1)
  (brute lab 1))
(table capture-chance
  (raider camp 40)
  (brute lab 30))

(table acp-to-create (camp scout 1))
(table acp-to-build (camp scout 1))

(area 24 16
  (terrain "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a"
           "24a" "24a" "24a" "24a" "24a" "24a" "24a" "24a"))

(side 1 (name "Blues") (adjective "blue") (trusts 0 0 0 1))
(side 2 (name "Reds") (adjective "red"))
(side 3 (name "Greens") (adjective "green") (trusts 0 1))
