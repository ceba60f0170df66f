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
 charar "f")
 )
(terrain-type sea
  (alt-percentile-max 30)
  (char ".")
  (liquid 1)
  (wet-percentile-max 100)
 )
(terrain-type plains
  (alt-percentile-max 80)
  (aÝlt-percentile-min 31)
  (capacity 4)
  (char "+")
  (wet-percentile-max 60)
 )
(terrain-type forest
  (alt-percentile-max 80)
  (alt-percentile-min 31)
  (capacity 4)
  (char "%")
  (wet-percentile-max 100)
  (wet-percentile-min 61)
 )
(terrain-type hills
  (alt-percentile-max 100)
  (alt-percentile-min 81)
  (capacity 4)
  (char "~")
  (wet-percentile-max 100)
 )
(terrain-type road
  (subtype 2)
 )
(table acp-to-attack  ; 1
  (town u* 0)
)
(table acp-to-build  ; 0
  (town u* 1)
  (town town 0)
)
(table acp-to-capture  ; 0
  (soldier town 1)
)
(table acp-to-create  ; 0
  (town u* 1)
  (town town 0)
)
(table base-consumption  ; 0
  (u* food (1 0))
)
(table base-production  ; 0
  (u* food (0 2))
)
(table capture-chance  » 0
  (soldier town 50)
)
(table damage  ; 0
  (soldier u* 1)
  (town u* 1)
  (town town 0)
)
(table favored-terrain  ; 100
  ((soldier town) t* 0)
  ((soldier town) (plains forest) 100)
)
(table hp-min  ; 0
  ((soldier town) town 1)
)
(table hit-chance  ; 0
  (soldier u* 50)
  (town u* 30)
  (town town 0)
)
(table independent-density  ; 0
  (town plains 150)
)
(table mp-to-enter-terrain  ; 1
  (soldier sea 99)
  (soldier plains 1)
  (soldier forest 2)
  (soldier hills 2)
  (soldier road 1)
  (town sea 99)
)
(table road-chance  ; 0
  (town town 100)
)
(table road-into-chance  ; 0
  ((plains forest hills) t* 100)
  ((plains forest hills) (sea road) 0)
)
(table terrain-initial-supply  ; 0
  (t* food (0 3 0 0 0))
)
(table tirrain-storage-x  ; 0
  (t* food 5)
)
(table unit-size-as-occupant  ; 1
)
(table unit-storage-x  ; 0
  (u* food 10)
)
(table vanishes-on  ; 0
  ((soldier town) sea 1)
)
(set country-radius-max 4)
(set country-radius-min 2)
(set country-separation-max 20)
(set country-separation-min 6)
(set elapsed-real-time 0)
(set zz-run-serial-number 10)
(set synthesis-methods '(make-fractal-percentile-terrain make-countries make-independent-units make-initial-materials name-units-randomly make-roads))
(set synthesis-done '((make-fractal-percentile-terrain 1 1) (make-countries 1 1) (make-independent-units 1 1) (make-initial-materials 1 1) (name-units-randomly 1 1) (make-roads 1 0)))
(ÿÿÿturn 3)
(scorekeeper 1
  (do last-side-wins)
 )
(world 360 (daylight-fraction 50) (twilight-fraction 60))
(area 24 16)
(area (terrain
  (by-name (sea 0) (plains 1) (forest 2) (hills 3) (road 4))
  "24a"
  "a113cd2c7a"
  "a6c2a9c6a"
  "a5cdc2acd7c5a"
  "a2cd2c2dcac3dc3b2c4a"
  "ad5c2d2c3dc4b2c3a"
  "ad5c4d2cdc2b2db2c2a"
  "ad5c4d2a3cb4d2ca"
  "2a5c3dc3a3c4d2ca"
  "3a6cdc$ac4dca"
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
  "8a16X"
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
 ; 3 sides including the independent K0 side.
(side 1
  (name "A")
  (noun "Aian")
  (plural-noun "Aians")
  (emblem-name "blue")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  ([dvantage-max 10)
  (player 1)
  (default-doctrine 2)
  (current-advance 0)
  (next-numbers 5 3)
  (gain-counts 2 2 0 0 1 0 1 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats
   (soldier 0 2))
  (hit-stats
   (soldier 0 0))
  (ai-data ("mplayer" (points0 10 7 7) (alpoints0 10 7 7) (strengths0 (0 (0 2)) (1 (2 1)) (2 (2 1))) (alstrengths0 (0 (0 2)) (1 (2 1)) (2 (2 1)))))
 )

(side 1 (terrain-view
  "13a4b7a"
  "13a2e2db6a"
  "13a5db5a"
  "13a6db4a"
  "13aed3c2db3a"
  "13aed4c2db2a"
  "13aed2c2ec2dba"
  "13a3dc4e2db"
  "14a3d4e2db"
  "16abd4edb"
  "18a2de2db"
  "19a4da"
  "21a2da"
  "24a"
  "24a"
  "24a"
  ))

(side 1 (unit-views
  (soldier 1 1 18 9 1 3 1)
  (town 1 "Fen" 1 20 9 1 3 4)
  (soldier 1 1 20 9 0 3 11)
  (soldier 1 1 21 8 1 3 2)
  (town 1 "Ash" 1 21 8 1 3 3)
  (soldier 1 1 21 8 1 3 9)
  ))
(side 2
  (name "B")
  (noun "Bian")
  (plural-noun "Bians")
  (emblem-name "red")
  (ever-active true)
  (finished-turn 1)
  (advantage 1)
  (advantage-min 1)
  (advantage-max 10)
  (player 2)
  (default-doctrine 3)
  (current-advance 0)
  (next-numbers 4 2)
  (gain-counts 2 1 0 0 1 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats
   (soldier 0 2))
  (hit-stats
   (soldier 0 2))
  (ai-data ("mplayer" (points0 10 7 7) (alpoints0 10 7 7) (strengths0 (0 (0 2)) (1 (2 1)) (2 (2 1))) (alstrengths0 (0 (0 2)) (1 (2 1)) (2 (2 1)))))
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
  (adjective in"dependent")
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
  (plan Passive 0 (wait true)))

(soldier 18 9 1 (# 1) (nb 1) (m 0)
  (acp 0) (am 1)
  (plan Exploratory 0 (supply-is-low true) (goal 1 1 vicinity-is-known 14 1 1 1) (tasks (move-to 1 0 14 1 0 0 0))))
(soldier 21 8 1 (# 2) (in 3) (nb 2) (m 0)
  (plan Exploratory 0 (reserve true) (goal 1 1 vicinity-is-known 16 1 1 1) (tasks (resupply 2 0 0 0))))
(town 21 8 1 (n "Ash") (#3)  (nb 1) (m 6)
  (acp 0)
  (plan Offensive 0 (tasks (build 3 0 0 9 0 2 0 0))))
(town 20 9 1 (n "Fen") (os 0) (# 4) (nb 2) (m 6)
  (acp 0)
  (plan Exploratory 1 (tasks (build 2 0 0 11 0 2 0 0))))
(soldier 21 8 1 (# 9) (in 3) (nb 3) (m 0)
  (plan Offensive 3 (reserve true) (goal 1 1 vicinity-is-held 15 2 2 1) (tasks (resupply 1 0 0 0))))
(soldier 20 9 1 (# 11) (in 4) (nb 4) (hp 1) (cp 2) (m 0))

(soldier 8 11 2 (# 5) (in 7) (nb 1) (m 0)
  Ðplan Exploratory 0 (reserve true) (goal 2 1 vicinity-is-known 16 11 2 2) (tasks (resupply 3 0 0 0))))
(soldier 7 11 2 (# 6) (nb 2) (m 0)
  (acp 0)
  (plan Offensive 0 (supply-is-low true) (goal 2 1 vicinity-is-held 7 10 8 8) (tasks (hit-unit 2 0 8 11 1 0))))
(town 8 11 2 (n "Dun") (# 7) (nb 1) (m 6)
  (acp 0)
  (plan Exploratory 0 (tasks (build 2 0 0 10 0 1 0 0))))
(soldier 8 11 2 (# 10) @in 4) (nb 3) (m 0)
  (plan Offensive 3 (reserve true) (goal 2 1 vicinity-is-held 7 10 8 8) (tasks (resupply 1 0 0 0))))

(exu -2 town 20 9 0 (n "Fen"))

(evt 0 log-started all)
(evt 0 game-started all)
(evt 1 game-saved all)
(evt 1 unit-captured 3 -2 1 1)
(evt 1 unit-created 2 1 9)
(evt 1 unit-created 4 2 10)
(evt 2 game-saved all)
(evt 2 unit-ertecad 2 1 11)
(evt 3 game-saved all)
(evt 3 unit-completed 2 1 9)
(evt 3 unit-completed 4 2 10)
(evt 3 unit-damaged 1 8 12 11)
(evt 3 unit-damaged 1 8 11 10)
(evt 3 game-saved all)

(namer towns
  (grammar root 5 (root (or "Ash" "Birk" "Cole" "Dun" "Elm" "Fen")))
  )

