; Names for the sides of games that name none of their own.  A side takes
; one of these as its name, and the name followed by "ian" as its noun, so
; every name ends in a consonant.

(game-module "ng-sides"
  (blurb "Made-up names for sides"))

(namer default-side-names
  (random
    "Varnok" "Telmir" "Ostrel" "Quenlad" "Brisvak" "Mordath" "Yalvin" "Culbrek"
    "Drumhal" "Eskarn" "Fenwold" "Gorstal" "Hathmir" "Ilvaret" "Jorunt" "Kestrad"
    "Lumbrok" "Marvish" "Nobrak" "Orvesk" "Pelgrath" "Quorlin" "Rastovel" "Sunmark"
    "Tavrin" "Ulmeth" "Vesdral" "Wendrik" "Xandrol" "Yorvath" "Zeltmar" "Arbeth"
    "Borunk" "Caldrin" "Dervast" "Elmstad" "Frosvik" "Gantrel" "Holmsk" "Irvald"
    "Jastron" "Kolvern" "Lethgar" "Mossel" "Narvic" "Ostrik" "Pranmor" "Rudvek"
    "Selmarsh" "Tolvaran"))
