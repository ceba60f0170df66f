// Networked play: the remote ids of this copy and of the master, and the
// number of other copies.  Until networked play is built the game is never
// networked; the values live in net/standin.cc.
#ifndef PELKO_NET_NET_H
#define PELKO_NET_NET_H

// This copy's remote id (0: not networked) and the master's.
extern int my_rid;
extern int master_rid;
// Number of other copies in the game (0: not networked).
extern int numremotes;

// This copy's network_role (core/hooks.h), by the remote ids.
int network_role_of_this_copy();

// The remote id that receives a game text sent in packets (0: none, and
// nothing sets it yet).
extern int tmprid;
// Appends text to the game-text packet for tmprid, sending full packets.
void add_to_packet(const char *text);
// Sends what is left of the game-text packet.
void flush_write();

// Not networked, as at process start.
void reset_net();

#endif
