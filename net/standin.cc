#include "net/standin.h"

// Replaced by the network layer's own remote ids.
int my_rid = 0;
int master_rid = 0;
int numremotes = 0;
