
ƒ(by-name "abc" (foo 1) bar (baz 2)) "abc" "cba"