; The standard game: the one the engine plays when no other is named.
;
; Two to ten nations share a world of sea, plains, desert, forest, hills
; and mountains, crossed by rivers and joined by roads.  Each starts with
; a capital city, a town, a small army and a free town nearby; more free
; towns and cities wait in the land between.  Cities and towns build the
; armies, fleets and air forces; infantry and armor take places from each
; other and from the free peoples.  The last nation to hold a city or a
; town wins.  A turn is a month, the game starts in a year between 1950
; and 1954.
;
; Everything is whole numbers: chances are percentages unless said to be
; in ten-thousandths, repairs and starvation are in hundredths of a hit
; point, and damage is written as dice, NdS+A meaning A plus N throws of
; a die showing 0 to S-1.  No damage roll has an addend below 1, since
; a roll of 0 would count as a miss.

(game-module "standard"
  (title "Standard Game")
  (blurb "Nations of land, sea and air fight for the cities and towns of a new world.")
  (version "1")
  (instructions ("Take every city and town of the other nations: the last nation that holds one wins."
                 "Cities build every kind of unit, towns infantry, armor and fighters."
                 "Infantry and armor capture places; fuel and ammunition flow out of cities and towns to the units nearby."))
  (variants
    ("World Size" world-size
      "The width and height of the world in cells, and its circumference."
      (60 30 360))
    (world-seen false)
    (see-all false)
    ("Active Independents" active-independents
      "If set, the free towns and cities have a machine player of their own and take part in the struggle to be the last one standing."
      false
      (true (set indepside-has-ai true)))))

; Terrain.  The fractal method lays down altitude and wetness and picks,
; for each cell, the first type whose windows hold both percentiles.  The
; windows leave no gap: up to altitude 48 is sea; from 49 to 82 wetness
; chooses desert, plains or forest; 83 and 84 give desert, hills or forest;
; 85 to 88 hills or forest; 89 to 95 hills; 96 and above mountains.  The
; elevation ranges differ, so the world gets real heights, and rivers can
; run downhill along cell edges.  Every cell holds 8: four ground units,
; or four ships, and the place that stands there counts for nothing.

(terrain-type sea (char ".") (liquid true) (image-name "std-sea")
  (help "open water; ships sail here, ground units drown")
  (alt-percentile-min 0) (alt-percentile-max 48)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 0) (elevation-max 0)
  (capacity 8)
  (country-terrain-min 6) (country-growth-chance 0))
(terrain-type plains (char "+") (image-name "std-plains")
  (help "open farmland, easy to cross and good for towns")
  (alt-percentile-min 49) (alt-percentile-max 82)
  (wet-percentile-min 19) (wet-percentile-max 72)
  (elevation-min 10) (elevation-max 200)
  (capacity 8)
  (country-people-chance 100) (country-terrain-min 10))
(terrain-type desert (char "_") (image-name "std-desert")
  (help "dry land, thinly peopled")
  (alt-percentile-min 49) (alt-percentile-max 84)
  (wet-percentile-min 0) (wet-percentile-max 18)
  (elevation-min 10) (elevation-max 250)
  (capacity 8)
  (country-people-chance 80))
(terrain-type forest (char "%") (image-name "std-forest")
  (help "woodland; slow going, good cover for infantry")
  (alt-percentile-min 49) (alt-percentile-max 88)
  (wet-percentile-min 73) (wet-percentile-max 100)
  (elevation-min 10) (elevation-max 300)
  (capacity 8) (thickness 20)
  (country-people-chance 90) (river-chance 80))
(terrain-type hills (char "~") (image-name "std-hills")
  (help "rough high ground that shelters its defenders")
  (alt-percentile-min 83) (alt-percentile-max 95)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 250) (elevation-max 800)
  (capacity 8)
  (country-people-chance 90) (river-chance 250))
(terrain-type mountains (char "^") (image-name "std-mountains")
  (help "high peaks; foot soldiers climb them, armor cannot")
  (alt-percentile-min 96) (alt-percentile-max 100)
  (wet-percentile-min 0) (wet-percentile-max 100)
  (elevation-min 800) (elevation-max 2500)
  (capacity 8)
  (country-people-chance 60) (river-chance 600)
  (country-terrain-max 14) (country-growth-chance 50))
; A river runs along cell edges.  Being a border and not a connection, it
; neither carries ships over land nor lets ground units walk dry-footed
; into the sea at its mouth.
(terrain-type river (char "-") (image-name "std-river")
  (help "a river along the edge of two cells, slow and costly to cross")
  (subtype border) (subtype-x river-x))
(terrain-type road (char "=") (image-name "std-road")
  (help "a road through the cells it joins; one point a step for ground units")
  (subtype connection) (subtype-x road-x))

(define land-types (plains desert forest hills mountains))
(define flat-types (plains desert))
(define rough-types (forest hills))

; Materials.  Fuel drives armor, aircraft, ships and engineers' road
; building; ammunition is spent by attacks and shots.  No treasury, no
; stocks in the ground: cities and towns make both each turn.

(material-type fuel (char "f") (image-name "std-fuel")
  (help "what engines and road building use"))
(material-type ammo (char "a") (image-name "std-ammo")
  (help "what attacks and bombardments use"))

; Units.  Mobile types come first, then the town, then the city, so that
; what a place can build is known before the place is weighed, and so
; that the starting army, made after the town and the city of its
; country, boards the city (the newest place in its side's list).

(unit-type infantry (char "I") (image-name "std-infantry")
  (help "foot soldiers; they capture places, hold forests, hills and mountains, and need no fuel")
  (hp-max 4) (acp-per-turn 2) (free-mp 3) (cp 5) (vision-range 1)
  (start-with 2) (hp-recovery 25))
(unit-type armor (char "A") (image-name "std-armor")
  (help "tanks; strong and quick on open ground, bound to fuel")
  (hp-max 6) (acp-per-turn 4) (free-mp 2) (cp 8) (vision-range 1)
  (start-with 1))
(unit-type engineer (char "E") (image-name "std-engineer")
  (help "builders of roads and clearers of forest; they can take up arms as infantry")
  (hp-max 2) (acp-per-turn 2) (free-mp 3) (cp 5) (vision-range 1))
(unit-type fighter (char "F") (image-name "std-fighter")
  (help "fast aircraft that must come home to refuel")
  (hp-max 3) (acp-per-turn 8) (cp 8) (vision-range 2)
  (start-with 1))
(unit-type bomber (char "B") (image-name "std-bomber")
  (help "heavy aircraft that wear down places and fleets")
  (hp-max 4) (acp-per-turn 6) (cp 12) (vision-range 2))
(unit-type transport (char "t") (image-name "std-transport") (namer "ship-names")
  (help "carries up to four ground units across the sea")
  (hp-max 4) (acp-per-turn 3) (cp 8) (vision-range 1) (capacity 8))
(unit-type destroyer (char "d") (image-name "std-destroyer") (namer "ship-names")
  (help "fast warship, the hunter of submarines")
  (hp-max 6) (acp-per-turn 4) (cp 10) (vision-range 2))
(unit-type submarine (char "s") (image-name "std-submarine") (namer "ship-names")
  (help "hard to see at sea, deadly to ships")
  (hp-max 4) (acp-per-turn 3) (cp 10) (vision-range 1))
(unit-type cruiser (char "r") (image-name "std-cruiser") (namer "ship-names")
  (help "heavy warship whose guns reach two cells")
  (hp-max 12) (acp-per-turn 3) (cp 20) (vision-range 2)
  (acp-to-fire 2) (range 2))
(unit-type carrier (char "c") (image-name "std-carrier") (namer "ship-names")
  (help "carries, refuels and repairs up to four fighters")
  (hp-max 8) (acp-per-turn 3) (cp 16) (vision-range 2) (capacity 8))
(unit-type town (char "o") (image-name "std-town") (namer "place-names")
  (help "a small place; builds infantry, armor and fighters")
  (hp-max 10) (acp-per-turn 1) (cp 1) (vision-range 2) (capacity 16)
  (speed 0) (acp-to-move 0)
  (point-value 5) (hp-recovery 100)
  (acp-damage-effect ((1 0) (4 0) (5 1) (10 1)))
  (initial-seen-radius 3) (already-seen 100) (already-seen-independent 100)
  (see-terrain-if-captured 25)
  (start-with 1) (independent-near-start 1)
  (ai-peace-garrison 0) (ai-war-garrison 1))
(unit-type city (char "O") (image-name "std-city") (namer "place-names")
  (help "a large place; builds every kind of unit and supplies a wide area")
  (hp-max 20) (acp-per-turn 2) (cp 1) (vision-range 3) (capacity 32)
  (speed 0) (acp-to-move 0)
  (point-value 10) (hp-recovery 200)
  (acp-damage-effect ((1 0) (4 0) (5 1) (19 1) (20 2)))
  (initial-seen-radius 4) (already-seen 100) (already-seen-independent 100)
  (see-terrain-if-captured 50)
  (start-with 1)
  (ai-peace-garrison 1) (ai-war-garrison 2))

(define ground-types (infantry armor engineer))
(define air-types (fighter bomber))
(define ship-types (transport destroyer submarine cruiser carrier))
(define place-types (town city))
(define mobile-types (infantry armor engineer fighter bomber transport destroyer submarine cruiser carrier))
(define attacker-types (infantry armor fighter bomber destroyer submarine cruiser carrier))

; Mobile units score nothing; places score by their size.
(add mobile-types point-value 0)

; Experience: up to 10 points, one from each combat, and a veteran hits
; 30 % more often.
(add attacker-types cxp-max 10)
(table cxp-per-combat (attacker-types u* 1))
(table hit-cxp-effect (attacker-types u* 130))

; Materials carried.  An armored unit's tank lasts five turns of full
; movement, enough to go out beyond its suppliers' reach and come back;
; places hold ten turns of what they make.

(table unit-storage-x
  (infantry ammo 6)
  (armor (fuel ammo) (20 6))
  (engineer fuel 6)
  (fighter (fuel ammo) (16 4))
  (bomber (fuel ammo) (24 4))
  (transport fuel 30)
  (destroyer (fuel ammo) (30 8))
  (submarine (fuel ammo) (40 6))
  (cruiser (fuel ammo) (40 12))
  (carrier (fuel ammo) (60 16))
  (town (fuel ammo) (120 60))
  (city (fuel ammo) (300 150)))

; Every unit starts full, and a unit completed in a place leaves full.
(table unit-initial-supply (u* m* 32767))
(table supply-on-completion (mobile-types m* 32767))

; Places make fuel and ammunition every turn: a town enough to refill
; a fighter or two a turn and still send some out to the armor around
; it, a city more than twice that.
(table base-production
  (town (fuel ammo) (12 6))
  (city (fuel ammo) (30 15)))

; Engines burn a unit of fuel per step and will not start on an empty
; tank.  Aircraft also burn at least two a turn while out, their moves
; counting toward it, and nothing while parked; an aircraft out of fuel
; falls out of the sky by degrees.
(table consumption-per-move
  ((armor fighter bomber) fuel 1)
  (ship-types fuel 1))
(table material-to-move
  ((armor fighter bomber) fuel 1)
  (ship-types fuel 1))
(table base-consumption (air-types fuel 2))
(table consumption-as-occupant (air-types fuel 0))
(table hp-per-starve
  (fighter fuel 150)
  (bomber fuel 200))

; A side hears, by the unit's name, of an aircraft that falls for want of
; fuel.  A unit disbanded or completed into a full place is told of where
; that happens.  A unit can vanish for many causes (its side lost the game,
; it was changed or entered into another, it moved where it cannot stay, a
; designer changed its terrain), and the event says none of them, so no
; notice names one.
(set event-notices '(
  ((unit-starved) (0 " ran out of fuel and was lost."))))

; Ammunition: every kind of unit is hit by ammunition, attackers pay one
; per attack and the cruiser one per shot; places strike back for free.
(table hit-by (u* ammo 1))
(table consumption-per-attack (attacker-types ammo 1))
(table consumption-per-fire (cruiser ammo 1))

; Supply.  Fuel and ammunition follow the same tables, so one spread of
; supply serves both.  Cities and towns send supply out over land and
; sea; each cell entered wears it down by its terrain, each river edge
; crossed by 2 more, and a road carries it at 1 a cell whatever the
; terrain.  Foreign units cut into it where they stand and next to them.
(table supply-potential
  (city m* 14)
  (town m* 8))
(table supply-deterioration
  ((sea plains) m* 2)
  ((desert forest hills) m* 3)
  (mountains m* 5)
  (river m* 2)
  (road m* 1))
(table supply-interdiction-at
  (ground-types land-types 8)
  (ship-types sea 6)
  (place-types land-types 12))
(table supply-interdiction-adjacent
  (ground-types land-types 3)
  (ship-types sea 3)
  (place-types land-types 4))
(table supply-out-threshold
  (city (fuel ammo) (30 20))
  (town (fuel ammo) (15 10)))
(table supply-in-threshold (mobile-types m* 32767))
(table supply-importance (mobile-types m* 1))

; Any mobile unit can be disbanded in one action, handing on all it holds.
(add mobile-types acp-to-disband 1)
(add mobile-types hp-per-disband 99)
(table supply-per-disband (mobile-types m* 100))

; Building.  Cities build everything that moves, towns infantry, armor and
; fighters.  A city completes infantry in 3 turns, armor 4, engineers 3,
; fighters 4, bombers 6, transports 4, destroyers 5, submarines 5, cruisers
; 10 and carriers 8; a town infantry in 5, armor and fighters in 8.
(table acp-to-create
  (city mobile-types 1)
  (town (infantry armor fighter) 1))
(table acp-to-build
  (city mobile-types 1)
  (town (infantry armor fighter) 1))

; Places repair what they hold, in hundredths of a hit point per turn;
; carriers mend their fighters.
(table auto-repair
  (city mobile-types 200)
  (town (infantry armor engineer fighter bomber) 100)
  (carrier fighter 100))

; Engineers build and remove roads, clear forest into plains, and can
; take up arms as infantry.  They found no places: places come only with
; the world.
(table acp-to-add-terrain
  (engineer road 2)
  (engineer plains 1))
(table acp-to-remove-terrain
  (engineer road 1)
  (engineer forest 1))
(table consumption-per-add-terrain (road fuel 1))
(table can-change-type-to (engineer infantry 1))
(table acp-to-change-type (engineer infantry 1))


; Movement.  Speed is 100, so a unit has as many movement points as
; action points.  Ground units may take one step beyond their points
; ("free-mp"), or two-point infantry could never enter a forest.  Roads
; cost ground units 1 a step, river edges included.  Aircraft pay 1
; everywhere, ships 1 at sea; places never move.
(table mp-to-enter-terrain
  ((infantry engineer) sea 99)
  ((infantry engineer) flat-types 2)
  ((infantry engineer) rough-types 3)
  ((infantry engineer) mountains 4)
  ((infantry engineer) river 1)
  ((infantry engineer) road 1)
  (armor sea 99)
  (armor flat-types 2)
  (armor rough-types 4)
  (armor mountains 99)
  (armor river 2)
  (armor road 1)
  (air-types t* 1)
  (air-types (river road) 0)
  (ship-types sea 1)
  (ship-types land-types 99)
  (ship-types (river road) 0))
(table mp-to-traverse (ground-types road 0))

; Ground units drown at sea, ships run aground on land (a road does not
; float them), and a place cannot stand in the sea.
(table vanishes-on
  (ground-types sea 1)
  (ship-types land-types 1)
  (ship-types road 1)
  (place-types sea 1))

; Stacking.  A cell holds 8: ground units take 2 on land, ships 2 at sea,
; and neither fits where it cannot live.  A place takes 9, more than any
; cell holds, but the first place of its type always fits in a land cell,
; so a place costs its cell no room and a second place never fits.
(table unit-size-in-terrain
  (ground-types land-types 2)
  (ground-types sea 99)
  (ship-types sea 2)
  (ship-types land-types 99)
  (place-types land-types 9)
  (place-types sea 99))
(table terrain-capacity-x (place-types land-types 1))

; What fits inside what: nothing, except ground units in places and
; transports, aircraft in places, fighters on carriers and ships in
; cities.
(table unit-size-as-occupant
  99
  (ground-types (city town transport) 2)
  (air-types place-types 1)
  (fighter carrier 2)
  (ship-types city 4))

; Combat.  Each row gives an attacker's chance to hit each defender and
; the damage of a hit.  The places' rows are their counter-fire.
(table hit-chance
  (infantry ground-types (50 35 60))
  (infantry ship-types 10)
  (infantry place-types 40)
  (armor ground-types (65 50 70))
  (armor ship-types 15)
  (armor place-types 50)
  (fighter ground-types (40 35 50))
  (fighter air-types (50 60))
  (fighter ship-types (40 25 20 15 25))
  (fighter place-types 15)
  (bomber ground-types (55 55 65))
  (bomber air-types (10 10))
  (bomber ship-types (60 45 35 40 50))
  (bomber place-types 70)
  (destroyer ground-types (20 15 30))
  (destroyer air-types (20 20))
  (destroyer ship-types (70 50 60 30 45))
  (destroyer place-types 15)
  (submarine ship-types (70 40 40 50 60))
  (cruiser ground-types (40 35 50))
  (cruiser air-types (25 25))
  (cruiser ship-types (80 60 30 50 60))
  (cruiser place-types 50)
  (carrier air-types 15)
  (carrier ship-types 10)
  (town ground-types (40 35 50))
  (town air-types (20 25))
  (town ship-types 15)
  (city ground-types (50 45 60))
  (city air-types (30 35))
  (city ship-types 25))
(table damage
  (infantry ground-types 1d3+1)
  (infantry ship-types 1)
  (infantry place-types 1d2+1)
  (armor ground-types 1d3+2)
  (armor ship-types 1d2+1)
  (armor place-types 1d3+1)
  (fighter ground-types 1d2+1)
  (fighter air-types 1d2+1)
  (fighter ship-types 1d2+1)
  (fighter place-types 1)
  (bomber ground-types 2d3+1)
  (bomber air-types 1)
  (bomber ship-types 2d3+2)
  (bomber place-types 2d3+2)
  (destroyer ground-types 1d2+1)
  (destroyer air-types 1)
  (destroyer ship-types 1d3+2)
  (destroyer place-types 1d2+1)
  (submarine ship-types 1d4+3)
  (cruiser ground-types 1d4+2)
  (cruiser air-types 1d2+1)
  (cruiser ship-types 1d4+3)
  (cruiser place-types 2d3+2)
  (carrier air-types 1)
  (carrier ship-types 1)
  (town ground-types 1d2+1)
  (town air-types 1)
  (town ship-types 1)
  (city ground-types 1d2+1)
  (city air-types 1d2+1)
  (city ship-types 1d2+1))

; Action points of an attack.  Engineers and transports do not fight;
; places never start a fight but always strike back, at no cost.
(table acp-to-attack
  (infantry u* 1)
  ((armor fighter destroyer submarine cruiser carrier) u* 2)
  (bomber u* 3)
  ((engineer transport) u* 0)
  (place-types u* 0))
(table acp-to-defend (u* place-types 0))

; No attack brings a place below 1 hit point: places are taken, not
; razed.
(table hp-min (u* place-types 1))

; Cover.  Infantry and engineers dig into forest, hills and mountains;
; any river edge on a cell helps its defenders.
(table defend-terrain-effect
  (infantry (forest hills mountains river) (75 70 55 85))
  (engineer (forest hills mountains river) (75 70 55 85))
  (armor (forest hills river) (90 85 90))
  (place-types hills 80))

; Protection.  Each unit inside a place guards it (infantry halve the
; chance to hit or capture it); a fighter aboard a carrier guards it too.
; A hit on a place reaches only some of what is inside.
(table protection
  (infantry place-types 50)
  (armor place-types 65)
  (engineer place-types 90)
  (fighter carrier 75)
  (city ground-types 50)
  (city air-types 30)
  (city ship-types 40)
  (town ground-types 60)
  (town air-types 40))

; Submarines slip away from destroyers and bombers, and are hard to see
; at sea.  There is no see-chance table: any entry in it would make every
; look search for a looker.
(table withdraw-chance-per-attack ((destroyer bomber) submarine 25))
(table visibility (submarine sea 30))

; Bombardment.  The cruiser's guns, 400 above the sea, reach two cells.
; Against a target at elevation 100 two cells away, from a sea cell at
; elevation 0, the shell passes 325 over the cell between: hills above
; 325 and every mountain block the shot, while the tallest forest (300
; plus 20 of trees) does not.  Seas stay at elevation 0 in the worlds
; the game makes, so these figures hold wherever a cruiser sails.
(table weapon-height (cruiser sea 400))

; Capture.  Only infantry and armor take places, and they may try after
; each of their attacks.  The captor stays outside.  Free places fall
; more easily than a nation's.
(table acp-to-capture
  (infantry place-types 1)
  (armor place-types 2))
(table capture-chance
  (infantry (city town) (40 50))
  (armor (city town) (30 40)))
(table independent-capture-chance
  (infantry (city town) (60 80))
  (armor (city town) (50 70)))

; Whatever is inside a captured place dies, except that aircraft and
; ships try to get away; one that fails goes over with the place.  Ground
; units may get off a sinking transport, fighters off a sinking carrier.
(table occupant-escape-chance
  ((infantry armor) (fighter bomber destroyer submarine cruiser carrier transport) 50)
  (transport ground-types 30)
  (carrier fighter 50))

; Infantry and armor win over the people of the land they stand on.
(table people-surrender-chance
  (infantry land-types 60)
  (armor land-types 40))

; No zones of control.  A unit whose side the mover does not trust,
; independents included, keeps it out of its cell: that is the default of
; "mp-to-enter-own" and is left as it is.

; Countries.  Each country reaches at least 4 cells from its capital and
; grows to at most 7; capitals lie 14 to 40 cells apart.  Starting units
; stand only in places: the army begins inside the capital.
(set country-radius-min 4)
(set country-radius-max 7)
(set growth-stop-chance 15)
(set country-separation-min 14)
(set country-separation-max 40)

(table favored-terrain
  (u* t* 0)
  (town (plains desert forest hills) (100 40 50 50))
  (city (plains desert forest hills) (100 20 30 30)))
(table unit-separation-min
  (place-types place-types 3)
  (city city 5))

; Free towns and cities, per ten thousand cells of each terrain.
(table independent-density
  (town (plains desert forest hills) (200 80 100 80))
  (city (plains hills) (40 15)))

; Roads join cities to cities always, cities to towns often and towns to
; towns now and then; cities and some towns lay a spur to the nearest
; road.  Roads climb into mountains reluctantly and never enter the sea.
(table road-chance
  (city city 100)
  (city town 70)
  (town town 25))
(add city spur-chance 100)
(add city spur-range 6)
(add town spur-chance 50)
(add town spur-range 4)
(table road-into-chance
  (land-types land-types 50)
  (plains desert 100)
  (desert plains 100)
  (land-types mountains 15)
  (mountains land-types 15))

; Synthesis.  Listed in full, in the order they run.
(set synthesis-methods
  '(make-fractal-percentile-terrain make-rivers make-countries
    make-independent-units make-initial-materials name-units-randomly
    name-geographical-features make-roads make-weather make-random-date))

; Fractal fields.  Dense blobs leave no plateau at the field's starting
; height, so the percentiles spread evenly: about half sea, a fifth
; plains, and the rest forest, hills, desert and mountains, in a few
; land masses with some islands.
(set alt-blob-density 1000)
(set alt-blob-size 200)
(set alt-blob-height 600)
(set alt-smoothing 2)
(set wet-blob-density 600)
(set wet-blob-size 150)
(set wet-blob-height 300)
(set wet-smoothing 2)
(set edge-terrain sea)

; Geographical features and their names.  A cell holds one feature, and a
; later kind overwrites an earlier one: land masses and waters first, then
; mountain ranges, deserts and forests, then islands over whatever lies on
; them, and the peaks last.  About 40 peaks in every 10,000 cells are
; named; islands and lakes have up to 30 cells, continents and seas more.
(set feature-types
  '((continents continent 31) (seas sea 31) (lakes lake 1 30)
    (mountains range 4 400) (desert waste 4 400) (forest wood 6 400)
    (islands island 1 30) (peaks 40)))
(set feature-namers
  '((island island-names) (continent continent-names) (lake lake-names)
    (sea sea-names) (peak peak-names) (range range-names)
    (waste waste-names) (wood wood-names)))

; Time.  A turn is a month; the war starts in a month of 1950 to 1954.
(set calendar '(usual month))
(set initial-date-min "Jan 1950")
(set initial-date-max "Dec 1954")

; Sides and the end of the game.
(set sides-max 10)
(set last-turn 400)
(set default-namer "spare-names")

(scorekeeper 1
  (title "Last nation standing")
  (when after-turn)
  (do last-side-wins))

; Aircraft come home early: for fuel at 60 %, ammunition at 25 %, and for
; repair at half their hit points.
(doctrine air-doctrine
  (resupply-percent 60) (rearm-percent 25) (repair-percent 50))
(side-defaults (doctrines ((fighter bomber) air-doctrine)))

; Names.  Every grammar carries its own syllables: no grammar calls on
; another namer.  A capital comes through a rule whose body capitalizes.

; Places: a lead and a tail, sometimes joined by a vowel (never a doubled
; one), now and then after a prefix or before a trailing word.
(namer place-names
  (grammar root 12
    (root (or 12 plain 2 prefixed 2 trailed))
    (plain (capitalize stem))
    (prefixed (prefix " " plain))
    (trailed (plain " " trailer))
    (stem (reject (or 3 (lead tail) 2 (lead link tail)) "aa" "ee" "ii" "oo" "uu"))
    (lead (or "ash" "bar" "bel" "bra" "cal" "car" "dor" "dre" "dun" "el"
              "fen" "fro" "gar" "glen" "hal" "kel" "kin" "lo" "mar" "mo"
              "nor" "ost" "pen" "ran" "ros" "sa" "tor" "tre" "val" "wil"))
    (link (or "a" "e" "i" "o" "u"))
    (tail (or "by" "bury" "dale" "den" "field" "ford" "gate" "ham" "holm"
              "land" "ley" "mouth" "mere" "port" "stead" "ston" "ton" "vale"
              "wick" "worth" "avon" "ey" "ington" "ore" "um"))
    (prefix (or "Port" "Fort" "New" "Old" "Upper" "Lower" "Saint"))
    (trailer (or "Cross" "Bridge" "Heights" "Junction" "Harbour" "Springs"))))

; Ships take names from a list; when it runs out, the spare grammar
; below takes over.
(namer ship-names
  (random
    "Resolute" "Vigilant" "Intrepid" "Dauntless" "Steadfast" "Tenacious"
    "Relentless" "Valiant" "Audacious" "Indomitable" "Formidable" "Invincible"
    "Implacable" "Unyielding" "Defiant" "Gallant" "Swift" "Tempest" "Cyclone"
    "Typhoon" "Hurricane" "Thunder" "Lightning" "Falcon" "Osprey" "Kestrel"
    "Albatross" "Cormorant" "Petrel" "Heron" "Pike" "Marlin" "Barracuda"
    "Narwhal" "Orca" "Dolphin" "Trident" "Harpoon" "Cutlass" "Rapier"
    "Sabre" "Lancer" "Sentinel" "Guardian" "Pioneer" "Endeavour" "Discovery"
    "Enterprise" "Venture" "Horizon"))

(namer spare-names
  (grammar root 8
    (root (capitalize (first second)))
    (first (or "al" "be" "co" "da" "e" "fa" "go" "ha" "i" "ka" "lo" "ma"
               "no" "o" "pa" "ri" "sa" "te" "u" "va"))
    (second (or "ron" "dar" "lis" "ven" "mor" "tan" "rel" "gon" "bas" "nik"))))

; Geographical features, one grammar for each kind.
(namer island-names
  (grammar root 8
    (root (or 2 (word " Island") 1 ("Isle of " word)))
    (word (capitalize (head end)))
    (head (or "cor" "mal" "ska" "tor" "bre" "ith" "fal" "gul" "hel" "san"))
    (end (or "ra" "en" "holm" "ey" "ay" "is" "or" "ba"))))
(namer continent-names
  (grammar root 8
    (root (capitalize (head middle end)))
    (head (or "ar" "bor" "cal" "dur" "esk" "gal" "har" "lum" "mor" "ser"))
    (middle (or "a" "e" "i" "o" "u"))
    (end (or "ndia" "ria" "nia" "thia" "sia" "lon"))))
(namer lake-names
  (grammar root 8
    (root ("Lake " word))
    (word (capitalize (head end)))
    (head (or "mir" "tal" "wen" "lod" "sar" "kes" "bal" "nor" "fin" "vel"))
    (end (or "mere" "wick" "a" "en" "ow" "ing"))))
(namer sea-names
  (grammar root 8
    (root (or 2 (word " Sea") 1 (word " Ocean") 1 ("Gulf of " word)))
    (word (capitalize (head end)))
    (head (or "ar" "bel" "cor" "del" "hes" "lir" "mar" "pel" "sor" "tyr"))
    (end (or "ic" "ian" "en" "a" "os" "ine"))))
(namer peak-names
  (grammar root 8
    (root (or 2 ("Mount " word) 1 (word " Peak")))
    (word (capitalize (head end)))
    (head (or "ard" "bran" "crag" "dol" "eir" "grim" "hoh" "kar" "stor" "vor"))
    (end (or "an" "horn" "berg" "el" "is" "ok"))))
(namer range-names
  (grammar root 8
    (root (or 2 (word " Mountains") 1 (word " Range")))
    (word (capitalize (head end)))
    (head (or "alt" "bar" "dra" "gor" "kal" "mor" "rok" "tal" "ural" "zag"))
    (end (or "an" "ic" "ene" "os" "ai" "ir"))))
(namer waste-names
  (grammar root 8
    (root (or 2 (word " Desert") 1 (word " Waste") 1 (word " Sands")))
    (word (capitalize (head end)))
    (head (or "kha" "sah" "gob" "nam" "ata" "dar" "qir" "zar" "ruba" "tak"))
    (end (or "ra" "ib" "al" "an" "ish" "um"))))
(namer wood-names
  (grammar root 8
    (root (or 2 (word " Forest") 1 (word " Wood") 1 (word " Woods")))
    (word (capitalize (head end)))
    (head (or "ash" "black" "bram" "elm" "fern" "green" "hol" "oak" "sher" "thorn"))
    (end (or "wood" "dale" "ley" "hurst" "wold" "ton"))))
