// Hosting, joining and lockstep inside the network layer: the settings and
// steps that tests and the start-up reach beyond net/net.h.
#ifndef PELKO_NET_SETUP_H
#define PELKO_NET_SETUP_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/net.h"

// 1 while this copy hosts the game.
extern int hosting;
// The most the master waits after a pass for the plans it asked of a
// machine player on another copy, should that copy not read the pass
// (20 ms); tests change it.
extern int decision_wait_ms;

// The longest game text one packet carries when a game goes in packets.
constexpr size_t TEXT_PACKET_SIZE = 200;

// A copy's player spec ("name,ai/config@display+advantage") as a packet
// with room for that many characters of it carries it, and so as every
// copy holds it: in printable characters and, where it would not fit, with
// the longest of its texts cut as a player's are (net_update_player).
std::string spec_for_packet(const char *spec, size_t room);

// Writes this copy's join ("j" and its player spec, as every copy will
// hold it: the copy warns when that is not the spec as given) to the
// master's connection, whose answers the caller awaits; 1 when written.
int send_join(const char *spec);

// The lockstep clock takes the place of the game's wall clock: it answers
// what the master read at the start of its last pass (what its run packet
// carried, on a client).  Installed when this copy hosts or joins.
void install_lockstep_clock();
void set_lockstep_clock(int64_t seconds);
int64_t lockstep_clock_value();

// One dump of what the checksum sums, appended to this copy's dump file
// ("Pelko.Csums", "Pelko-Master.Csums" or "Pelko-Client.Csums").
void dump_checksums(const char *title);
// Broadcasts "Z" with this copy's checksum.
void send_checksum();
// Tells the copy rid that this copy computed another checksum.
void send_checksum_error(int32_t rid, int32_t computed, int32_t received);

// On a client: the passes replayed and the checksum packets checked since
// start.
int64_t passes_replayed();
int64_t checksums_received();
// Called right after each pass of a networked game that every copy runs
// (each one the master sends a run packet for): on the master after its
// run and checksum packets went, on a client right after the replay,
// before the pass's checksum packet is taken (for the programs' logs and
// tests).
extern void (*after_pass_hook)();

void reset_net_setup();
void reset_lockstep();

#endif
