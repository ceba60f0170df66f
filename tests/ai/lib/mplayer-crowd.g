; Fifteen sides on a plain of 20 by 20 cells, the first two allied, the
; last side standing wins.
(game-module "mplayer-crowd"
  (title "Crowd"))

(unit-type trooper (char "t") (hp-max 2) (acp-per-turn 2) (point-value 2))
(unit-type town (char "c") (hp-max 10) (acp-per-turn 1) (speed 0) (point-value 10))
(terrain-type plains (char "+"))

(area 20 20
  (terrain
    "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"
    "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))

(side 1 (name "S1") (trusts 0 0 1))
(side 2 (name "S2") (trusts 0 1))
(side 3 (name "S3"))
(side 4 (name "S4"))
(side 5 (name "S5"))
(side 6 (name "S6"))
(side 7 (name "S7"))
(side 8 (name "S8"))
(side 9 (name "S9"))
(side 10 (name "S10"))
(side 11 (name "S11"))
(side 12 (name "S12"))
(side 13 (name "S13"))
(side 14 (name "S14"))
(side 15 (name "S15"))

(scorekeeper 1 (do last-side-wins))
