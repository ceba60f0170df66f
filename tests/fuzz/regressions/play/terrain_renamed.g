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
  (independent-ncar-start 1)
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
  (name ".")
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
(table capture-chance  ; 0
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
  (town s; Two nations on islands of a drawn map, free towns between them: soldiers
; take towns by land, boats carry them across the strait, and the free
; towns have a machine player of their owpture  ; 0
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
(table capture-chance  ; 0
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
  ((soldier town) town 1)Þ)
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
(table terrain-storage-x  ; 0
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
(set turn 3)
(scorekeeper 1
  (do last-side-wins)
 )
(world 360 (daylight-fraction 5ea 99)
)
(table r0) (twilight-fraction 60))
(area 24 16)
(area (terrain
  (by-name oad-c(seaha