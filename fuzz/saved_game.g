(game-module ""
  (filename "rich-save.g")
 )
(unit-type infantry
  (acp-per-turn 2)
  (char "i")
  (help "Foot \"soldiers\"")
  (hp-max 3)
  (notes ("walks" |slow one|))
  (opinion-max 10)
  (opinion-min -10)
 )
(unit-type transport
  (acp-per-turn 4)
  (char "T")
  (hp-max 6)
  (name "Troop \"ship\"")
 )
(unit-type city
  (acp-per-turn 1)
  (char "@")
  (cp 4)
  (hp-max 20)
  (long-name "Walled City")
  (advanced 1)
 )
(unit-type |big gun|
  (acp-per-turn 1)
  (char "G")
  (hp-max 4)
  (namer "gunners")
 )
(unit-type world
  (char "w")
 )
(material-type food
  (char "f")
  (initial-treasury 5)
 )
(material-type fuel
  (char "u")
  (help "burns")
 )
(terrain-type sea
  (char ".")
  (clouds-max 9)
  (elevation-min -100)
  (liquid 1)
  (temperature-max 20)
  (wind-force-max 4)
 )
(terrain-type plains
  (char "+")
  (clouds-max 5)
  (elevation-max 200)
  (temperature-max 35)
  (temperature-min -10)
  (wind-force-max 2)
 )
(terrain-type forest
  (char "%")
  (clouds-max 7)
  (elevation-max 500)
  (temperature-max 30)
  (temperature-min -20)
  (wind-force-max 1)
 )
(terrain-type mountains
  (char "^")
  (clouds-max 12)
  (elevation-max 3000)
  (elevation-min 500)
  (temperature-max 15)
  (temperature-min -40)
  (wind-force-max 6)
 )
(terrain-type river
  (char "~")
  (subtype 1)
 )
(terrain-type road
  (char "=")
  (subtype 2)
 )
(terrain-type snow
  (char "*")
  (subtype 3)
  (subtype-x 1)
 )
(advance-type writing
  (help "letters")
  (rp 10)
 )
(advance-type wheel
  (notes ("round" "thing"))
  (rp 25)
 )
(table damage  ; 0
  (infantry u* 1d3)
  (infantry city 1d4)
  (transport u* 1d3)
  (transport infantry 16389)
  (city u* 1d3)
  (city transport 1d12+32)
  (|big gun| u* 2d6+1)
  (world u* 1d3)
)
(table hit-chance  ; 0
  (infantry u* 60)
  (infantry city 10)
  (transport u* 20)
  (city u* 30)
  (|big gun| u* 70)
  (|big gun| city 80)
  (|big gun| world 75)
)
(table mp-to-enter-terrain  ; 1
  (infantry (sea mountains) 99)
  (transport sea 1)
  (transport plains 99)
  (transport forest 99)
  (transport mountains 99)
  (transport river 1)
  (transport road 1)
  (transport snow 1)
)
(table see-material-always  ; 1
  (t* food 0)
)
(table terrain-storage-x  ; 0
  (t* food 30)
  (t* fuel (0 0 9 0 0 0 0))
)
(table unit-initial-supply  ; 0
  (u* food 4)
  (u* fuel (0 12 0 0 0))
)
(table unit-capacity-x  ; 0
  (transport infantry 4)
  (city (infantry |big gun|) 6)
)
(table unit-size-as-occupant  ; 1
)
(table unit-storage-x  ; 0
  (u* food 10)
  (u* fuel (5 20 0 8 0))
)
(set calendar '(usual turn))
(set feature-types '((lake) (|deep woods|)))
(set last-turn 120)
(set season-names '((0 "winter \"cold\"") (6 "summer")))
(set see-terrain-always 0)
(set see-weather-always 0)
(set sides-max 6)
(set synthesis-methods 'nil)
(set turn 3)
(scorekeeper 1
  (title "Last \"side\" standing")
  (when after-turn)
  (applies-to (1 2))
  (known-to (1))
  (do last-side-wins)
  (notes ("keeper" |note sym|))
 )
(scorekeeper 2
  (title "Points")
  (trigger (> turn 5))
  (do (if (> (sum hp) 10) win))
  (triggered 1)
  (initial 5)
 )
(world 40 (day-length 4) (year-length 12) (axial-tilt 10) (daylight-fraction 40) (twilight-fraction 65))
(area 20 8 (latitude 30) (longitude -20) (projection 1) (cell-width 50) (sun 3 4) (temperature-year-cycle ((0 -5) (6 25))) (image-name "map \"one\""))
(area (terrain
  (by-name (sea 0) (plains 1) (forest 2) (mountains 3) (river 4)
    (road 5) (snow 6))
  "2a3b2c2b2d3b6a"
  "a3b3c2b3d3b5a"
  "a2b3c4b2d4b4a"
  "2a9b3c3b3a"
  "3a9b3c3b2a"
  "4a4b2d8b2a"
  "5a3b3d3b2c3ba"
  "6a8b3c2ba"
))
(area (aux-terrain river
  "5abjk2sq9a"
  "6adtq2a3i6a"
  "7a2e2a3b6a"
  "8a2<10a"
  "9acq9a"
  "20a"
  "20a"
  "20a"
))
(area (aux-terrain road
  "4a3i13a"
  "4ab2jk{q10a"
  "5ad3tq10a"
  "6a2e12a"
  "7a2<11a"
  "10ai9a"
  "10ab9a"
  "20a"
))
(area (aux-terrain snow
  "2b3c4d11a"
  "b19a"
  "20a"
  "20a"
  "20a"
  "20a"
  "20a"
  "6a3c11a"
))
(area (features
  ((1 "lake" "Lake \"Blue\"")
   (2 "deep woods" "Ünal's Wood"))
  "4a2b14a"
  "3a2b4c11a"
  "2a3c15a"
  "20a"
  "20a"
  "20a"
  "20a"
  "20a"
))
(area (elevations
  (xform 1 -50)
  "5N3*100,9:3a"
  "2D5*250,3*850,10a"
  "19*70,a"
  "4*150,4*1950,12X"
  "a2k3*550,3*3050,11u"
  "2a18*80,"
  "3a7I10S"
  "4a16N"
))
(area (people-sides
  (by-name (0 0) (1 1) (2 2) (3 3))
  "10b7X3a"
  "5c13X2a"
  "19Xa"
  "3a4b13X"
  "a19X"
  "2a18X"
  "3a17X"
  "4a16X"
))
(area (control-sides
  (by-name (0 0) (1 1) (2 2) (3 3))
  "8b9X3a"
  "4c14X2a"
  "19Xa"
  "20X"
  "ad18X"
  "2a18X"
  "3a17X"
  "4a16X"
))
(area (material food
  "3:2m4f11a"
  "5h15a"
  "20a"
  "20a"
  "a19d"
  "20a"
  "20a"
  "4a5~11a"
))
(area (material fuel
  "20a"
  "20a"
  "4jb15a"
  "20a"
  "20a"
  "20a"
  "20a"
  "20a"
))
(area (temperatures
  "5*-5,5k7w3a"
  "18s2a"
  "4*-30,4f11:a"
  "20m"
  "a19*-2,"
  "2a18h"
  "3a17o"
  "4a16u"
))
(area (clouds
  "5d5j10a"
  "18b2a"
  "19ca"
  "20d"
  "a4e15f"
  "2a18g"
  "3a17h"
  "4a16i"
))
(area (cloud-bottoms
  "17*100,3a"
  "18*200,2a"
  "19*300,a"
  "20*400,"
  "a19*500,"
  "2a18*600,"
  "3a17*700,"
  "4a16*800,"
))
(area (cloud-heights
  "17N3a"
  "18X2a"
  "19*70,a"
  "20*80,"
  "a19*90,"
  "2a18*100,"
  "3a17*110,"
  "4a16*120,"
))
(area (winds
  "5j5r7=3a"
  "18k2a"
  "19la"
  "20m"
  "a19u"
  "2a18v"
  "3a17z"
  "4a16>"
))
(area (user
  "20a"
  "20a"
  "20a"
  "7a<a<10a"
  "6a2<12a"
  "20a"
  "20a"
  "20a"
))
(doctrine careful
  (resupply-percent 60)
  (rearm-percent 30)
  (repair-percent 40)
  (construction-run 1 2 0 3 0)
  (locked 1)
 )
(doctrine 5
  (repair-percent 90)
 )
 ; 4 sides including the independent 0 side.
(side 1 reds
  (name "Reds")
  (long-name "The \"Red\" Côte \\ East")
  (short-name "R")
  (noun "Red")
  (plural-noun "Reds")
  (adjective "Reddish")
  (color "red,black")
  (emblem-name "star \"five\"")
  (unit-namers "soldiers" "" "" "gunners" "")
  (units (infantry 2))
  (class "human")
  (ever-active false)
  (priority 2)
  (turn-time-used 12)
  (total-time-used 340)
  (timeouts 3)
  (timeouts-used 1)
  (finished-turn 1)
  (willing-to-draw 1)
  (advantage 2)
  (advantage-min 2)
  (advantage-max 4)
  (player 1)
  (default-doctrine 1)
  (current-advance 1)
  (advances-done 1 0)
  (doctrines (transport 5))
  (trusts 0 0 1 0)
  (trades 0 0 0 1)
  (start-with 1 0 1 0 0)
  (next-numbers 1 1 1 1 1)
  (tech 1 2 3 4 0)
  (init-tech 1 1 1 1 0)
  (already-seen 1 0 -1 1 -1)
  (already-seen-independent 0 1 1 -1 -1)
  (standing-order infantry (@ 10 12) (sentry 0 0 3))
  (standing-order u* (always) (move-to 0 0 5 6 0 1 1))
  (standing-order (0 0 0 0 0) (near 4 5 2) (repair 2 1))
  (standing-order (0 1 1 0 0) (in 7) (disband 0 0))
  (instructions ("Hold \"the\" line" |odd sym|))
  (gain-counts 1 0 2 0 0 0 0 3 0 0 0 0 0 1 0 0 0 0 0 0)
  (loss-counts 0 1 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0)
  (attack-stats
   (infantry 1 2 3 4 0)
   (|big gun| 0 0 5 0 0))
  (hit-stats
   (infantry 0 1 1 2 0))
  (ai-data (strategy |a b| "x \"y\"" 3))
  (ui-data (zoom 4) ("panel" |p q|))
 )
(side 2 blues
  (name "Blues")
  (adjective "Bluish")
  (color "blue")
  (emblem-name "red")
  (unit-namers "" "" "" "" "")
  (ever-active true)
  (player 2)
  (advances-done 0 1)
  (treasury 25 0)
  (trusts 0 1 0 0)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
(side 3
  (name "Greens \"3\"")
  (noun "Green")
  (plural-noun "Greens")
  (emblem-name "yellow")
  (active false)
  (ever-active true)
  (advantage 3)
  (next-numbers 1 1 1 1 1)
  (already-seen 0 0 0 0 -1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
(independent-units
  (name "Free Folk")
  (noun "Independent")
  (plural-noun "Independents")
  (adjective "independent")
  (color "grey")
  (emblem-name "none")
  (ever-active false)
  (priority 1)
  (next-numbers 1 1 1 1 1)
  (gain-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (loss-counts 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0)
  (attack-stats)
  (hit-stats)
 )
 ; 13 units
(unit-defaults)
(city 14 2 0 (n "Free Town") (# 60) (m 4 0) (size 1)
  (plan Passive 3))

(infantry 5 3 reds (n "Ünal \"the\" Brave") (# 30) (hp 2) (cxp 3) (mo 50) (tp 1 0 0 2 0) (opinions 0 5 -5 0) (m 3 0) (point-value 7) (disappear 90) (sides 1 2)
  (acp 1) (am 1) (a (move 6 3 0))
  (plan Offensive 2 (initial-turn 1) (final-turn 9) (asleep true) (reserve true) (delayed true) (wait true) (ai-control false) (supply-alarm false) (supply-is-low true) (wait-transport true) (goal 1 1 occupy 32) (formation 1 1 keep-formation 31 1 0 2 1) (tasks (move-to 1 0 5 6 0 1 1) (sentry 0 0 3) (build 2 1 0 0 1 2 5 3))))
(transport 6 3 reds (n "Ark \"Noah\"") (# 31) (sym ark) (m 4 12)
  (plan Exploratory 1 (tasks (move-dir 0 0 2 3))))
(city 7 4 reds (n "Reds' Capital") (# 32) (m 4 0) (appear 0) (size 2) (reach 1) (usedcells 3) (maxcells 4) (curadv 0) (popul 500) (prod 1 2) (autoplan 1) (cpstash 2) (autobuild 1) (autoresearch 1) (creation-id 35)
  (plan Passive 3))
(infantry 6 3 reds (n "Bo\\b") (# 33) (in 31) (m 4 0)
  (a (enter 31))
  (plan Passive 3))
(infantry 6 3 reds (os 2) (# 34) (in 31) (m 4 0)
  (plan Passive 3))
(infantry 7 4 reds (# 35) (in 32) (hp 1) (m 4 0)
  (plan Passive 3))
(unit world 3 5 reds (n "Hollow") (# 61) (m 4 0)
  (plan Passive 3))

(|big gun| 10 4 blues (n "Gun (North) \"x\"") (# 40) (m 4 0)
  (acp 0) (a (fire-at 30 1))
  (plan Defensive 0))
(infantry 11 3 blues (# 41) (m 4 0)
  (acp 1) (am 2) (a (attack 30 1 40))
  (plan Passive 3))
(infantry 12 4 blues (# 42) (trk 1) (m 4 0)
  (plan Passive 3))
(infantry -8 -3 blues (n "Late \"one\"") (# 43) (cp -1) (m 4 0) (appear 5))

(infantry 9 5 3 (n "Green one") (# 50) (m 4 0)
  (plan Passive 3))

(exu -2 infantry 3 3 1 (z 2) (n "Gone \"x\" \\ y") (nb 4))
(exu -3 |big gun| 8 2 2)

(evt 0 log-started all)
(evt 1 unit-created 1 30 0)
(evt 2 unit-name-changed -2 30 0)
(evt 2 unit-killed -3 3 0)
(evt 3 side-joined 2 0)

(namer gunners
  (random "Gun \"A\"" "Gun \\B" "Gün C")
  )

(namer soldiers
  (random "Private Ann" "Private Bo")
  )

