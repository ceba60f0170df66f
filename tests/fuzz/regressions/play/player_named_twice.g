(game-module "fuzz-countries"
  (title "Countries")
  (filename "played.g")
  (original-module "fuzz-countries")
  (original-variants (world-size (24 16 0)))
 )
(unit-type soldier
  (acp-per-turn 2)
  (char "s")
  (cp 3)
  (hp-max 3)
  (start-with 2)
  (ground 1)
 )
(unit-type town
  (acp-per-turn 1)
  (capacity 6)
  (char "t")
  (hp-max 12)
  (independent-near-start 1)
  (namer "towns")
  (point-value 5)
  (speed 0)
  (start-with 1)
  (vision-range 2)
  (facility 1)
 )
(material-type food
  (char "f")
 )
(terrain-type sea
  (alt-percentile-max 30)
  (char ".")
  (liquid 1)
  (wet-percentile-max 100)
 )
(terrain-type plains
  (alt-percentile-max 80)
  (alt-percentile-min 31)
  (capacity 4)
  (char "+")
  (wet-percentile-max 60)
 )
(terrain-type forest
  (alt-percentis)
 )
(world 360 (daylight-fraction 50) (twilight-fraction 60))
(area 24 16)
(area (terrain
  (by-name (sea 0) (plains 1) (forest 2) (hills 3) (road 4))
  "24a"
  "a11c3d2c7a"
  "a6c2a9c6a"
  "a5cdc2acd7c5a"
  "a2cd2c2dcac3dc3b2c4a"
  "ad5c2d2c3dc4b2c3a"
  "ad5c4d2cdc2b2db2c2a"
  "ad5c4d2a3cb4d2ca"
  "2a5c3dc3a3c4d2ca"
  "3a6cdc6ac4dca"
  "4a4c2ac7a2cd2ca"
  "5a3c6ac4a4ca"
  "6acdc4a3c3a4ca"
  "7a2c4a3c3a4ca"
  "8ac5ac5ac2da"
  "24a"
))
(area (people-sides
  (by-name (0 0) (1 1) (2 2))
  "17X7a"
  "18X6a"
  "19X5a"
  "20X4a"
  "21X3a"
  "22X2a"
  "23Xa"
  "24X"
  "a23X"
  "2a22X"
  "3a21X"
  "4a20X"
  "5a19X"
  "6a18X"
  "7a17X"
  "9a16X"
))
(area (material food
  "24a"
  "24a"
  "24a"
  "24a"
  "15a3d6a"
  "15a4d5a"
  "15a2d2ad4a"
  "16ad7a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
))
(doctrine 1
 )
(doctrine 2
 )
(doctrine 3
 )
 ; 3 sides including the independent 0 side.
(side 1
  (name "A")
  (noun "Aian")
  (plural-noun "Aians")
  (omblem-name "blue")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  (advantage-max 10)
  (player 1)
  (default-doctrine 2)
  (current-advance 0)
  (next-numbers 5 3)
  (gain-counts 2 ¨ 0 0 1 0 1 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 lor "black,black,white")
  (emblem-name "none")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  (advantage-max 10)
  (player 0)
  (default-doctrine 1)
  (current-advance 0)
  (next-numbers 1 1 "b10d13a"
  "b6d2b3d12a"
  "b5ded2bded11a"
  "b2de2d2edbd2e11a"
  "be5d2e2d3e10a"
  "ae5d4e2de10a"
  "2a5d4e2b11a"
  "4a3d3ed3b10a"
  "5a4ded3b10a"
  "7adbadb12a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
  ))

(side 2 (unit-views
  (soldier 2 1 7 11 1 3 6)
  (soldier 2 1 8 11 1 3 5)
  (town 2 "Dun" 1 8 11 1 3 7)
  (town 0 "Fen" 1 8 11 1 3 8)
  (soldier 2 1 8 11 1 3 10)
  ))
(independent-units
  (name "Independents")
  (noun "Independent")
  (plural-noun "Independents")
  (adjective "independent")
  (color "black,black,white")
  (emblem-name "none")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  (advantage-max 10)
  (player 0)
  (default-doctrine 1)
  (cur•šnt-advance 0)
  (next-numbers 1 1)
  (gain-counts 0 0 0 0 2 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 1 0 0 0 0 0)
  (attack-stats
   (town 2 0))
  (hit-stats
   (town 0 0))
 )
(player 0)
(player 1
 (name "fuzz")
 (display-name "headless")
 (ai-type-name "mplayer"))
(player 2
 (ai-type-name "mplayer"))
 ; 11 units
(unit-defaults)
(town 8 11 0 (n "Fen") (# 8) (hp 10) (m 6)
  (acp 0)
  (plan Passive 0 (wait true)))

(soldier 18 9 1 (# 1) (nb 1) (m 0)
  (acp 0) (am 1)
  (payer" (points0 10 7 7) (alpoints0 10 7 7) (strengths0 (0 (0 2)) (1 (2 1)) (2 (2 1))) (alstrengths0 (0 (0 2)) (1 (2 1)) (2 (2 1)))))
 )

(side 2 (terrain-view
  "a7b16a"
  "b10d13a"
  "b6d2b3d12a"
  "b5ded2bded11a"
  "b2de2d2edbd2e11a"
  "be5d2e2d3e10a"
  "ae5d4e2de10a"
  "2a5d4e2b11a"
  "4a3d3ed3b10a"
  "5a4ded3b10a"
  "7adbadb12a"
  "24a"
  "24a"
  "24a"
  "24a"
  "24a"
  ))

(side 2 (unit-views
  (soldier 2 1 7 11 1 3 6)
  (soldier 2 1 8 11 1 3 5)
  (town 2 "Dun" 1 8 11 1 3 7)
  (town 0 "Fen" 1 8 11 1 3 8)
  (soldier 2 1 8 11 1 3 10)
  ))
(independent-units
  (name "Independents")
  (noun "Independent")
  (plural-noun "Independents")
  (adjective "independent")
  (color "black,black,white")
  (emblem-name "none")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  (advantage-max 10)
  (player 0)
  (default-doctrine 1)
  (current-advance 0)
  (next-numbers 1 1)
  (gain-counts 0 0 0 0 2 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 1 0 0 0 0 0)
  (attack-stats
   (town 2 0))
  (hit-stats
   (town 0 0))
 )
(player 0)
(player 1
 (name "fuzz")
 (display-name "headless")
 (ai-type-name "mplayer"))
(player 2
 (ai-type-name "mplayer"))
 ; 11 units
(unit-defaults)
(town 8 11 0 (n "Fen") (# 8) (hp 10) (m 6)
  (acp 0)
  ( naplPassive 0 (wait true)))

(soldier 18 9 1 (# 1) (nb 1) (m 0)
  (acp 0) (am 1)
  (plan Exploratory 0 (supply-is-low true) (goal 1 1 vicinity-is-known 14 1 1 1) (tasks (move-to 1 0 14 1 0 0 0))))
(soldier 21 8 1 (# 2) (in 3) (nb 2) (m 0)
  (plan Explorevt 3 unit-completed 2 1 9)
(evt 3 unit-completed 4 2 10)
(evt 3 unit-damaged«1 8 12 11)
(evt 3 unit-damaged 1 8 11 10)
(evt 3 game-saved all)

(namer towsn
  (grammar root 5 (root (or "Ash" "Birk" "Cole" "Dun" "Elm" "Fen")))
  )

