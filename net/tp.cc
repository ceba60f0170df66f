// The command layer of networked play: the roles of the copies, the packet
// builders, broadcast_packet and the net_ commands, each of which applies
// its operation here when this copy is the master (or not networked) and
// sends its packet when other copies take part.  A client's requests made
// while its machine players decide are remembered until they come back, so
// that the same request does not go out on every pass of the main loop.
#include "net/net.h"

#include <cassert>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/hooks.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/departures.h"
#include "net/packets.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "rules/attack.h"
#include "rules/capture.h"
#include "rules/change_unit.h"
#include "rules/combat.h"
#include "rules/move.h"
#include "rules/terrain_actions.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

int32_t my_rid = 0;
int32_t master_rid = 0;
int32_t numremotes = 0;
int32_t online[MAXREMOTES];
int play_ended = 0;
int32_t tmprid = 0;
char *default_player_spec = nullptr;

int (*packet_sender)(int32_t rid, const char *text) = send_packet;
const char *const designers_packet = "aDESIGN";
const char *const no_ai_packet = "aNOAI";
int machine_players_deciding = 0;

const a_packetdefn packetdefns[NUMPACKETKEYS + 1] = {
#define DEF_PACKET(code, kind, key, values, sent) {kind, key, values, sent},
#include "net/packet.def"
#undef DEF_PACKET
    {'\0', nullptr, 0, 0},
};

bool networked_game() { return numremotes > 0; }

bool am_master() { return my_rid == master_rid; }

int network_role_of_this_copy()
{
    if (my_rid == 0)
        return ROLE_NOT_NETWORKED;
    return my_rid == master_rid ? ROLE_MASTER : ROLE_CLIENT;
}

void broadcast_packet(const char *text)
{
    if (in_run_game)
        notify_all("Attempting to send \"%s\" while in run_game", text);
    if (!am_master()) {
        packet_sender(master_rid, text);
        return;
    }
    // Nothing received while the packet goes out is applied before it has
    // gone to every copy: a packet applied in between would reach the
    // copies after this one in another order than the master applied it.
    const int processing = process_packets;
    process_packets = 0;
    for (int32_t rid = 1; rid <= numremotes && rid < MAXREMOTES; ++rid)
        if (online[rid] && rid != my_rid)
            packet_sender(rid, text);
    process_packets = processing;
}

// How long a quitting copy reads what its peers still send.
constexpr int QUIT_DRAIN_MS = 300;

void send_quit()
{
    note_leaving();
    std::string text = "Q" + std::to_string(my_rid);
    broadcast_packet(text.c_str());
    flush_outgoing_queue();
    // Nothing sent is lost at the close: every frame is acknowledged
    // first, and what the peers still send is read.
    finish_connections(QUIT_DRAIN_MS);
}

// ---- Requests in flight ----

namespace {

// A request lapses after a second, or once this copy has replayed twice
// the passes a window of frames holds since it went: by then the master
// has read it, and its relay, if the master took it, has come back.  The
// master says nothing of a request it refuses (for a unit this copy had
// not yet seen captured, say), so without the count a machine player
// could not ask again for a whole second, however many passes go by.
constexpr int64_t request_lapse_ms = 1000;
constexpr int64_t request_lapse_passes = ACK_WINDOW;

struct sent_request {
    std::string text;
    uint64_t number;
    int64_t sent_ms;
    int64_t sent_pass;
};

// The texts in flight, each with the number it went out under, and the
// requests in the order they went out, so that those that lapse are found
// from the front.  An entry of the order whose text has since come back
// (or gone out again) is stale and is skipped.
std::unordered_map<std::string, uint64_t> in_flight;
std::deque<sent_request> flight_order;
uint64_t requests_sent = 0;
int64_t passes_replayed_here = 0;
int64_t changes_seen = 0;

int64_t now_ms()
{
    struct timeval tv {};
    elapsed_clock(&tv);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

void lapse_requests()
{
    if (flight_order.empty())
        return;
    const int64_t now = now_ms();
    while (!flight_order.empty()
           && (now - flight_order.front().sent_ms >= request_lapse_ms
               || passes_replayed_here - flight_order.front().sent_pass >= request_lapse_passes)) {
        auto found = in_flight.find(flight_order.front().text);
        if (found != in_flight.end() && found->second == flight_order.front().number) {
            in_flight.erase(found);
            ++changes_seen;
        }
        flight_order.pop_front();
    }
}

void forget_requests()
{
    in_flight.clear();
    flight_order.clear();
    requests_sent = 0;
    passes_replayed_here = 0;
}

}  // namespace

void note_packet_applied(const char *text)
{
    if (text != nullptr && !in_flight.empty())
        in_flight.erase(text);
    ++changes_seen;
}

// A replayed pass keeps the requests in flight, up to the passes they may
// take: their relays are still to come, and sending them again would only
// add packets.
void note_pass_replayed()
{
    ++passes_replayed_here;
    ++changes_seen;
}

int64_t client_changes()
{
    lapse_requests();
    return changes_seen;
}

int requests_in_flight()
{
    lapse_requests();
    return static_cast<int>(in_flight.size());
}

// ---- Building packets ----

namespace {

int32_t side_id(a_side *side) { return side_number(side); }
int32_t unit_id(const a_unit *unit) { return unit != nullptr ? unit->id : 0; }
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

void add_number(std::string &text, int32_t n)
{
    text += ' ';
    text += std::to_string(n);
}

// The head (kind and ids) followed by the row's key and its numbers.
std::string keyed_packet(std::string head, a_packetkey key, std::initializer_list<int32_t> values)
{
    const a_packetdefn &row = packetdefns[key];
    assert(row.values == static_cast<int>(values.size()));
    head += row.key;
    for (int32_t value : values)
        add_number(head, value);
    return head;
}

// The head followed by the row's key and a text.
std::string keyed_text_packet(std::string head, a_packetkey key, const char *value)
{
    assert(packetdefns[key].values == PACKET_TEXT);
    head += packetdefns[key].key;
    head += ' ';
    head += or_empty(value);
    return head;
}

std::string side_head(a_side *side) { return "S" + std::to_string(side_id(side)) + " "; }

std::string unit_head(a_side *side, const a_unit *unit)
{
    return "U" + std::to_string(side_id(side)) + " " + std::to_string(unit_id(unit)) + " ";
}

std::string side_packet(a_side *side, a_packetkey key, std::initializer_list<int32_t> values)
{
    return keyed_packet(side_head(side), key, values);
}

std::string side_text_packet(a_side *side, a_packetkey key, const char *value)
{
    return keyed_text_packet(side_head(side), key, value);
}

std::string unit_packet(a_side *side, const a_unit *unit, a_packetkey key,
                        std::initializer_list<int32_t> values)
{
    return keyed_packet(unit_head(side, unit), key, values);
}

// Unit packets for the unit's own side.
std::string own_unit_packet(a_unit *unit, a_packetkey key, std::initializer_list<int32_t> values)
{
    return unit_packet(unit != nullptr ? unit->side : nullptr, unit, key, values);
}

std::string command_packet(a_packetkey key, std::initializer_list<int32_t> values)
{
    assert(packetdefns[key].kind == 'C');
    return keyed_packet("C", key, values);
}

// "A" with the unit's id, "/" and the acting unit's id when another unit
// acts, the action type and one number per argument letter of the type
// (at most four).
std::string action_packet(a_unit *unit, a_unit *actor, int type,
                          std::initializer_list<int32_t> args)
{
    std::string text = "A" + std::to_string(unit->id);
    if (actor->id != unit->id)
        text += "/" + std::to_string(actor->id);
    add_number(text, type);
    int n = static_cast<int>(strlen(actiondefns[type].argtypes));
    if (n > 4) {
        notify_all("internal error: %d args to action", n);
        n = 4;
    }
    const int32_t *arg = args.begin();
    for (int i = 0; i < n; ++i)
        add_number(text, arg != args.end() ? *arg++ : 0);
    return text;
}

// "T" with the unit's id, the position on the agenda, the task's type and
// counters, and one number per argument letter of its type.
std::string task_packet(const a_unit *unit, int position, const a_task *task)
{
    std::string text = "T" + std::to_string(unit_id(unit));
    for (int32_t n : {position, task->type, static_cast<int32_t>(task->execnum),
                      static_cast<int32_t>(task->retrynum)})
        add_number(text, n);
    size_t letters = strlen(taskdefns[task->type].argtypes);
    for (size_t i = 0; i < letters && i < 6; ++i)
        add_number(text, task->args[i]);
    return text;
}

// ---- Deciding whether a command goes ----

enum class sending { go, too_long, held };

// Whether a command of a networked copy whose packet is text goes ahead.
// A packet longer than a frame carries refuses the command (with a
// warning); a machine player's request from a client whose text is still
// in flight is held back; otherwise such a request is remembered.
sending may_send(const std::string &text)
{
    if (text.size() > static_cast<size_t>(MAXPACKETTEXT)) {
        run_warning("Command too long to send (%d characters), ignoring",
                    static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
        return sending::too_long;
    }
    if (machine_players_deciding && !am_master()) {
        lapse_requests();
        if (in_flight.count(text) != 0)
            return sending::held;
        const uint64_t number = ++requests_sent;
        in_flight.emplace(text, number);
        flight_order.push_back({text, number, now_ms(), passes_replayed_here});
    }
    return sending::go;
}

// The plain form: without other copies the operation alone; otherwise the
// packet is built and, unless refused, the master applies the operation
// before the packet goes.  Answers the operation's result on the master,
// 0 on a client or when refused.
template <typename Build, typename Apply> auto command(Build build, Apply apply)
{
    using result = decltype(apply());
    if (!networked_game())
        return apply();
    std::string text = build();
    if (may_send(text) != sending::go)
        return result();
    if constexpr (std::is_void_v<result>) {
        if (am_master())
            apply();
        broadcast_packet(text.c_str());
    } else {
        result answer = am_master() ? apply() : result();
        broadcast_packet(text.c_str());
        return answer;
    }
}

// The action form.  The unit is busy from the request until it acts, on a
// client too, so a second request waits for the first.
template <typename Prep>
int action_command(a_unit *unit, a_unit *actor, int type, std::initializer_list<int32_t> args,
                   Prep prep)
{
    if (unit == nullptr || unit->act == nullptr || actor == nullptr)
        return 0;
    if (unit->busy)
        return 1;
    if (!networked_game()) {
        unit->busy = 1;
        return prep();
    }
    std::string text = action_packet(unit, actor, type, args);
    switch (may_send(text)) {
    case sending::too_long:
        return 0;
    case sending::held:
        return 1;
    case sending::go:
        break;
    }
    unit->busy = 1;
    int answer = am_master() ? prep() : 1;
    broadcast_packet(text.c_str());
    return answer;
}

// The task form: the packet describes the task that create makes, which
// goes back to the pool at once.
constexpr int SET_POSITION = 99;
constexpr int PUSH_POSITION = 0;

template <typename Create, typename Apply>
void task_command(a_unit *unit, int position, Create create, Apply apply)
{
    command(
        [&] {
            a_task *task = create();
            std::string text = task_packet(unit, position, task);
            free_task(task);
            return text;
        },
        apply);
}

// A goal the packet carries whole: the receivers make it with truth 1 from
// its type and first four arguments.
bool goal_fits_packet(const a_goal *goal)
{
    if (goal == nullptr)
        return true;
    if (goal->type < 1 || goal->type >= NUMGOALTYPES || goal->tf != 1)
        return false;
    return strlen(goaldefns[goal->type].argtypes) <= 4;
}

// A player's texts as one "update" packet carries them to the other
// copies, name, machine player, config and display in that order.  The
// receivers split the spec at ",", "/", "@" and "+" and keep printable
// characters alone, so each of those becomes "?"; where the whole would
// not fit the packet, the longest texts are cut to the length that makes
// it fit.
std::array<std::string, 4> player_texts_for_packet(const std::array<const char *, 4> &texts,
                                                   size_t room)
{
    std::array<std::string, 4> sent;
    size_t longest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        sent[i] = printable_text(texts[i], MAXPACKETTEXT);
        std::replace_if(sent[i].begin(), sent[i].end(),
                        [](char c) { return strchr(",/@+", c) != nullptr; }, '?');
        longest = std::max(longest, sent[i].size());
    }
    auto total = [&](size_t cut) {
        size_t sum = 0;
        for (const std::string &text : sent)
            sum += std::min(text.size(), cut);
        return sum;
    };
    while (longest > 0 && total(longest) > room)
        --longest;
    for (std::string &text : sent)
        text.resize(std::min(text.size(), longest));
    return sent;
}

// The spec of a player's texts as the packets write it; the advantage
// ("+N") is left out when empty.
std::string spec_of_texts(const std::array<std::string, 4> &texts, const std::string &advantage)
{
    return texts[0] + "," + texts[1] + "/" + texts[2] + "@" + texts[3] + advantage;
}

}  // namespace

std::string spec_for_packet(const char *spec, size_t room)
{
    std::string shown = printable_text(spec, std::string::npos);
    if (shown.size() <= room)
        return shown;
    // Too long for the packet: its texts are cut as a player's are.
    a_player scratch{};
    parse_player_spec(&scratch, shown.c_str());
    const std::string advantage =
        shown.find('+') != std::string::npos ? "+" + std::to_string(scratch.initial_advantage) : "";
    const size_t separators = 3;
    const size_t fixed = advantage.size() + separators;
    return spec_of_texts(player_texts_for_packet({scratch.name, scratch.ai_type_name, scratch.config_name,
                                                  scratch.display_name},
                                                 room > fixed ? room - fixed : 0),
                         advantage);
}

// ---- Game, players and sides ----

void net_set_variant_value(int index, int first, int second, int third)
{
    command(
        [&] {
            std::string text = "v";
            for (int32_t n : {index, first, second, third})
                add_number(text, n);
            return text;
        },
        [&] { set_variant_value(index, first, second, third); });
}

void net_update_player(a_player *player)
{
    if (player == nullptr)
        return;
    const std::string head = "a" + std::to_string(player->id) + " update ";
    const std::string advantage = "+" + std::to_string(player->initial_advantage);
    const std::array<const char **, 4> fields = {&player->name, &player->ai_type_name,
                                                 &player->config_name, &player->display_name};
    const std::array<std::string, 4> texts = player_texts_for_packet(
        {*fields[0], *fields[1], *fields[2], *fields[3]},
        MAXPACKETTEXT - head.size() - advantage.size() - 3);
    const std::string spec = spec_of_texts(texts, advantage);
    // Every copy holds the player as the packet carries it, the master
    // too, so that the copies' saves name the same players.
    if (networked_game() && am_master()) {
        const std::string before = player_desig(player);
        bool changed = false;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (*fields[i] != nullptr && texts[i] != *fields[i]) {
                *fields[i] = copy_game_text(texts[i].c_str());
                changed = true;
            }
        }
        if (changed)
            run_warning("Player %s cannot be sent to other copies as it is: every copy has it as %s",
                        before.c_str(), spec.c_str());
    }
    const std::string text = head + spec;
    if (networked_game() && may_send(text) != sending::go)
        return;
    broadcast_packet(text.c_str());
}

void net_request_additional_side(const char *spec)
{
    command([&] { return std::string("Padd ") + or_empty(spec); },
            [&] { request_additional_side(spec); });
}

void net_send_message(a_side *side, int32_t mask, const char *text)
{
    command(
        [&] {
            return "M" + std::to_string(side_id(side)) + " " + std::to_string(mask) + " "
                   + or_empty(text);
        },
        [&] { send_message(side, mask, text); });
}

void net_resign_game(a_side *side, a_side *to_side)
{
    command([&] { return side_packet(side, PK_SIDE_RESIGN, {side_id(to_side)}); },
            [&] { resign_game(side, to_side); });
}

void net_set_side_emblemname(a_side *side, a_side *side2, const char *name)
{
    command([&] { return side_text_packet(side2, PK_SIDE_EMBLEMNAME, name); },
            [&] { set_side_emblemname(side, side2, name); });
}

void net_finish_turn(a_side *side) { net_finish_turn_in(side, 0); }

void net_finish_turn_in(a_side *side, int32_t turn)
{
    command([&] { return side_packet(side, PK_SIDE_FINISH, {turn}); },
            [&] { finish_turn_in(side, turn); });
}

void net_set_trust(a_side *side, a_side *side2, int val)
{
    command([&] { return side_packet(side, PK_SIDE_TRUST, {side_id(side2), val}); },
            [&] { set_trust(side, side2, val); });
}

void net_set_controlled_by(a_side *side, a_side *side2, int val)
{
    command([&] { return side_packet(side, PK_SIDE_CONTROLLED_BY, {side_id(side2), val}); },
            [&] { set_controlled_by(side, side2, val); });
}

void net_set_autofinish(a_side *side, int value)
{
    command([&] { return side_packet(side, PK_SIDE_AUTOFINISH, {value}); },
            [&] { set_autofinish(side, value); });
}

void net_set_willing_to_save(a_side *side, int flag)
{
    command([&] { return side_packet(side, PK_SIDE_SAVE, {flag}); },
            [&] { set_willing_to_save(side, flag); });
}

void net_set_willing_to_draw(a_side *side, int flag)
{
    command([&] { return side_packet(side, PK_SIDE_DRAW, {flag}); },
            [&] { set_willing_to_draw(side, flag); });
}

void net_set_side_ai(a_side *side, const char *name)
{
    command([&] { return side_text_packet(side, PK_SIDE_AI, name); },
            [&] { set_side_ai(side, name); });
}

void net_set_doctrine(a_side *side, const char *spec)
{
    command([&] { return side_text_packet(side, PK_SIDE_DOCTRINE, spec); },
            [&] { set_doctrine(side, spec); });
}

void net_set_side_research(a_side *side, int advance)
{
    command([&] { return side_packet(side, PK_SIDE_RESEARCH, {advance}); },
            [&] { set_side_research(side, advance); });
}

void net_set_side_startx(a_side *side, int x)
{
    command([&] { return side_packet(side, PK_SIDE_STARTX, {x}); },
            [&] { set_side_startx(side, x); });
}

void net_set_side_starty(a_side *side, int y)
{
    command([&] { return side_packet(side, PK_SIDE_STARTY, {y}); },
            [&] { set_side_starty(side, y); });
}

void net_become_designer(a_side *side)
{
    command([&] { return side_packet(side, PK_SIDE_DESIGNER, {1}); },
            [&] { change_designer(side, true); });
}

void net_become_nondesigner(a_side *side)
{
    command([&] { return side_packet(side, PK_SIDE_DESIGNER, {0}); },
            [&] { change_designer(side, false); });
}

void change_designer(a_side *side, bool on)
{
    if (side == nullptr)
        return;
    const bool was = side->designer != 0;
    if (on)
        become_designer(side);
    else
        become_nondesigner(side);
    if (!networked_game() || was == (side->designer != 0))
        return;
    const a_player *player = side->player;
    std::string who = player != nullptr && player->rid > 0 ? peer_label(player->rid)
                                                            : std::string("a player");
    // The sides are told of the designer by become_designer itself; the
    // console hears which player it was, or that the game goes on without
    // a copy that left while its side designed.
    if (net_notice_hook == nullptr)
        return;
    const bool gone =
        player != nullptr && player->rid > 0 && player->rid < MAXREMOTES && !online[player->rid];
    const std::string text = on     ? who + " paused the game to design"
                             : gone ? "The game goes on without " + who
                                    : who + " resumed the game";
    net_notice_hook(text.c_str());
}

// ---- Units and plans ----

void net_set_unit_name(a_side *side, a_unit *unit, const char *name)
{
    command([&] { return keyed_text_packet(unit_head(side, unit), PK_UNIT_NAME, name); },
            [&] { set_unit_name(side, unit, name); });
}

void net_set_unit_plan_type(a_side *side, a_unit *unit, int type)
{
    if (!plan_type_would_change(unit, type))
        return;
    command([&] { return unit_packet(side, unit, PK_UNIT_PLAN, {type}); },
            [&] { set_unit_plan_type(side, unit, type); });
}

void net_set_unit_asleep(a_side *side, a_unit *unit, int flag, int recursive)
{
    if (!plan_flag_would_change(&a_plan::asleep, unit, flag, recursive))
        return;
    command([&] { return unit_packet(side, unit, PK_UNIT_SLEEP, {flag, recursive}); },
            [&] { set_unit_asleep(side, unit, flag, recursive); });
}

void net_set_unit_reserve(a_side *side, a_unit *unit, int flag, int recursive)
{
    if (!plan_flag_would_change(&a_plan::reserve, unit, flag, recursive))
        return;
    command([&] { return unit_packet(side, unit, PK_UNIT_RESERVE, {flag, recursive}); },
            [&] { set_unit_reserve(side, unit, flag, recursive); });
}

void net_set_unit_main_goal(a_side *side, a_unit *unit, a_goal *goal)
{
    if (networked_game() && !goal_fits_packet(goal)) {
        run_warning("Goal %s cannot be sent to other copies, ignoring", goal_desig(goal));
    } else {
        command(
            [&] {
                if (goal == nullptr)
                    return unit_packet(side, unit, PK_UNIT_MAIN_GOAL, {0, 0, 0, 0, 0});
                return unit_packet(side, unit, PK_UNIT_MAIN_GOAL,
                                   {goal->type, goal->args[0], goal->args[1], goal->args[2],
                                    goal->args[3]});
            },
            [&] { set_unit_main_goal(side, unit, goal); });
    }
    // The caller handed the goal over; what no plan keeps goes back.
    if (unit == nullptr || unit->plan == nullptr || unit->plan->goal != goal)
        release_goal(goal);
}

void net_set_unit_waiting_for_transport(a_side *side, a_unit *unit, int flag)
{
    command([&] { return unit_packet(side, unit, PK_UNIT_WAIT_TRANSPORT, {flag}); },
            [&] { set_unit_waiting_for_transport(side, unit, flag); });
}

void net_set_unit_ai_control(a_side *side, a_unit *unit, int flag, int recursive)
{
    if (!plan_flag_would_change(&a_plan::aicontrol, unit, flag, recursive))
        return;
    command([&] { return unit_packet(side, unit, PK_UNIT_AI, {flag, recursive}); },
            [&] { set_unit_ai_control(side, unit, flag, recursive); });
}

int net_clear_task_outcome(a_side *side, a_unit *unit)
{
    command([&] { return unit_packet(side, unit, PK_UNIT_CLEAR_OUTCOME, {0}); },
            [&] { clear_task_outcome(unit); });
    return 0;
}

void net_clear_task_agenda(a_side *side, a_unit *unit)
{
    // Emptying the agenda tells no display by itself.
    command([&] { return unit_packet(side, unit, PK_UNIT_CLEAR_AGENDA, {0}); },
            [&] {
                clear_task_agenda(unit);
                update_unit_display(unit->side, unit, 1);
            });
}

void net_force_replan(a_unit *unit)
{
    command([&] { return own_unit_packet(unit, PK_UNIT_FORCE_REPLAN, {0}); },
            [&] { force_replan(unit); });
}

int net_disband_unit(a_side *side, a_unit *unit)
{
    return command([&] { return unit_packet(side, unit, PK_UNIT_DISBAND, {0}); },
                   [&] { return disband_unit(side, unit); });
}

void net_set_formation(a_unit *unit, a_unit *leader, int x, int y, int dist, int flex)
{
    command(
        [&] { return own_unit_packet(unit, PK_UNIT_FORMATION, {unit_id(leader), x, y, dist, flex}); },
        [&] { set_formation(unit, leader, x, y, dist, flex); });
}

void net_delay_unit(a_unit *unit, int flag)
{
    // Delaying tells no display by itself.
    command([&] { return own_unit_packet(unit, PK_UNIT_DELAY, {flag}); },
            [&] {
                delay_unit(unit, flag);
                if (unit != nullptr)
                    update_unit_display(unit->side, unit, 1);
            });
}

void net_wake_unit(a_side *side, a_unit *unit, int wakeocc)
{
    command(
        [&] { return command_packet(PK_CMD_WAKE_UNIT, {side_id(side), unit_id(unit), wakeocc, 0, 0}); },
        [&] { wake_unit(side, unit, wakeocc); });
}

void net_wake_area(a_side *side, int x, int y, int radius, int wakeocc)
{
    command([&] { return command_packet(PK_CMD_WAKE_AREA, {side_id(side), x, y, radius, wakeocc}); },
            [&] { wake_area(side, x, y, radius, wakeocc); });
}

int net_designer_teleport(a_unit *unit, int x, int y, a_unit *transport)
{
    return command(
        [&] {
            return command_packet(PK_CMD_DESIGNER_TELEPORT,
                                  {unit_id(unit), x, y, unit_id(transport), 0});
        },
        [&] { return designer_teleport(unit, x, y, transport); });
}

int net_designer_change_side(a_unit *unit, a_side *side)
{
    return command(
        [&] {
            return command_packet(PK_CMD_DESIGNER_CHANGE_SIDE, {unit_id(unit), side_id(side), 0, 0, 0});
        },
        [&] { return designer_change_side(unit, side); });
}

void net_toggle_user_at(int32_t id, int x, int y)
{
    a_unit *unit = find_unit(id);
    if (unit == nullptr)
        return;
    command([&] { return keyed_packet("W", PK_CELL_USER, {0, x, y, id}); },
            [&] { toggle_user_at(unit, x, y); });
}

// ---- Actions ----

int net_prep_move_action(a_unit *unit, a_unit *actor, int x, int y, int z)
{
    return action_command(unit, actor, ACTION_MOVE, {x, y, z},
                          [&] { return prep_move_action(unit, actor, x, y, z); });
}

int net_prep_enter_action(a_unit *unit, a_unit *actor, a_unit *transport)
{
    return action_command(unit, actor, ACTION_ENTER, {unit_id(transport)},
                          [&] { return prep_enter_action(unit, actor, transport); });
}

int net_prep_attack_action(a_unit *unit, a_unit *actor, a_unit *defender, int n)
{
    return action_command(unit, actor, ACTION_ATTACK, {unit_id(defender), n},
                          [&] { return prep_attack_action(unit, actor, defender, n); });
}

int net_prep_overrun_action(a_unit *unit, a_unit *actor, int x, int y, int z, int n)
{
    return action_command(unit, actor, ACTION_OVERRUN, {x, y, z, n},
                          [&] { return prep_overrun_action(unit, actor, x, y, z, n); });
}

int net_prep_fire_at_action(a_unit *unit, a_unit *actor, a_unit *target, int m)
{
    return action_command(unit, actor, ACTION_FIRE_AT, {unit_id(target), m},
                          [&] { return prep_fire_at_action(unit, actor, target, m); });
}

int net_prep_fire_into_action(a_unit *unit, a_unit *actor, int x, int y, int z, int m)
{
    return action_command(unit, actor, ACTION_FIRE_INTO, {x, y, z, m},
                          [&] { return prep_fire_into_action(unit, actor, x, y, z, m); });
}

int net_prep_capture_action(a_unit *unit, a_unit *actor, a_unit *target)
{
    return action_command(unit, actor, ACTION_CAPTURE, {unit_id(target)},
                          [&] { return prep_capture_action(unit, actor, target); });
}

int net_prep_detonate_action(a_unit *unit, a_unit *actor, int x, int y, int z)
{
    return action_command(unit, actor, ACTION_DETONATE, {x, y, z},
                          [&] { return prep_detonate_action(unit, actor, x, y, z); });
}

int net_prep_repair_action(a_unit *unit, a_unit *actor, a_unit *repaired)
{
    return action_command(unit, actor, ACTION_REPAIR, {unit_id(repaired)},
                          [&] { return prep_repair_action(unit, actor, repaired); });
}

int net_prep_transfer_part_action(a_unit *unit, a_unit *actor, int amount, a_unit *receiver)
{
    return action_command(unit, actor, ACTION_TRANSFER_PART, {amount, unit_id(receiver)},
                          [&] { return prep_transfer_part_action(unit, actor, amount, receiver); });
}

int net_prep_change_type_action(a_unit *unit, a_unit *actor, int utype)
{
    return action_command(unit, actor, ACTION_CHANGE_TYPE, {utype},
                          [&] { return prep_change_type_action(unit, actor, utype); });
}

int net_prep_change_side_action(a_unit *unit, a_unit *actor, a_side *side)
{
    return action_command(unit, actor, ACTION_CHANGE_SIDE, {side_id(side)},
                          [&] { return prep_change_side_action(unit, actor, side); });
}

int net_prep_alter_cell_action(a_unit *unit, a_unit *actor, int x, int y, int t)
{
    return action_command(unit, actor, ACTION_ALTER_TERRAIN, {x, y, t},
                          [&] { return prep_alter_cell_action(unit, actor, x, y, t); });
}

int net_prep_add_terrain_action(a_unit *unit, a_unit *actor, int x, int y, int dir, int t)
{
    return action_command(unit, actor, ACTION_ADD_TERRAIN, {x, y, dir, t},
                          [&] { return prep_add_terrain_action(unit, actor, x, y, dir, t); });
}

int net_prep_remove_terrain_action(a_unit *unit, a_unit *actor, int x, int y, int dir, int t)
{
    return action_command(unit, actor, ACTION_REMOVE_TERRAIN, {x, y, dir, t},
                          [&] { return prep_remove_terrain_action(unit, actor, x, y, dir, t); });
}

// ---- Tasks ----

void net_set_build_task(a_unit *unit, int u, int run, int x, int y)
{
    task_command(unit, SET_POSITION, [&] { return create_build_task(unit, u, run, x, y); },
                 [&] { set_build_task(unit, u, run, x, y); });
}

void net_resume_build_task(a_unit *unit, a_unit *incomplete, int run, int x, int y)
{
    if (incomplete == nullptr)
        return;
    task_command(
        unit, SET_POSITION,
        [&] {
            a_task *task = create_build_task(unit, incomplete->type, run, x, y);
            task->args[1] = incomplete->id;
            return task;
        },
        [&] { resume_build_task(unit, incomplete, run, x, y); });
}

void net_set_capture_task(a_unit *unit, int x, int y, int u, int s)
{
    task_command(unit, SET_POSITION, [&] { return create_capture_task(unit, x, y, u, s); },
                 [&] { set_capture_task(unit, x, y, u, s); });
}

void net_set_collect_task(a_unit *unit, int m, int x, int y)
{
    task_command(unit, SET_POSITION, [&] { return create_collect_task(unit, m, x, y); },
                 [&] { set_collect_task(unit, m, x, y); });
}

void net_set_hit_unit_task(a_unit *unit, int x, int y, int u, int s)
{
    task_command(unit, SET_POSITION, [&] { return create_hit_unit_task(unit, x, y, u, s); },
                 [&] { set_hit_unit_task(unit, x, y, u, s); });
}

void net_set_move_dir_task(a_unit *unit, int dir, int n)
{
    task_command(unit, SET_POSITION, [&] { return create_move_dir_task(unit, dir, n); },
                 [&] { set_move_dir_task(unit, dir, n); });
}

void net_set_move_to_task(a_unit *unit, int x, int y, int dist)
{
    task_command(unit, SET_POSITION, [&] { return create_move_to_task(unit, x, y, dist); },
                 [&] { set_move_to_task(unit, x, y, dist); });
}

void net_set_occupy_task(a_unit *unit, a_unit *transport)
{
    task_command(unit, SET_POSITION, [&] { return create_occupy_task(unit, transport); },
                 [&] { set_occupy_task(unit, transport); });
}

void net_set_resupply_task(a_unit *unit, int m)
{
    task_command(unit, SET_POSITION, [&] { return create_resupply_task(unit, m); },
                 [&] { set_resupply_task(unit, m); });
}

void net_set_sentry_task(a_unit *unit, int n)
{
    task_command(unit, SET_POSITION, [&] { return create_sentry_task(unit, n); },
                 [&] { set_sentry_task(unit, n); });
}

void net_push_develop_task(a_unit *unit, int u, int techgoal)
{
    task_command(unit, PUSH_POSITION, [&] { return create_develop_task(unit, u, techgoal); },
                 [&] { push_develop_task(unit, u, techgoal); });
}

void net_push_hit_unit_task(a_unit *unit, int x, int y, int u, int s)
{
    task_command(unit, PUSH_POSITION, [&] { return create_hit_unit_task(unit, x, y, u, s); },
                 [&] { push_hit_unit_task(unit, x, y, u, s); });
}

void net_push_move_to_task(a_unit *unit, int x, int y, int dist)
{
    task_command(unit, PUSH_POSITION, [&] { return create_move_to_task(unit, x, y, dist); },
                 [&] { push_move_to_task(unit, x, y, dist); });
}

void net_push_occupy_task(a_unit *unit, a_unit *transport)
{
    task_command(unit, PUSH_POSITION, [&] { return create_occupy_task(unit, transport); },
                 [&] { push_occupy_task(unit, transport); });
}

void net_push_pickup_task(a_unit *unit, a_unit *occ)
{
    task_command(unit, PUSH_POSITION, [&] { return create_pickup_task(unit, occ); },
                 [&] { push_pickup_task(unit, occ); });
}

void net_push_produce_task(a_unit *unit, int m, int n)
{
    task_command(unit, PUSH_POSITION, [&] { return create_produce_task(unit, m, n); },
                 [&] { push_produce_task(unit, m, n); });
}

void net_push_sentry_task(a_unit *unit, int n)
{
    task_command(unit, PUSH_POSITION, [&] { return create_sentry_task(unit, n); },
                 [&] { push_sentry_task(unit, n); });
}

// ---- Reset ----

void reset_net()
{
    my_rid = 0;
    master_rid = 0;
    numremotes = 0;
    tmprid = 0;
    for (int32_t &entry : online)
        entry = 0;
    free(default_player_spec);
    default_player_spec = nullptr;
    packet_sender = send_packet;
    machine_players_deciding = 0;
    play_ended = 0;
    forget_requests();
    changes_seen = 0;
}
