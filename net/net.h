// Networked play: the roles of this copy and of the others, and the command
// layer through which every command of a player or a machine player passes.
// A command given on a copy that is not networked is the plain call of its
// operation; the master applies it and sends its packet to every other
// copy; a client only sends the packet to the master, which applies it and
// relays it back to everybody.
#ifndef PELKO_NET_NET_H
#define PELKO_NET_NET_H

#include <cstdint>
#include <string>

// ---- Roles ----

// Entries of the per-copy tables, indexed by remote id.
constexpr int MAXREMOTES = 100;

// This copy's remote id (0: not networked; 1 the host, 2, 3 ... joiners)
// and the master's (0 when not networked).
extern int32_t my_rid;
extern int32_t master_rid;
// Highest remote id taking part (0: not networked).
extern int32_t numremotes;
// Per remote id, 1 while that copy takes part.
extern int32_t online[MAXREMOTES];

// The remote id of a player whose side no copy plays: a side played from a
// window in the game read that no copy joined to play.
constexpr int32_t NO_COPY = -1;

// The game has other copies.
bool networked_game();
// This copy applies commands itself: it is the master, or it is not
// networked (and so its own master).
bool am_master();

// This copy's network_role (core/hooks.h), by the remote ids.
int network_role_of_this_copy();

// The remote id that receives a game text sent in packets (0: the master's
// connection).
extern int32_t tmprid;
// Appends text to the game-text packet for tmprid, sending full packets.
void add_to_packet(const char *text);
// Sends what is left of the game-text packet.
void flush_write();

// This copy's own player spec, null until the interface makes it.
extern char *default_player_spec;

// ---- Packets ----

// The longest packet text a frame carries.
constexpr int MAXPACKETTEXT = 254;

// Sends one packet to the copy with the remote id.  While copies join and
// set up, the packet's acknowledgement is awaited; once the game runs, the
// frame is gathered with others for one write and only a full window of
// unacknowledged frames waits.  1 when it was queued, written or
// acknowledged, 0 when the connection is gone.
int send_packet(int32_t rid, const char *text);
// On a client, sends every queued packet in order.
void flush_outgoing_queue();
// On a client, 0 keeps outgoing packets in its queue until the next flush.
extern int sendnow;

// Tells every side of this copy, and the hook, something about the other
// copies (a copy lost, waited for, out of step or pausing the game).
void net_notice(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Where net_notice shows its text besides the sides (null: nowhere).
extern void (*net_notice_hook)(const char *text);
// A side becomes a designer or stops being one; in a networked game every
// copy says which player paused or resumed the game.
void change_designer(struct a_side *side, bool on);
// "#2 (ann)": the remote id and the name of its player, when known.
std::string peer_label(int32_t rid);

// The copy that quit last, and whether the host refused this copy.
extern int32_t quitter;
extern int bounced;
// The random state the master sent last.
extern int32_t new_randstate;
// Per remote id, the player spec the master announced (null when none).
extern char *remote_player_specs[MAXREMOTES];

// Applies a packet that came from the copy with the remote id, after its
// checks, and on the master relays it (net/tp_dispatch.cc).
void receive_packet(int32_t rid, const char *text);

// Where broadcast_packet hands each packet: send_packet unless a test
// points it elsewhere (reset_net puts send_packet back).
extern int (*packet_sender)(int32_t rid, const char *text);

// Sends the text to the other copies: a client to the master, the master
// to every other copy online, in increasing order of remote id.  During a
// run pass all sides are told first, and the packet goes all the same.
void broadcast_packet(const char *text);

// The rows of net/packet.def: side, unit, command and cell packets by key.
constexpr int PACKET_TEXT = -1;
enum a_packetkey {
#define DEF_PACKET(code, kind, key, values, sent) code,
#include "net/packet.def"
#undef DEF_PACKET
};
struct a_packetdefn {
    char kind;          // 'S', 'U', 'C' or 'W'
    const char *key;    // followed by a blank in the packet
    int values;         // numbers after the key, or PACKET_TEXT
    int sent;           // a command of this program sends it
};
constexpr int NUMPACKETKEYS = 0
#define DEF_PACKET(code, kind, key, values, sent) +1
#include "net/packet.def"
#undef DEF_PACKET
    ;
// One row per key, then a row with a null key.
extern const a_packetdefn packetdefns[NUMPACKETKEYS + 1];

// When the master accepts a packet kind from a client: never (the master
// sends it, or nothing here does), by the rule of its key's row, when the
// packet's unit or side belongs to the client, when its first number is
// the client's remote id, or as a join.
enum a_kindsender {
    KIND_FROM_MASTER,
    KIND_FROM_NOBODY,
    KIND_FROM_KEY_RULE,
    KIND_FROM_UNIT_OWNER,
    KIND_FROM_SIDE_OWNER,
    KIND_FROM_NUMBER_IS_SENDER,
    KIND_FROM_JOINER,
};
struct a_kinddefn {
    char kind;
    int relayed;
    a_kindsender sender;
};
constexpr int NUMPACKETKINDS = 0
#define DEF_KIND(kind, relayed, sender) +1
#include "net/packet.def"
#undef DEF_KIND
    ;
extern const a_kinddefn kinddefns[NUMPACKETKINDS];

// Tells the other copies that this one leaves the game ("Q" and its
// remote id), and sends what is queued.
void send_quit();

// Set once this copy has played its last pass.  A master then takes no
// more commands from the clients, only their quits: what it saves is what
// it sent every copy before its own quit.
extern int play_ended;

// ---- Requests in flight on a client ----

// Set while this copy's machine players decide (run_local_ai).  On a
// client their requests are remembered until the master's relay of the
// same text comes back, the next run packet arrives or a second has
// passed; a request whose text is still in flight is not sent again.
extern int machine_players_deciding;
// The dispatcher applied a packet with this text (a relay of a request
// sent from here ends that request's wait).
void note_packet_applied(const char *text);
// A run pass was replayed from the master's run packet: every request in
// flight ends.
void note_pass_replayed();
// Counts the changes since start that the machine players of a client
// should see: packets applied, passes replayed, requests that lapsed (the
// requests in flight for a second end here).  A client runs its machine
// players again only when this moved.
int64_t client_changes();
// Requests now in flight.
int requests_in_flight();

// ---- Setup stages and joining ----

// The setup stages announced by the master to the other copies ("R" with
// the random state goes before "vOK" and before "aOK"), and the module it
// tells them to load.
void broadcast_start_game_load();
void broadcast_start_variant_setup();
void broadcast_variants_chosen();
void broadcast_start_player_setup();
void broadcast_players_assigned();
void broadcast_game_module();
// Sent ahead of the trial assignments: the player the game read gives each
// side ("Passign"), so that every copy's sides name the master's players.
void broadcast_side_players();
// Sent before "aSTART" when the master's game makes every side with a
// display a designer (allbedesigners): each copy then makes the same sides
// designers at launch.  A client designs only as its master says.
extern const char *const designers_packet;
// Sent before "aSTART" when the master was given -noai (initially_no_ai):
// every copy then makes the players of the sides nobody plays without a
// machine player, as the master does.  A client follows its master alone.
extern const char *const no_ai_packet;
// The setting of the master's command line that a packet of the two above
// turns on, on a client; null for any other text.
int *host_setting_of_packet(const char *text);

// Hosts the game given as host:port; 1 when this copy now hosts (remote id
// 1, the master), 0 when the socket could not be opened.
int host_the_game(const char *spec);
// Joins the game at host:port: 1 when joined (this copy has its remote
// id), 0 when the host could not be reached or gave no useful answer in
// time, -2 when it refused.
int try_join_game(const char *spec);
// The same in two steps, so that the front end can say it is connected
// before the host answers: connects to the host (1 when connected; see
// connect_failure_reason in net/socket.h when not), then sends the join
// and takes the host's answers, its acknowledgement and then this copy's
// remote id, all within the time of the host's answers to a join (10 s)
// from the start of the wait however they are spread (1, 0 or -2 as
// above).
int connect_to_host(const char *spec);
int complete_join();
// Why the last join came to nothing once connected ("the host sent no
// answer", "the host sent a broken frame", ...); "" when it did not.
const char *join_failure_reason();

struct a_side;

// Adds or fills a player for each copy taking part, from that copy's
// player spec; players named "?" are reused in list order.  In a game
// whose sides keep the players it gives them (a saved game), the copies
// take its sides played from a window instead, in side order, the host
// first and the joiners in the order they joined; each side of these that
// no copy takes stays with nobody to play it (remote id NO_COPY), and the
// master says so.  Called before the trial assignments bind the sides.
void add_remote_players();
// The number of players add_remote_players would add: copies that find no
// player named "?" to take (none where the sides keep their players), with
// as many more copies online as more_copies, which come after the others.
int remote_players_to_add(int more_copies = 0);
// The master sends away the online copies beyond the first limit (in
// remote-id order), each told why, and tells the others they left.
void refuse_copies_beyond(int limit);
// Where the sides keep the players the game gives them, the master sends
// away the online copies beyond the sides played from a window, each told
// why (the host is never sent away).
void refuse_copies_beyond_windows();
// Records that the side is shown on its player's copy.
void init_remote_ui(a_side *side);

// The master's answers to a join: the joiner's remote id ("r"), the new
// copy's player ("p" packets of every copy present to it, then its own to
// everybody), and the refusal of a join after setup started ("B").
void send_rid(int32_t rid);
void add_remote_player(int32_t rid, const char *spec);
// The copy that sent the join (with its player spec) came after setup
// started: the host says on standard error (and in the warnings log) that
// it refuses it, by its connection or number and its player's name, and
// why; the copy is sent "B", which it says as a join to a game under way,
// and closed.  The other copies never heard of it and are not told.
void refuse_join(int32_t rid, const char *spec);
// What refuse_join says, for a connection refused before it took a
// remote id.
void tell_of_late_join(int32_t rid, const char *spec);

// ---- Lockstep ----

// On the master (or a copy not networked): one run pass with at most
// maxactions actions, then, when networked and the pass did something,
// the run packet and the checksum.  Answers the pass's result; a client
// runs no pass of its own and answers 0.
int net_run_game(int maxactions);
// The checksum of the state every copy must share.
int32_t game_checksum();
// The receivers of the run ("X"), checksum ("Z") and checksum error ("E")
// packets; false when a run or checksum packet is refused.
bool receive_run_packet(int32_t rid, const char *text);
bool receive_checksum_packet(int32_t rid, const char *text);
void receive_checksum_error(int32_t rid, const char *text);

// ---- The commands ----
//
// Each takes effect on every copy.  Where the operation has a result, the
// command answers it on the master and 0 on a client.  A command whose
// packet would be longer than a frame carries is refused in a networked
// game (nothing changes, nothing is sent, a warning, result 0).

struct a_goal;
struct a_player;
struct a_unit;

void net_set_variant_value(int index, int first, int second, int third);
// Sends the player to the other copies; nothing changes here.  A player
// whose texts hold one of ",/@+" is not sent.
void net_update_player(a_player *player);
void net_request_additional_side(const char *spec);
void net_send_message(a_side *side, int32_t mask, const char *text);
void net_resign_game(a_side *side, a_side *to_side);

void net_set_side_emblemname(a_side *side, a_side *side2, const char *name);
void net_finish_turn(a_side *side);
// The finish of one turn ("S<n> fin <turn>"): every copy ends the side's
// turn only while that turn is under way and the side has not ended it
// (see finish_turn_in); turn 0 is the turn under way, as net_finish_turn.
void net_finish_turn_in(a_side *side, int32_t turn);
void net_set_trust(a_side *side, a_side *side2, int val);
void net_set_controlled_by(a_side *side, a_side *side2, int val);
void net_set_autofinish(a_side *side, int value);
void net_set_willing_to_save(a_side *side, int flag);
void net_set_willing_to_draw(a_side *side, int flag);
void net_set_side_ai(a_side *side, const char *name);
void net_set_doctrine(a_side *side, const char *spec);
void net_set_side_research(a_side *side, int advance);
void net_set_side_startx(a_side *side, int x);
void net_set_side_starty(a_side *side, int y);
void net_become_designer(a_side *side);
void net_become_nondesigner(a_side *side);

void net_set_unit_name(a_side *side, a_unit *unit, const char *name);
void net_set_unit_plan_type(a_side *side, a_unit *unit, int type);
void net_set_unit_asleep(a_side *side, a_unit *unit, int flag, int recursive);
void net_set_unit_reserve(a_side *side, a_unit *unit, int flag, int recursive);
// The goal is handed over: the unit's plan keeps it, or it is released.
// Only a goal a packet carries whole (truth 1, at most four argument
// letters) is accepted in a networked game.
void net_set_unit_main_goal(a_side *side, a_unit *unit, a_goal *goal);
void net_set_unit_waiting_for_transport(a_side *side, a_unit *unit, int flag);
void net_set_unit_ai_control(a_side *side, a_unit *unit, int flag, int recursive);
// Always answers 0.
int net_clear_task_outcome(a_side *side, a_unit *unit);
// Empties the unit's agenda.
void net_clear_task_agenda(a_side *side, a_unit *unit);
void net_force_replan(a_unit *unit);
int net_disband_unit(a_side *side, a_unit *unit);
void net_set_formation(a_unit *unit, a_unit *leader, int x, int y, int dist, int flex);
void net_delay_unit(a_unit *unit, int flag);
void net_wake_unit(a_side *side, a_unit *unit, int wakeocc);
void net_wake_area(a_side *side, int x, int y, int radius, int wakeocc);
int net_designer_teleport(a_unit *unit, int x, int y, a_unit *transport);
int net_designer_change_side(a_unit *unit, a_side *side);
// The unit by its id; a missing unit changes nothing and sends nothing.
void net_toggle_user_at(int32_t id, int x, int y);

// Actions: 0 for a missing unit, action state or acting unit; 1 while a
// request for the unit is pending (busy) and on a client; otherwise the
// prep function's result.  The unit is busy from then until it acts.
int net_prep_move_action(a_unit *unit, a_unit *actor, int x, int y, int z);
int net_prep_enter_action(a_unit *unit, a_unit *actor, a_unit *transport);
int net_prep_attack_action(a_unit *unit, a_unit *actor, a_unit *defender, int n);
int net_prep_overrun_action(a_unit *unit, a_unit *actor, int x, int y, int z, int n);
int net_prep_fire_at_action(a_unit *unit, a_unit *actor, a_unit *target, int m);
int net_prep_fire_into_action(a_unit *unit, a_unit *actor, int x, int y, int z, int m);
int net_prep_capture_action(a_unit *unit, a_unit *actor, a_unit *target);
int net_prep_detonate_action(a_unit *unit, a_unit *actor, int x, int y, int z);
int net_prep_repair_action(a_unit *unit, a_unit *actor, a_unit *repaired);
int net_prep_transfer_part_action(a_unit *unit, a_unit *actor, int amount, a_unit *receiver);
int net_prep_change_type_action(a_unit *unit, a_unit *actor, int utype);
int net_prep_change_side_action(a_unit *unit, a_unit *actor, a_side *side);
int net_prep_alter_cell_action(a_unit *unit, a_unit *actor, int x, int y, int t);
int net_prep_add_terrain_action(a_unit *unit, a_unit *actor, int x, int y, int dir, int t);
int net_prep_remove_terrain_action(a_unit *unit, a_unit *actor, int x, int y, int dir, int t);

// Tasks: the set forms make the task the whole agenda, the push forms put
// it in front.
void net_set_build_task(a_unit *unit, int u, int run, int x, int y);
void net_resume_build_task(a_unit *unit, a_unit *incomplete, int run, int x, int y);
void net_set_capture_task(a_unit *unit, int x, int y, int u, int s);
void net_set_collect_task(a_unit *unit, int m, int x, int y);
void net_set_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void net_set_move_dir_task(a_unit *unit, int dir, int n);
void net_set_move_to_task(a_unit *unit, int x, int y, int dist);
void net_set_occupy_task(a_unit *unit, a_unit *transport);
void net_set_resupply_task(a_unit *unit, int m);
void net_set_sentry_task(a_unit *unit, int n);
void net_push_develop_task(a_unit *unit, int u, int techgoal);
void net_push_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void net_push_move_to_task(a_unit *unit, int x, int y, int dist);
void net_push_occupy_task(a_unit *unit, a_unit *transport);
void net_push_pickup_task(a_unit *unit, a_unit *occ);
void net_push_produce_task(a_unit *unit, int m, int n);
void net_push_sentry_task(a_unit *unit, int n);

// Not networked, as at process start.
void reset_net();

#endif
