(list
  "two
lines"
  sym)
