PELKO 7 game
(unit-type a)
