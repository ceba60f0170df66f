; a line comment
#| block #| nested |# comment |#
(a (b (c)) () nil # "str\"ing\\ \0101 \n" |bar\|red sym| a\ b)
'q `(x 'y) (1.5 -3.75 .5 3. +7 50% 2d6+1 1d4 -12 2147483647 -2147483648)
