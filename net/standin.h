// Networked-play state used before networked play is built.
#ifndef PELKO_NET_STANDIN_H
#define PELKO_NET_STANDIN_H

// This copy's remote id (0: not networked) and the master's; replaced by the
// network layer's own.
extern int my_rid;
extern int master_rid;
// Number of other copies in the game (0: not networked); replaced by the
// network layer's own.
extern int numremotes;

#endif
