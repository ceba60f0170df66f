
(xform 3 -7) "5a5b" "aaaa"