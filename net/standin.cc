// Stand-in for networked play, behind net/net.h: the game is never
// networked until the network layer is built.
#include "net/net.h"

#include "core/hooks.h"

int my_rid = 0;
int master_rid = 0;
int numremotes = 0;
int tmprid = 0;

// Nothing is sent until the network layer is built.
void add_to_packet(const char *) {}
void flush_write() {}

int network_role_of_this_copy()
{
    if (my_rid == 0)
        return ROLE_NOT_NETWORKED;
    return my_rid == master_rid ? ROLE_MASTER : ROLE_CLIENT;
}

void reset_net()
{
    my_rid = 0;
    master_rid = 0;
    numremotes = 0;
    tmprid = 0;
}
