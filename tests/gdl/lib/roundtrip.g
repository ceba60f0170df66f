; A small game that holds something of every kind a saved game carries:
; every kind of type, tables written by rows, by columns and with dice,
; globals, scorekeepers, the world and every area layer, named and numbered
; doctrines, sides with their properties, players, units in transports and
; with plans, past units, events and namers.  Names and object values hold
; blanks, quotes, backslashes, odd symbols and UTF-8 bytes.
(game-module "roundtrip"
  (title "Round \"trip\" \\ test")
  (blurb "Everything a save holds, once: Ünal's game.")
  (picture-name "round trip.gif")
  (base-game "roundtrip base")
  (variants
    ("World Size" world-size (20 8 40))
    (see-all false)
    ("Long Game" long-game false (true (set last-turn 200))))
  (instructions ("Win \"quickly\"" |odd sym| |back\\slash| nil 1.5))
  (notes ("Notes with \\ and \" and Ünal" (nested |a(b)| "x")))
  (design-notes ("Design: " 42 |;semi|)))

(unit-type infantry (char "i") (hp-max 3) (acp-per-turn 2) (assign-number 1) (opinion-min -10) (opinion-max 10)
  (help "Foot \"soldiers\"") (notes ("walks" |slow one|)))
(unit-type transport (char "T") (hp-max 6) (acp-per-turn 4) (name "Troop \"ship\""))
(unit-type city (char "@") (hp-max 20) (acp-per-turn 1) (advanced 1) (cp 4)
  (long-name "Walled City"))
(unit-type |big gun| (char "G") (hp-max 4) (acp-per-turn 1) (namer "gunners"))
; A type named as a top-level form is written with the unit form's own head.
(unit-type world (char "w") (hp-max 1))

(material-type food (char "f") (initial-treasury 5))
(material-type fuel (char "u") (help "burns"))

(terrain-type sea (char ".") (liquid 1) (elevation-min -100) (elevation-max 0)
  (temperature-min 0) (temperature-max 20) (wind-force-min 0) (wind-force-max 4)
  (clouds-min 0) (clouds-max 9))
(terrain-type plains (char "+") (elevation-min 0) (elevation-max 200)
  (temperature-min -10) (temperature-max 35) (wind-force-max 2) (clouds-max 5))
(terrain-type forest (char "%") (elevation-min 0) (elevation-max 500)
  (temperature-min -20) (temperature-max 30) (wind-force-max 1) (clouds-max 7))
(terrain-type mountains (char "^") (elevation-min 500) (elevation-max 3000)
  (temperature-min -40) (temperature-max 15) (wind-force-max 6) (clouds-max 12))
(terrain-type river (char "~") (subtype 1))
(terrain-type road (char "=") (subtype 2))
(terrain-type snow (char "*") (subtype 3) (subtype-x 1))

(advance-type writing (rp 10) (help "letters"))
(advance-type wheel (rp 25) (notes ("round" "thing")))

; Unit by unit, written by rows; unit by material, written by columns;
; dice, among them cells whose plain number has the dice bit set.
(table unit-capacity-x (transport infantry 4) (city (infantry |big gun|) 6))
(table unit-size-as-occupant (u* u* 1))
(table hit-chance (infantry u* 60) (infantry city 10) (transport u* 20)
  (city u* 30) (|big gun| u* (70 70 80 70 75)))
(table damage (u* u* 1d3) (|big gun| u* 2d6+1) (infantry city 1d4)
  (transport infantry 16389) (city transport 20000))
(table unit-storage-x (u* food 10) (u* fuel (5 20 0 8 0)))
(table unit-initial-supply (u* food 4) (transport fuel 12))
(table terrain-storage-x (t* food 30) (forest fuel 9))
(table see-material-always (t* food 0) (t* fuel 1))
(table mp-to-enter-terrain (u* t* 1) (infantry (sea mountains) 99) (transport (plains forest mountains) 99))

(set sides-max 6)
(set synthesis-methods ())
(set calendar '(usual turn))
(set see-terrain-always 0)
(set see-weather-always 0)
(set last-turn 120)
(set turn 3)
(set season-names ((0 "winter \"cold\"") (6 "summer")))
(set feature-types '((lake) (|deep woods|)))

(scorekeeper 1 (title "Last \"side\" standing") (when after-turn) (applies-to (1 2))
  (known-to (1)) (do last-side-wins) (notes ("keeper" |note sym|)))
(scorekeeper 2 (title "Points") (initial 5) (trigger (> turn 5)) (triggered 1)
  (do (if (> (sum hp) 10) win)))

(world 40 (day-length 4) (year-length 12) (axial-tilt 10) (daylight-fraction 40)
  (twilight-fraction 65))

(area 20 8 (latitude 30) (longitude -20) (projection 1) (cell-width 50) (sun 3 4)
  (temperature-year-cycle ((0 -5) (6 25)))
  (image-name "map \"one\""))
(area (terrain (by-name (sea 0) (plains 1) (forest 2) (mountains 3))
  "aabbbccbbddbbbaaaaaa"
  "abbbcccbbdddbbbaaaaa"
  "abbcccbbbbddbbbbaaaa"
  "aabbbbbbbbbcccbbbaaa"
  "aaabbbbbbbbbcccbbbaa"
  "aaaabbbbddbbbbbbbbaa"
  "aaaaabbbdddbbbccbbba"
  "aaaaaabbbbbbbbcccbba"))
(area (aux-terrain river "5a2b3c" "6a2d" "7a2e2a3b" "8aa" "9ac" "" "" ""))
(area (aux-terrain road "" "4a3b2c" "5a4d" "6a2ea" "" "" "10ab" ""))
(area (aux-terrain snow "2b3c4d" "b" "" "" "" "" "" "6a3c"))
(area (features ((1 "lake" "Lake \"Blue\"") (2 "deep woods" "Ünal's Wood"))
  "4a2b" "3a2b4c" "2a3c" "" "" "" "" ""))
(area (elevations (xform 1 -100)
  "5*100,3*150,12*80,"
  "2*90,5*300,3*900,10*50,"
  "20*120,"
  "4*200,4*2000,12*110,"
  "3*60,3*600,3*3100,11*70,"
  "20*130,"
  "10*95,10*105,"
  "20*100,"))
(area (people-sides "10b10X" "5c15X" "20X" "3a4b" "" "" "" ""))
(area (control-sides "8b12X" "4c16X" "20X" "" "2d" "" "" ""))
(area (material food "3*30,2*12,4f" "5*7," "" "" "20*3," "" "" "9*29,"))
(area (material fuel "" "" "4*9,b" "" "" "" "" ""))
(area (temperatures "5*-5,5*10,10*22," "20*18," "4*-30,4*5,12*30," "20*12,"
  "20*-2," "20*7," "20*14," "20*20,"))
(area (clouds "5*3,5*9,10a" "20b" "20c" "20d" "5e15f" "20g" "20h" "20i"))
(area (cloud-bottoms "20*100," "20*200," "20*300," "20*400," "20*500," "20*600,"
  "20*700," "20*800,"))
(area (cloud-heights "20*50," "20*60," "20*70," "20*80," "20*90," "20*100,"
  "20*110," "20*120,"))
(area (winds "5*9,5*17,10*33," "20*10," "20*11," "20*12," "20*20," "20*21," "20*25,"
  "20*34,"))
(area (user "" "" "" "7a32,a32," "6a2*32," "" "" ""))

(doctrine careful (resupply-percent 60) (rearm-percent 30) (repair-percent 40)
  (construction-run 1 2 0 3) (locked 1))
(doctrine 5 (repair-percent 90))

(player 1 (name "Ann \"the\" Player") (config-name "ann's config") (display-name ":0")
  (ai-type-name "mplayer"))
(player 2 (name "Bo\\b"))

(namer gunners (random "Gun \"A\"" "Gun \\B" "Gün C"))
(namer soldiers (random "Private Ann" "Private Bo"))

(side 1 reds (name "Reds") (long-name "The \"Red\" Côte \\ East") (short-name "R")
  (noun "Red") (plural-noun "Reds") (adjective "Reddish") (color "red,black")
  (emblem-name "star \"five\"") (class "human") (player 1)
  (unit-namers "soldiers" "" "" "gunners")
  (units (infantry 2))
  (priority 2) (status 0) (turn-time-used 12) (total-time-used 340)
  (timeouts 3) (timeouts-used 1) (finished-turn 1) (willing-to-draw 1)
  (advantage 2) (advantage-min 2) (advantage-max 4)
  (default-doctrine careful) (doctrines (transport 5))
  (current-advance 1) (advances-done 1 0)
  (treasury 0 0)
  (trusts 0 0 1 0) (trades 0 0 0 1)
  (start-with 1 0 1 0) (tech 1 2 3 4) (init-tech 1 1 1 1)
  (already-seen 1 0 -1 1) (already-seen-independent 0 1 1 -1)
  (standing-order infantry (@ 10 12) (sentry 0 0 3))
  (standing-order u* (always) (move-to 0 0 5 6 0 1 1))
  (standing-order (1 0 1 1) (near 4 5 2) (repair 2 1))
  (standing-order (transport city) (in 7) (disband))
  (instructions ("Hold \"the\" line" |odd sym|))
  (gain-counts 1 0 2 0 0 0 0 3 0 0 0 0 0 1 0 0)
  (loss-counts 0 1 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1)
  (attack-stats (infantry 1 2 3 4) (|big gun| 0 0 5 0))
  (hit-stats (infantry 0 1 1 2))
  (ai-data (strategy |a b| "x \"y\"" 3))
  (ui-data (zoom 4) ("panel" |p q|)))
(side 2 blues (name "Blues") (adjective "Bluish") (color "blue") (player 2)
  (unit-namers "" "" "" "") (controlled-by 0) (active 1) (ever-active 1)
  (trusts 0 1 0 0) (treasury 25 0) (advances-done 0 1))
(side 3 (name "Greens \"3\"") (noun "Green") (active 0) (ever-active 1)
  (advantage 3) (already-seen 0 0 0 0))
(independent-units (name "Free Folk") (color "grey") (priority 1))

(infantry 5 3 reds (n "Ünal \"the\" Brave") (hp 2) (cxp 3) (mo 50) (# 30)
  (tp 1 0 0 2) (opinions 0 5 -5) (m 3 0) (point-value 7) (disappear 90)
  (sides 1 2)
  (acp 1) (acp0 2) (am 1) (a (move 6 3 0))
  (plan Offensive 2 (initial-turn 1) (final-turn 9) (asleep true) (reserve true)
    (delayed true) (wait true) (ai-control false) (supply-alarm false)
    (supply-is-low true) (wait-transport true) (goal 1 1 occupy 32)
    (formation 1 1 keep-formation 31 1 0 2 1)
    (tasks (move-to 1 0 5 6 0 1 1) (sentry 0 0 3) (build 2 1 0 0 1 2 5 3))))
(transport 6 3 reds (n "Ark \"Noah\"") (sym ark) (# 31) (m 4 12)
  (plan Exploratory 1 (goal 1 1 occupy 40000) (tasks (move-dir 0 0 2 3))))
(infantry 6 3 reds (in ark) (n "Bo\\b") (# 33) (a (enter 31)))
(infantry 6 3 reds (in 31) (# 34) (os 2) (z 2))
(city 7 4 reds (n "Reds' Capital") (# 32) (size 2) (reach 1) (usedcells 3) (maxcells 4)
  (curadv 0) (popul 500) (prod 1 2) (autoplan 1) (cpstash 2) (autobuild 1)
  (autoresearch 1) (creation-id 35) (appear 0))
(infantry 7 4 reds (in 32) (# 35) (cp 1) (hp 1))
(|big gun| 10 4 blues (n "Gun (North) \"x\"") (# 40) (acp 0) (acp0 1)
  (a (fire-at 30 1)) (plan Defensive 0 (ai-control true)))
(infantry 11 3 blues (# 41) (acp 1) (am 2) (a (attack 30 1 40)))
(infantry 12 4 blues (# 42) (trk 1))
; Waits off the map until turn 5.
(infantry -8 -3 blues (# 43) (cp -1) (appear 5) (n "Late \"one\""))
(infantry 9 5 3 (# 50) (n "Green one"))
(city 14 2 0 (n "Free Town") (# 60))
(unit world 3 5 reds (n "Hollow"))

(exu -2 infantry 3 3 reds (n "Gone \"x\" \\ y") (nb 4) (z 2))
(exu -3 |big gun| 8 2 blues)
(evt 0 log-started all)
(evt 1 unit-created 1 30)
(evt 2 unit-name-changed -2 30)
(evt 2 unit-killed -3 3)
(evt 3 side-joined 2)
