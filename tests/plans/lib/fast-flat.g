; The service-search comparison game on a flat hexagonal area of land
; with seas, lakes and straits.
(game-module "fast-flat" (title "Service searches, flat"))

(include "fast-types")

(area 40 24
  (terrain
    "7b8b3b3a2b5a8a4a"
    "8a3b2a8a5a4a4a6a"
    "4a5a3a5a8b9a6a"
    "5b5a6a7b6a3a8a"
    "7a9a3b7a7a7a"
    "3b9b3a6a9a8b2a"
    "9a3a5b4b8a9a2a"
    "6b8b6b7b8b4a1a"
    "5a4a2a7a7b2a8a5a"
    "8a3b9a7a3a4a6a"
    "3b8a6b7a3b9a4a"
    "3b6a4a5b7a2b6b3b4a"
    "4a5a7a5b8b5a6a"
    "2b6a5b7a7b7a3a3a"
    "9a2a7b3b3b5a4a7a"
    "8a3b4b2a9b4a9b1a"
    "4a3a4a5b5a5a5b7a2b"
    "2b7b8b4a2b4a4a9a"
    "3a7b9b3b2a6a3a2b3a2b"
    "9a9a5b6b5b4a2a"
    "3b8a6b4b7a4b5b3a"
    "9a5a8b8a5a3b2a"
    "9a2a6a3a5b3a6a4a2b"
    "6a9b3a4a3a2a6a5a2a"))

(side 1 (name "Ones"))
(side 2 (name "Twos"))
(side 3 (name "Threes"))
(side 4 (name "Fours"))
