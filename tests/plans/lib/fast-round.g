; The service-search comparison game on an area that wraps east-west, 60
; cells around.
(game-module "fast-round" (title "Service searches, round"))

(include "fast-types")

(world 60)
(area 60 18
  (terrain
    "7b8b6a2a5b4a4a6a5a4a2b2a5a"
    "5b3b8b8b6b5a4a7b4a6a2a2b"
    "6a6a4a9a7b7a6a4a8a3a"
    "5a2a3a2a6a5a4b8b9a4a8b4b"
    "2b5a2a7b8b2a5a2a3b3b3b9a3b5b1a"
    "9a8a6b5a4a6a4a2a3b9a4a"
    "9b5a3b2a3b9b8a5a3a6b4a3b"
    "7a9a4a9b8a4a8a7a4b"
    "3b5b6a3a3a8b2a2b6a4a6a7a5b"
    "8b8b5b2b8a4a6a4a8a6a1a"
    "5a8a4a9a9b9a5a4a3a4a"
    "5b8a5a7b9a7a5a5a9a"
    "6b2a8b9b9a8b9b5b4a"
    "3b9a2a4a2a6b6a8b3a6a5a5b1a"
    "6b6b5a5a2b6a5a8a5b7a2b3a"
    "8a6b3a5a5a5a6a9a5a2b4b2a"
    "4a2a9b7b3b7a9a8b7a3a1a"
    "8b3a5a6b8a9a9a7b5a"))

(side 1 (name "Ones"))
(side 2 (name "Twos"))
(side 3 (name "Threes"))
(side 4 (name "Fours"))
