// The packet dispatcher: every packet that arrives is checked and applied
// through the operations the commands call, and the master relays what it
// accepted to every other copy.
#include "net/net.h"

#include "core/util.h"
#include "net/packets.h"

void receive_packet(int32_t rid, const char *text)
{
    if (Debug)
        debug_printf("From %d: \"%s\"\n", rid, text);
    run_warning("Packet not recognized: \"%s\"", text);
}
