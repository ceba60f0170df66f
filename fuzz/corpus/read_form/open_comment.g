#|
 unterminated