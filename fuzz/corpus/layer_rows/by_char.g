
(by-char "xyz") "xyzzy" "3x2z"