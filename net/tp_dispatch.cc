// The packet dispatcher: every packet that arrives is checked (its numbers,
// ids, types, cells and names, and on the master whether the sending copy
// may give it) and applied through the operations the commands call; the
// master relays what it accepted to every other copy, so that every copy
// applies every command in the master's order.
#include "net/net.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/departures.h"
#include "net/packets.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

const a_kinddefn kinddefns[NUMPACKETKINDS] = {
#define DEF_KIND(kind, relayed, sender) {kind, relayed, sender},
#include "net/packet.def"
#undef DEF_KIND
};

int32_t quitter = 0;
int bounced = 0;
int32_t new_randstate = 0;
char *remote_player_specs[MAXREMOTES];

namespace {

// The download of a module as text.
constexpr size_t DOWNLOAD_BUFFER_SIZE = 200000;
const char *const download_end = "\neludoMemag\n";
int downloading = 0;
std::string downloadbuf;

// The copies whose quit was taken (their own, or the master's for a copy
// it lost): like a copy still online, such a copy had joined, and joins
// no more.
bool has_left[MAXREMOTES] = {};

// Reading a packet's numbers: decimal int32; a missing number reads 0, one
// outside int32 makes the packet invalid.
struct packet_reader {
    const char *p;
    bool ok = true;

    int32_t number()
    {
        while (*p == ' ')
            ++p;
        const char *start = p;
        if (*p == '-' || *p == '+')
            ++p;
        if (*p < '0' || *p > '9') {
            p = start;
            return 0;
        }
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            // Past the widest number the value stops growing: it is
            // refused below, and the digits are still skipped.
            if (value <= static_cast<int64_t>(INT32_MAX) + 1)
                value = value * 10 + (*p - '0');
            if (value > static_cast<int64_t>(INT32_MAX) + 1)
                ok = false;
            ++p;
        }
        if (*start == '-')
            value = -value;
        if (value < INT32_MIN || value > INT32_MAX) {
            ok = false;
            return 0;
        }
        return static_cast<int32_t>(value);
    }
    // Skips the character c if it is next.
    bool skip(char c)
    {
        if (*p != c)
            return false;
        ++p;
        return true;
    }
};

const a_kinddefn *kind_row(char kind)
{
    for (const a_kinddefn &row : kinddefns)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The keyed row of the kind that the text starts with (the key and a
// blank; "clragenda" and "clroutcome" by their first five characters), and
// where its values start.
const a_packetdefn *key_row(char kind, const char *text, const char **values)
{
    for (const a_packetdefn *row = packetdefns; row->key != nullptr; ++row) {
        if (row->kind != kind)
            continue;
        const size_t len = strlen(row->key);
        if (kind == 'U' && strncmp(row->key, "clr", 3) == 0) {
            if (strncmp(text, row->key, 5) != 0)
                continue;
        } else if (strncmp(text, row->key, len) != 0 || (text[len] != ' ' && text[len] != '\0')) {
            continue;
        }
        const char *blank = strchr(text, ' ');
        *values = blank != nullptr ? blank + 1 : text + strlen(text);
        return row;
    }
    return nullptr;
}

// ---- What a copy may send ----

// The sides whose player is the copy r.
bool side_belongs(int32_t r, a_side *side)
{
    if (side == nullptr)
        return false;
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (s->player != nullptr && s->player->rid == r && side_controls_side(s, side))
            return true;
    return false;
}

bool unit_belongs(int32_t r, a_unit *unit) { return unit != nullptr && side_belongs(r, unit->side); }

// What the master does with a packet from a client: takes it; drops it
// without a word, when it is an order that the copy gave a unit of its
// own that has died or gone over to another side since (the copy gave it
// before it heard of that); or refuses it.  Of two verdicts on one packet
// the later one in this order holds.
enum class verdict { take, drop, refuse };

verdict taken_if(bool lawful) { return lawful ? verdict::take : verdict::refuse; }

// The verdict on an order for the unit with the id from the copy r: the
// copy's own unit is ordered; one that lately left one of the copy's
// sides, by dying or by going over, is the copy's late order; any other
// unit was never the copy's to order.
verdict order_for_unit(int32_t r, int32_t id)
{
    if (unit_belongs(r, find_unit(id)))
        return verdict::take;
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (side_belongs(r, s) && unit_lately_left_side(id, s))
            return verdict::drop;
    return verdict::refuse;
}

bool has_designer(int32_t r)
{
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (s->player != nullptr && s->player->rid == r && s->designer)
            return true;
    return false;
}

// The side of a number in a packet: a side that exists, or null.
a_side *side_of(int32_t n) { return n >= 0 && n <= MAXSIDES ? side_n(n) : nullptr; }

// The master's verdict on the packet from the client r, by ruling of its
// kind and, for keyed kinds, of its row; an order is dropped only when
// all it says but its units is the copy's to say.
verdict client_may_send(int32_t r, const char *text)
{
    const a_kinddefn *kind = kind_row(text[0]);
    if (kind == nullptr)
        return verdict::refuse;
    packet_reader in{text + 1};
    switch (kind->sender) {
    case KIND_FROM_MASTER:
    case KIND_FROM_NOBODY:
        return verdict::refuse;
    case KIND_FROM_JOINER:
        // Any connection may ask; the join itself takes a copy's first
        // join only.
        return verdict::take;
    case KIND_FROM_NUMBER_IS_SENDER:
        // The checksum error names its kind before the number.
        if (text[0] == 'E' && strncmp(in.p, "checksum ", 9) == 0)
            in.p += 9;
        // A copy's own quit is its number alone: a text after it is the
        // master's to give, saying why it sent a copy away.
        return taken_if(in.number() == r && in.ok && (text[0] != 'Q' || *in.p == '\0'));
    case KIND_FROM_SIDE_OWNER:
        return taken_if(side_belongs(r, side_of(in.number())) && in.ok);
    case KIND_FROM_UNIT_OWNER: {
        // An action names the unit acting for the one it is for after a
        // "/".
        const int32_t id = in.number();
        const int32_t actor = text[0] == 'A' && in.skip('/') ? in.number() : id;
        if (!in.ok)
            return verdict::refuse;
        return std::max(order_for_unit(r, id), order_for_unit(r, actor));
    }
    case KIND_FROM_KEY_RULE:
        break;
    }
    const char *values = nullptr;
    switch (text[0]) {
    case 'P':
        return taken_if(strncmp(text + 1, "add ", 4) == 0);
    case 'C': {
        const a_packetdefn *row = key_row('C', text + 1, &values);
        if (row == nullptr || !row->sent)
            return verdict::refuse;
        packet_reader v{values};
        const int32_t a = v.number(), b = v.number();
        if (!v.ok)
            return verdict::refuse;
        const a_packetkey key = static_cast<a_packetkey>(row - packetdefns);
        if (key == PK_CMD_WAKE_UNIT)
            return side_belongs(r, side_of(a)) ? order_for_unit(r, b) : verdict::refuse;
        if (key == PK_CMD_WAKE_AREA)
            return taken_if(side_belongs(r, side_of(a)));
        return taken_if(has_designer(r));
    }
    case 'S': {
        a_side *side = side_of(in.number());
        in.skip(' ');
        const a_packetdefn *row = key_row('S', in.p, &values);
        if (!in.ok || row == nullptr || !row->sent)
            return verdict::refuse;
        // A client pauses everyone as a designer only in a game started
        // to allow designers.
        if (row - packetdefns == PK_SIDE_DESIGNER && !allbedesigners) {
            packet_reader v{values};
            if (v.number() != 0 || !v.ok)
                return verdict::refuse;
        }
        if (side_belongs(r, side))
            return verdict::take;
        return taken_if(row - packetdefns == PK_SIDE_EMBLEMNAME && side != nullptr
                        && side->emblem_name == nullptr);
    }
    case 'U': {
        const int32_t sn = in.number();
        const int32_t id = in.number();
        in.skip(' ');
        const a_packetdefn *row = key_row('U', in.p, &values);
        if (!in.ok || row == nullptr || !row->sent || (sn != -1 && !side_belongs(r, side_of(sn))))
            return verdict::refuse;
        return order_for_unit(r, id);
    }
    case 'W': {
        const a_packetdefn *row = key_row('W', text + 1, &values);
        if (row == nullptr || !row->sent)
            return verdict::refuse;
        packet_reader v{values};
        v.number();
        v.number();
        v.number();
        const int32_t id = v.number();
        return v.ok ? order_for_unit(r, id) : verdict::refuse;
    }
    default:
        return verdict::refuse;
    }
}

// Whether a client takes the packet from the master now: each setup
// packet in its stage.
bool client_takes(const char *text)
{
    // The master's module is loaded here once its "f" or "g" was taken.
    const bool loaded = current_stage >= STAGE_GAME_LOAD && mainmodule != nullptr && mainmodule->loaded;
    const bool assigning = loaded && current_stage < STAGE_GAME_READY;
    switch (text[0]) {
    case 'r':
        return my_rid == 0;
    case 'f':
    case 'g':
        return current_stage == STAGE_GAME_LOAD;
    case 's':
        return current_stage < STAGE_GAME_LOAD;
    case 'v':
        if (text[1] == 'S' && text[2] == 'T')
            return current_stage < STAGE_VARIANT_SETUP;
        if (text[1] == 'O' && text[2] == 'K')
            return loaded && current_stage < STAGE_PLAYER_PRE_SETUP;
        return assigning;
    case 'a':
        if ((text[1] == 'S' && text[2] == 'T') || host_setting_of_packet(text) != nullptr)
            return loaded && current_stage < STAGE_PLAYER_SETUP;
        if (text[1] == 'O' && text[2] == 'K')
            return loaded && current_stage < STAGE_GAME_READY;
        return assigning;
    case 'R':
        return assigning;
    case 'X':
    case 'Z':
        return current_stage == STAGE_GAME_READY;
    case 'j':
        return false;
    default:
        return true;
    }
}

// ---- Handlers ----
//
// Each checks what it reads and answers false when the packet is refused
// (then nothing changed); a packet that names something missing keeps the
// handler's own warning and counts as taken.

bool in_range(int32_t v, int limit) { return v >= 0 && v < limit; }

// The names, specs and other texts that packets carry from other copies
// are kept in printable characters from where they enter, so that every
// notice, label and console line that shows them later is safe.
std::string printable(const char *text) { return printable_text(text, MAXPACKETTEXT); }

// A keyed row's text value as this copy takes it (empty for numbers).
std::string printable_value(const a_packetdefn *row, const char *values)
{
    return row->values == PACKET_TEXT ? printable(values) : std::string();
}

bool receive_action(const char *text)
{
    packet_reader in{text + 1};
    const int32_t id = in.number();
    int32_t actor_id = id;
    if (in.skip('/'))
        actor_id = in.number();
    const int32_t type = in.number();
    int32_t args[4] = {0, 0, 0, 0};
    for (int32_t &arg : args)
        arg = in.number();
    if (!in.ok || !valid_action_type(type) || in.number() != 0 || !in.ok)
        return false;
    a_unit *unit = find_unit(id);
    if (unit == nullptr) {
        notify_all("RUN WARNING: Packet A refers to missing unit #%d, ignoring", id);
        return true;
    }
    if (unit->act == nullptr) {
        notify_all("RUN WARNING: Packet A refers to non-acting unit %s, ignoring", unit_desig(unit));
        return true;
    }
    a_action &action = unit->act->nextaction;
    action.type = static_cast<decltype(action.type)>(type);
    for (int i = 0; i < 4; ++i)
        action.args[i] = args[i];
    action.actee = actor_id;
    return true;
}

bool receive_command(const char *text)
{
    const char *values = nullptr;
    const a_packetdefn *row = key_row('C', text + 1, &values);
    if (row == nullptr) {
        run_warning("Unknown C packet \"%s\", ignoring", text);
        return true;
    }
    packet_reader in{values};
    int32_t n[5];
    for (int32_t &v : n)
        v = in.number();
    if (!in.ok)
        return false;
    switch (static_cast<a_packetkey>(row - packetdefns)) {
    case PK_CMD_WAKE_UNIT: {
        a_side *side = side_of(n[0]);
        a_unit *unit = find_unit(n[1]);
        if (side != nullptr && unit != nullptr)
            wake_unit(side, unit, n[2]);
        return true;
    }
    case PK_CMD_WAKE_AREA:
        if (!in_area(n[1], n[2]) || n[3] < 0)
            return false;
        if (a_side *side = side_of(n[0]); side != nullptr)
            wake_area(side, n[1], n[2], n[3], n[4]);
        return true;
    case PK_CMD_DESIGNER_CREATE_UNIT:
        if (!is_unit_type(n[1]) || side_of(n[2]) == nullptr || !in_area(n[3], n[4]))
            return false;
        designer_create_unit(side_of(n[0]), n[1], n[2], n[3], n[4]);
        return true;
    case PK_CMD_DESIGNER_TELEPORT: {
        a_unit *unit = find_unit(n[0]);
        if (!in_area(n[1], n[2]))
            return false;
        a_unit *transport = nullptr;
        if (n[3] > 0 && (transport = find_unit(n[3])) == nullptr)
            return true;
        if (unit != nullptr)
            designer_teleport(unit, n[1], n[2], transport);
        return true;
    }
    case PK_CMD_DESIGNER_CHANGE_SIDE: {
        a_unit *unit = find_unit(n[0]);
        a_side *side = side_of(n[1]);
        if (side == nullptr)
            return false;
        if (unit != nullptr)
            designer_change_side(unit, side);
        return true;
    }
    case PK_CMD_DESIGNER_DISBAND:
        if (a_unit *unit = find_unit(n[0]); unit != nullptr)
            designer_disband(unit);
        return true;
    default:
        return false;
    }
}

bool receive_side(const char *text)
{
    packet_reader in{text + 1};
    const int32_t sn = in.number();
    if (!in.ok || !in.skip(' '))
        return false;
    a_side *side = side_of(sn);
    if (side == nullptr)
        return true;
    const char *values = nullptr;
    const a_packetdefn *row = key_row('S', in.p, &values);
    if (row == nullptr) {
        run_warning("Unknown S packet \"%s\", ignoring", text);
        return true;
    }
    const std::string shown = printable_value(row, values);
    packet_reader v{values};
    const int32_t a = row->values >= 1 ? v.number() : 0;
    const int32_t b = row->values >= 2 ? v.number() : 0;
    if (!v.ok)
        return false;
    switch (static_cast<a_packetkey>(row - packetdefns)) {
    case PK_SIDE_ADJECTIVE:
        set_side_adjective(side, side, shown.c_str());
        break;
    case PK_SIDE_AUTOFINISH:
        set_autofinish(side, a);
        break;
    case PK_SIDE_AUTORESEARCH:
        set_autoresearch(side, a);
        break;
    case PK_SIDE_AI:
        set_side_ai(side, shown.c_str());
        break;
    case PK_SIDE_COLORSCHEME:
        set_side_colorscheme(side, side, shown.c_str());
        break;
    case PK_SIDE_CONTROLLED_BY:
        if (side_of(a) == nullptr)
            return false;
        set_controlled_by(side, side_of(a), b);
        break;
    case PK_SIDE_DESIGNER:
        change_designer(side, a != 0);
        break;
    case PK_SIDE_DOCTRINE:
        set_doctrine(side, shown.c_str());
        break;
    case PK_SIDE_DRAW:
        set_willing_to_draw(side, a);
        break;
    case PK_SIDE_EMBLEMNAME:
        set_side_emblemname(side, side, shown.c_str());
        break;
    case PK_SIDE_FINISH:
        finish_turn_in(side, a);
        break;
    case PK_SIDE_LONGNAME:
        set_side_longname(side, side, shown.c_str());
        break;
    case PK_SIDE_NAME:
        set_side_name(side, side, shown.c_str());
        break;
    case PK_SIDE_NOUN:
        set_side_noun(side, side, shown.c_str());
        break;
    case PK_SIDE_PLURALNOUN:
        set_side_pluralnoun(side, side, shown.c_str());
        break;
    case PK_SIDE_RESIGN:
        if (a >= 0 && side_of(a) == nullptr)
            return false;
        resign_game(side, a >= 0 ? side_of(a) : nullptr);
        break;
    case PK_SIDE_SAVE:
        set_willing_to_save(side, a);
        break;
    case PK_SIDE_SELF: {
        a_unit *unit = find_unit(a);
        if (unit == nullptr)
            return false;
        set_side_self_unit(side, unit);
        break;
    }
    case PK_SIDE_RESEARCH:
        if (a != -1 && !in_range(a, numatypes))
            return false;
        set_side_research(side, a);
        break;
    case PK_SIDE_SHORTNAME:
        set_side_shortname(side, side, shown.c_str());
        break;
    case PK_SIDE_STARTX:
        set_side_startx(side, a);
        break;
    case PK_SIDE_STARTY:
        set_side_starty(side, a);
        break;
    case PK_SIDE_TRUST:
        if (side_of(a) == nullptr)
            return false;
        set_trust(side, side_of(a), b);
        break;
    default:
        return false;
    }
    return true;
}

bool receive_unit(const char *text)
{
    packet_reader in{text + 1};
    const int32_t sn = in.number();
    const int32_t id = in.number();
    if (!in.ok || !in.skip(' '))
        return false;
    a_side *side = side_of(sn);
    if (side == nullptr && sn != -1)
        return false;
    a_unit *unit = find_unit(id);
    if (unit == nullptr) {
        notify_all("RUN WARNING: Packet with invalid unit id %d, ignoring packet", id);
        return true;
    }
    const char *values = nullptr;
    const a_packetdefn *row = key_row('U', in.p, &values);
    if (row == nullptr) {
        run_warning("Unknown U packet \"%s\", ignoring", text);
        return true;
    }
    const std::string shown = printable_value(row, values);
    packet_reader v{values};
    int32_t n[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < row->values && i < 5; ++i)
        n[i] = v.number();
    if (!v.ok)
        return false;
    switch (static_cast<a_packetkey>(row - packetdefns)) {
    case PK_UNIT_AI:
        set_unit_ai_control(side, unit, n[0], n[1]);
        break;
    case PK_UNIT_CLEAR_AGENDA:
        clear_task_agenda(unit);
        update_unit_display(unit->side, unit, 1);
        break;
    case PK_UNIT_CLEAR_OUTCOME:
        clear_task_outcome(unit);
        break;
    case PK_UNIT_DELAY:
        delay_unit(unit, n[0]);
        update_unit_display(unit->side, unit, 1);
        break;
    case PK_UNIT_DISBAND:
        disband_unit(side, unit);
        break;
    case PK_UNIT_FORCE_REPLAN:
        force_replan(unit);
        break;
    case PK_UNIT_FORMATION:
        set_formation(unit, n[0] != 0 ? find_unit(n[0]) : nullptr, n[1], n[2], n[3], n[4]);
        break;
    case PK_UNIT_MAIN_GOAL: {
        if (n[0] < 1) {
            set_unit_main_goal(side, unit, nullptr);
            break;
        }
        if (n[0] >= NUMGOALTYPES)
            return false;
        a_goal *goal = create_goal(n[0], side, 1);
        for (int i = 0; i < 4; ++i)
            goal->args[i] = n[i + 1];
        set_unit_main_goal(side, unit, goal);
        // A goal no plan keeps goes back.
        if (unit->plan == nullptr || unit->plan->goal != goal)
            release_goal(goal);
        break;
    }
    case PK_UNIT_CURADVANCE:
        if (n[0] != -1 && !in_range(n[0], numatypes))
            return false;
        set_unit_curadvance(side, unit, n[0]);
        break;
    case PK_UNIT_AUTOPLAN:
        set_unit_autoplan(side, unit, n[0]);
        break;
    case PK_UNIT_AUTORESEARCH:
        set_unit_autoresearch(side, unit, n[0]);
        break;
    case PK_UNIT_AUTOBUILD:
        set_unit_autobuild(side, unit, n[0]);
        break;
    case PK_UNIT_BUILDINGDONE:
        set_unit_buildingdone(side, unit, n[0]);
        break;
    case PK_UNIT_RESEARCHDONE:
        // No setter holds a unit's research-done state.
        break;
    case PK_UNIT_NAME:
        set_unit_name(side, unit, shown.c_str());
        break;
    case PK_UNIT_PLAN:
        if (!in_range(n[0], NUMPLANTYPES))
            return false;
        set_unit_plan_type(side, unit, n[0]);
        break;
    case PK_UNIT_RESERVE:
        set_unit_reserve(side, unit, n[0], n[1]);
        break;
    case PK_UNIT_SLEEP:
        set_unit_asleep(side, unit, n[0], n[1]);
        break;
    case PK_UNIT_WAIT_TRANSPORT:
        set_unit_waiting_for_transport(side, unit, n[0]);
        break;
    default:
        return false;
    }
    return true;
}

bool receive_task(const char *text)
{
    packet_reader in{text + 1};
    const int32_t id = in.number(), position = in.number(), type = in.number();
    const int32_t execnum = in.number(), retrynum = in.number();
    int32_t args[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t &arg : args)
        arg = in.number();
    if (!in.ok || !in_range(type, NUMTASKTYPES) || (position != 0 && position != 99))
        return false;
    a_unit *unit = find_unit(id);
    if (unit == nullptr) {
        notify_all("RUN WARNING: Packet T refers to missing unit #%d, ignoring", id);
        return true;
    }
    if (unit->plan == nullptr) {
        notify_all("RUN WARNING: Packet T refers to non-planning unit %s, ignoring", unit_desig(unit));
        return true;
    }
    if (type == TASK_BUILD) {
        // Built as the master's command built it.
        if (!is_unit_type(args[0]))
            return false;
        if (position == 99) {
            a_unit *incomplete = find_unit(args[1]);
            if (incomplete != nullptr)
                resume_build_task(unit, incomplete, args[3], args[4], args[5]);
            else
                set_build_task(unit, args[0], args[3], args[4], args[5]);
        } else {
            push_build_task(unit, args[0], args[3], args[4], args[5]);
        }
        return true;
    }
    a_task *task = create_task(type);
    task->execnum = static_cast<decltype(task->execnum)>(execnum);
    task->retrynum = static_cast<decltype(task->retrynum)>(retrynum);
    for (int i = 0; i < 6; ++i)
        task->args[i] = args[i];
    add_task(unit, position, task);
    return true;
}

bool receive_cell(const char *text)
{
    const char *values = nullptr;
    const a_packetdefn *row = key_row('W', text + 1, &values);
    if (row == nullptr) {
        run_warning("Unknown W packet \"%s\", ignoring", text);
        return true;
    }
    packet_reader in{values};
    int32_t s = in.number();
    int32_t n[6];
    for (int32_t &v : n)
        v = in.number();
    if (!in.ok || !in_area(n[0], n[1]))
        return false;
    const a_packetkey key = static_cast<a_packetkey>(row - packetdefns);
    if (key == PK_CELL_USER) {
        a_unit *unit = find_unit(n[2]);
        if (unit != nullptr)
            toggle_user_at(unit, n[0], n[1]);
        return true;
    }
    a_side *side = side_of(s);
    // The radius (or a direction) and the values; the painters refuse a
    // value outside its range themselves.
    const bool edge = key == PK_CELL_BORDER || key == PK_CELL_CONNECTION;
    const int32_t reach = std::max<int32_t>(area.width, area.height);
    if (side == nullptr || (edge ? !in_range(n[2], NUMDIRS) : (n[2] < 0 || n[2] > reach)))
        return false;
    switch (key) {
    case PK_CELL_TERRAIN:
        paint_cell(side, n[0], n[1], n[2], n[3]);
        break;
    case PK_CELL_BORDER:
        paint_border(side, n[0], n[1], n[2], n[3], n[4]);
        break;
    case PK_CELL_CONNECTION:
        paint_connection(side, n[0], n[1], n[2], n[3], n[4]);
        break;
    case PK_CELL_COATING:
        paint_coating(side, n[0], n[1], n[2], n[3], n[4]);
        break;
    case PK_CELL_PEOPLE:
        paint_people(side, n[0], n[1], n[2], n[3]);
        break;
    case PK_CELL_CONTROL:
        paint_control(side, n[0], n[1], n[2], n[3]);
        break;
    case PK_CELL_FEATURE:
        paint_feature(side, n[0], n[1], n[2], n[3]);
        break;
    case PK_CELL_ELEVATION:
        paint_elevation(side, n[0], n[1], n[2], n[3], n[4], n[5]);
        break;
    case PK_CELL_TEMPERATURE:
        paint_temperature(side, n[0], n[1], n[2], n[3]);
        break;
    case PK_CELL_MATERIAL:
        paint_material(side, n[0], n[1], n[2], n[3], n[4]);
        break;
    case PK_CELL_WINDS:
        paint_winds(side, n[0], n[1], n[2], n[3], n[4]);
        break;
    default:
        return false;
    }
    return true;
}

bool plain_name_or_warn(const char *name)
{
    if (is_plain_file_name(name))
        return true;
    run_warning("File name \"%s\" in packet is not a plain file name, ignoring", name);
    return false;
}

// A saved game's name from the host ends in ".plk" or ".g".
bool save_name_or_warn(const char *name)
{
    const size_t len = strlen(name);
    for (const char *ending : {".plk", ".g"}) {
        const size_t n = strlen(ending);
        if (len > n && strcmp(name + len - n, ending) == 0)
            return true;
    }
    run_warning("Save name \"%s\" in packet is not a saved game's name, ignoring", name);
    return false;
}

bool receive_module(const char *text)
{
    if (text[1] != ' ') {
        downloading = 1;
        downloadbuf.clear();
        return true;
    }
    const char *name = text + 2;
    if (text[0] == 'f') {
        // A name from another copy becomes a file name only when it is a
        // plain one; the game cannot start here without it.
        if (!is_plain_file_name(name))
            init_error("Cannot load the host's game \"%s\": a copy takes from the host only a plain file "
                       "name, without a directory and not beginning with a dot",
                       console_text(name).c_str());
        // Read as the host reads its -f: the game keeps its declared name.
        mainmodule = create_file_module(name);
    } else {
        mainmodule = get_game_module(name);
    }
    load_game_module(mainmodule, 1);
    // A joiner that cannot play the host's game has nothing to wait for:
    // every copy reads the game from its own home or library.
    if (!mainmodule->loaded)
        init_error("Cannot load the host's game \"%s\": %s", console_text(name).c_str(),
                   text[0] == 'f' ? "every copy needs the host's saved game in its game home or "
                                    "its library (-L)"
                                  : "every copy needs the host's game module in its library (-L)");
    check_game_validity();
    return true;
}

void receive_download(const char *text)
{
    if (strcmp(text, download_end) == 0) {
        downloading = 0;
        a_module *module = get_game_module("*download*");
        module->contents = copy_string(downloadbuf.c_str());
        mainmodule = module;
        load_game_module(module, 1);
        check_game_validity();
        start_variant_setup_stage();
        return;
    }
    if (downloadbuf.size() + strlen(text) >= DOWNLOAD_BUFFER_SIZE)
        init_error("Exceeded download buffer size");
    downloadbuf += text;
}

bool receive_assignment(const char *text)
{
    if (text[1] == 'S' && text[2] == 'T') {
        start_player_setup_stage();
        return true;
    }
    if (text[1] == 'O' && text[2] == 'K') {
        start_game_ready_stage();
        return true;
    }
    if (int *setting = host_setting_of_packet(text)) {
        *setting = 1;
        return true;
    }
    packet_reader in{text + 1};
    int32_t k = in.number();
    if (!in.ok || !in.skip(' '))
        return false;
    const char *cmd = in.p;
    auto arg = [&](size_t len) {
        packet_reader v{cmd + len};
        int32_t a = v.number();
        in.ok = in.ok && v.ok;
        return a;
    };
    const bool row_ok = k >= 0 && k <= MAXSIDES;
    if (strncmp(cmd, "update ", 7) == 0) {
        if (!player_id_fits(k))
            return false;
        // The player takes the master's id, so that the sides bound to
        // it by id name the same player on every copy.
        a_player *player = find_player(k);
        if (player == nullptr) {
            player = add_player();
            if (player->id != k)
                set_player_id(player, k);
        }
        parse_player_spec(player, printable(cmd + 7).c_str());
        return true;
    }
    if (strcmp(cmd, "add") == 0) {
        k = add_side_and_player();
    } else if (strncmp(cmd, "remove ", 7) == 0) {
        const int32_t a = arg(7);
        if (!in.ok || a < 0 || a > MAXSIDES)
            return false;
        remove_side_and_player(a);
        k = a;
        for (int i = a; i <= numsides + 1 && i <= MAXSIDES; ++i)
            if (update_assignment_callback != nullptr)
                update_assignment_callback(i);
    } else if (strncmp(cmd, "advantage ", 10) == 0) {
        const int32_t a = arg(10);
        if (!in.ok || !row_ok)
            return false;
        if (assignments[k].player != nullptr)
            assignments[k].player->initial_advantage = static_cast<int16_t>(std::clamp(a, 0, 99));
    } else if (strncmp(cmd, "ai ", 3) == 0) {
        if (!row_ok)
            return false;
        set_ai_for_player(k, cmd[3] != '\0' ? cmd + 3 : nullptr);
    } else if (strncmp(cmd, "exchange ", 9) == 0) {
        const int32_t a = arg(9);
        if (!in.ok || !row_ok || a < -1 || a > MAXSIDES)
            return false;
        const int row = exchange_players(k, a);
        if (row >= 0 && update_assignment_callback != nullptr)
            update_assignment_callback(row);
    } else if (strncmp(cmd, "rename ", 7) == 0) {
        const int32_t a = arg(7);
        if (!in.ok || !row_ok)
            return false;
        rename_side_for_player(k, a);
    } else {
        run_error("assignment packet \"%s\" not recognized", text);
        return false;
    }
    if (k >= 0 && update_assignment_callback != nullptr)
        update_assignment_callback(k);
    return true;
}

bool receive_variant(const char *text)
{
    if (text[1] == 'S' && text[2] == 'T') {
        start_variant_setup_stage();
        return true;
    }
    if (text[1] == 'O' && text[2] == 'K') {
        start_player_pre_setup_stage();
        return true;
    }
    packet_reader in{text + 1};
    int32_t n[4];
    for (int32_t &v : n)
        v = in.number();
    if (!in.ok || mainmodule == nullptr || mainmodule->variants == nullptr || n[0] < 0)
        return false;
    for (int i = 0; i <= n[0]; ++i)
        if (mainmodule->variants[i].id == lispnil)
            return false;
    set_variant_value(n[0], n[1], n[2], n[3]);
    if (update_variant_callback != nullptr)
        update_variant_callback(n[0]);
    return true;
}

bool receive_player_packet(const char *text)
{
    if (strncmp(text + 1, "add ", 4) == 0) {
        request_additional_side(printable(text + 5).c_str());
        return true;
    }
    if (strncmp(text + 1, "assign ", 7) == 0) {
        packet_reader in{text + 8};
        a_side *side = side_of(in.number());
        a_player *player = find_player(in.number());
        if (!in.ok || side == nullptr || player == nullptr)
            return false;
        side->player = player;
        return true;
    }
    run_warning("Unknown P packet \"%s\", ignoring", text);
    return true;
}

bool valid_remote_id(int32_t r) { return r >= 1 && r < MAXREMOTES; }

// What of the game a set-up packet from the master gives that the game
// cannot start without: the game to load, the copies that take part, or
// the players; null for any other packet.
const char *needed_to_start(const char *text)
{
    switch (text[0]) {
    case 'f':
    case 'g':
        return "the game";
    case 'p':
        return "the copies";
    case 'P':
        return "the players";
    case 'a': {
        // The assignment forms, a row number and a command, say who plays;
        // the stage forms and the designers' say when.
        const char *row = text[1] == '-' ? text + 2 : text + 1;
        return *row >= '0' && *row <= '9' ? "the players" : nullptr;
    }
    default:
        return nullptr;
    }
}

// A joiner that refused such a packet before the game is ready has
// nothing to wait for: it ends at once, saying why, as one that cannot
// load the host's game does, and the host and the other copies name it
// as a copy lost before the start.
void end_without_setup_packet(const char *text, const std::string &shown)
{
    const char *what = needed_to_start(text);
    if (what == nullptr || current_stage == STAGE_GAME_READY)
        return;
    init_error("Cannot play the host's game: this copy refused the host's packet \"%s\" (%s), and the game "
               "cannot start without it",
               shown.c_str(), what);
}

// The master takes each side of a copy that left out of design mode, as
// the design command would: the leaving goes out after the copy's quit,
// so every copy takes both in the master's order, and the game, which
// plays nothing while a side designs, goes on with the copy's sides,
// whose turns end by themselves.
void end_design_of(int32_t r)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->designer && side->player != nullptr && side->player->rid == r)
            net_become_nondesigner(side);
}

// Applies the packet here; false when it is refused.
bool apply_packet(int32_t rid, const char *text)
{
    packet_reader in{text + 1};
    switch (text[0]) {
    case 'A':
        return receive_action(text);
    case 'B':
        // The host refused this copy, or, once the game is under way,
        // dropped it from the game, which goes on without it: the host is
        // still this copy's master, whose connection ends next.
        debug_printf("Received bug off from host\n");
        note_refusal(text + 1);
        if (current_stage != STAGE_GAME_READY)
            master_rid = 0;
        bounced = 1;
        return true;
    case 'C':
        return receive_command(text);
    case 'E':
        receive_checksum_error(rid, text);
        return true;
    case 'M': {
        const int32_t sn = in.number();
        const int32_t mask = in.number();
        in.skip(' ');
        a_side *side = side_of(sn);
        if (!in.ok || side == nullptr)
            return false;
        send_message(side, mask, in.p);
        return true;
    }
    case 'P':
        return receive_player_packet(text);
    case 'Q': {
        const int32_t r = in.number();
        if (!in.ok || !valid_remote_id(r))
            return false;
        debug_printf("Received quit from %d\n", r);
        // The master knows whether a copy said it or was lost; the other
        // copies have it from the master, whose own quit is a quit.  A
        // text after the number, from the master, says why: the error the
        // host ended with, or why it refused the copy.
        in.skip(' ');
        const char *why = !am_master() && *in.p != '\0' ? in.p : nullptr;
        const departure how = am_master()  ? (rid == r ? departure::quit : departure::lost)
                              : why != nullptr ? (r == master_rid ? departure::failed : departure::refused)
                              : r == master_rid ? departure::quit
                                                : departure::left;
        announce_departure(r, how, why);
        online[r] = 0;
        has_left[r] = true;
        quitter = r;
        // Its sides go on without it: the run pass ends their turns (and
        // on the master, receive_packet then ends their design mode).
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (side->player == nullptr || side->player->rid != r)
                continue;
            side->remote_ui = nullptr;
            side->remote_ai = nullptr;
        }
        return true;
    }
    case 'R': {
        int64_t value = in.number();
        if (!in.ok)
            return false;
        if (value == randstate)
            debug_printf("Rand state matches\n");
        else
            debug_printf("Rand state change: %d -> %d\n", randstate, static_cast<int32_t>(value));
        new_randstate = randstate = static_cast<int32_t>(value);
        return true;
    }
    case 'S':
        return receive_side(text);
    case 'T':
        return receive_task(text);
    case 'U':
        return receive_unit(text);
    case 'V':
        if (strcmp(text + 1, version_string()) != 0)
            init_warning("Pelko versions \"%s\" and \"%s\" should not link up", text + 1,
                         version_string());
        return true;
    case 'W':
        return receive_cell(text);
    case 'X':
        return receive_run_packet(rid, text);
    case 'Z':
        return receive_checksum_packet(rid, text);
    case 'a':
        return receive_assignment(text);
    case 'c': {
        const int32_t r = in.number();
        in.skip(' ');
        if (!in.ok || !valid_remote_id(r))
            return false;
        send_chat(r, in.p);
        return true;
    }
    case 'f':
    case 'g':
        return receive_module(text);
    case 'j':
        // A connection joins once.  A copy that has left is told no and
        // closed as a late joiner is; a copy that is still in the game
        // keeps its place, and only its join is refused.
        if (has_left[rid]) {
            packet_sender(rid, "B");
            connection_ended(rid, "second join");
            return false;
        }
        if (online[rid])
            return false;
        if (current_stage == STAGE_NOT_STARTED) {
            send_rid(rid);
            add_remote_player(rid, printable(text + 1).c_str());
        } else {
            refuse_join(rid, printable(text + 1).c_str());
        }
        return true;
    case 'p': {
        const int32_t r = in.number();
        in.skip(' ');
        if (!in.ok || !valid_remote_id(r))
            return false;
        numremotes = std::max(numremotes, r);
        online[r] = 1;
        const std::string spec = printable(in.p);
        free(remote_player_specs[r]);
        remote_player_specs[r] = copy_string(spec.c_str());
        add_remote_locally(r, spec.c_str());
        return true;
    }
    case 'r': {
        // Remote id 1 is the host's: a joiner never gets it.
        const int32_t r = in.number();
        if (!in.ok || r < 2 || !valid_remote_id(r))
            return false;
        my_rid = r;
        return true;
    }
    case 's':
        // Who designs is the master's to say (designers_packet), whatever
        // this copy's own command line asked.
        allbedesigners = 0;
        start_game_load_stage();
        return true;
    case 'v':
        return receive_variant(text);
    case 'w':
        if (!plain_name_or_warn(text + 1) || !save_name_or_warn(text + 1))
            return false;
        save_game(text + 1);
        return true;
    default:
        return false;
    }
}

}  // namespace

void receive_packet(int32_t rid, const char *text)
{
    if (Debug)
        debug_printf("From %d: \"%s\"\n", rid, printable(text).c_str());
    if (downloading) {
        if (!am_master() && rid == master_rid)
            receive_download(text);
        return;
    }
    // A message between players is kept in printable characters from where
    // it enters, as names are, and whole: what this copy shows of it and,
    // on the master, what every other copy is relayed.
    std::string message;
    if (text[0] == 'M') {
        message = printable_text(text, strlen(text));
        text = message.c_str();
    }
    const a_kinddefn *kind = kind_row(text[0]);
    if (kind == nullptr) {
        run_warning("Packet not recognized: \"%s\"", printable(text).c_str());
        return;
    }
    bool allowed = true;
    const bool from_other = rid != my_rid;
    if (from_other && am_master()) {
        const verdict said = valid_remote_id(rid) && (text[0] == 'j' || online[rid])
                                 ? client_may_send(rid, text)
                                 : verdict::refuse;
        if (said == verdict::drop) {
            // Nothing to apply, and nothing forged to warn of: the copy
            // hears of the unit's end as every copy does.
            debug_printf("Dropped \"%s\" from #%d: its unit has left that copy's side\n",
                         printable(text).c_str(), rid);
            return;
        }
        allowed = said == verdict::take;
        if (allowed && play_ended && text[0] != 'Q') {
            // The game here is over and saved as it stands; a command
            // taken now would reach the clients after the game they save.
            debug_printf("Play has ended, dropped \"%s\" from #%d\n", printable(text).c_str(), rid);
            return;
        }
    } else if (from_other) {
        allowed = rid == master_rid && client_takes(text);
    }
    if (!allowed || !apply_packet(rid, text)) {
        const std::string shown = printable(text);
        run_warning("Refused packet from #%d (%c): \"%s\"", rid, shown[0], shown.c_str());
        if (from_other && !am_master() && rid == master_rid)
            end_without_setup_packet(text, shown);
        return;
    }
    // The stage forms of "v" and "a" are not relayed; the other forms are.
    const bool stage_form = (text[0] == 'v' || text[0] == 'a')
                            && ((text[1] == 'S' && text[2] == 'T') || (text[1] == 'O' && text[2] == 'K'));
    if (!am_master())
        note_packet_applied(text);
    else if (my_rid != 0 && kind->relayed && !stage_form && text[0] != 'B')
        broadcast_packet(text);
    // A copy that left designs no more: once its quit has gone out, the
    // master takes its sides out of design mode, unless its own play has
    // ended, after which nothing more changes the game.
    if (text[0] == 'Q' && am_master() && my_rid != 0 && !play_ended)
        end_design_of(quitter);
}

void reset_dispatch()
{
    downloading = 0;
    downloadbuf.clear();
    downloadbuf.shrink_to_fit();
    quitter = 0;
    bounced = 0;
    new_randstate = 0;
    std::fill(std::begin(has_left), std::end(has_left), false);
    for (char *&spec : remote_player_specs) {
        free(spec);
        spec = nullptr;
    }
}
