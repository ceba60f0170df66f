// The smaller records that hang off a side: players, doctrines and standing
// orders, with the designations of sides and players, the word splitter of
// the typed commands and the standing-order command.  Kept apart from
// world/side.cc because it is mostly text handling.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/keyindex.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"

// Keeps the game's players and doctrines and the standing orders of each side. A player or
// doctrine is appended to a linked list through its tail pointer and also entered in an index,
// under a place number that grows with the list, so lookups agree with list order. Ids and
// doctrine names are therefore changed through their setters, which update the index too. A typed
// order passes through get_next_arg, parse_unit_types, parse_order_cond and parse_task, each
// handing on the rest of the text. add_standing_order then links the finished order into the side
// or, when it has no task, uses it to cancel an existing one.
a_player *playerlist = nullptr;
a_player *last_player = nullptr;
int numplayers = 0;
int nextplayerid = 0;

a_doctrine *doctrine_list = nullptr;
a_doctrine *last_doctrine = nullptr;
int next_doctrine_id = 1;

namespace {

// Indexes of the player and doctrine lists, each record at its place in
// its list; the first record of a key in list order is the one a walk
// would find.
ordered_key_index<int, a_player> players_by_id;
// Grows with each player added and is not lowered by unlink_player, so a later player always sorts
// behind the earlier ones.
uint64_t next_player_place = 0;
ordered_key_index<int, a_doctrine> doctrines_by_id;
ordered_key_index<std::string, a_doctrine> doctrines_by_name;
uint64_t next_doctrine_place = 0;

// The designations' buffers, one each, overwritten by the next call.
char sidedesigbuf[BUFSIZE + 1];
char playerdesigbuf[BUFSIZE + 1];

// Passing null to a %s conversion is undefined, so optional strings go through here before they
// are formatted.
const char *or_empty(const char *text)
{
    return text != nullptr ? text : "";
}

// The terminating zero is not a blank, which is what stops the skipping loop in get_next_arg at
// the end of the text.
bool is_blank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// digits "," digits, the whole word.
bool read_xy(const std::string &word, int32_t *x, int32_t *y)
{
    size_t comma = word.find(',');
    // Both sides of the comma need at least one character: "12,7" passes, while ",7" and "12," are
    // refused.
    if (comma == std::string::npos || comma == 0 || comma + 1 >= word.size())
        return false;
    // A second comma or a minus sign is no digit, so "1,2,3" and "-3,4" fail too. The outputs are
    // written only after the whole word has passed.
    for (size_t i = 0; i < word.size(); ++i)
        if (i != comma && !isdigit(static_cast<unsigned char>(word[i])))
            return false;
    *x = parse_decimal(word.c_str());
    *y = parse_decimal(word.c_str() + comma + 1);
    return true;
}

}  // namespace

// ---- Designations ----

const char *side_desig(a_side *side)
{
    char *buf = sidedesigbuf;
    constexpr size_t size = BUFSIZE;
    // The pieces below are added one after another to the same buffer, so it has to start out
    // empty.
    buf[0] = '\0';
    if (side == nullptr) {
        tprintf(buf, size, "nullside");
        return buf;
    }
    tprintf(buf, size, "s%d %s", side->id, side_name(side));
    // The self unit is looked up again by its id and mentioned only while it is in play. Side 3
    // named Rome, in the game and with a capital, reads "s3 Rome (capital is ...)", ending in the
    // unit's handle.
    if (side->self_unit != nullptr) {
        a_unit *unit = find_unit_dead_or_alive(side->self_unit->id);
        if (unit != nullptr && in_play(unit)) {
            tprintf(buf, size, self_unit_is_capital(unit->type) ? " (capital %s %s)" : " (leader %s %s)",
                    side->ingame ? "is" : "was", short_unit_handle(unit));
        }
    }
    return buf;
}

// Builds name,ai/config@display+advantage with absent parts left empty: name "p1", AI type
// "mplayer" and advantage 2 give "p1,mplayer/@+2".
const char *player_desig(a_player *player)
{
    char *buf = playerdesigbuf;
    buf[0] = '\0';
    if (player == nullptr)
        tprintf(buf, BUFSIZE, "nullplayer");
    else
        tprintf(buf, BUFSIZE, "%s,%s/%s@%s+%d", or_empty(player->name),
                or_empty(player->ai_type_name), or_empty(player->config_name),
                or_empty(player->display_name), player->initial_advantage);
    return buf;
}

// ---- Players ----

a_player *add_player()
{
    // Only the id is set here. List walks stop at a null next, so this relies on xmalloc returning
    // cleared memory.
    a_player *player = static_cast<a_player *>(xmalloc(sizeof(a_player)));
    player->id = static_cast<int16_t>(nextplayerid++);
    if (last_player != nullptr) {
        last_player->next = player;
    } else {
        // A null tail means a new list is starting, so entries left over from an earlier list must
        // not be found any more.
        players_by_id.clear();
        playerlist = player;
    }
    last_player = player;
    players_by_id.put(player, player->id, next_player_place++);
    ++numplayers;
    if (Debug)
        debug_printf("Added player #%d\n", player->id);
    return player;
}

a_player *find_player(int id)
{
    return players_by_id.first(id, [id](const a_player *player) { return player->id == id; });
}

// Takes the player out of the list and the index but does not free it; the record is the caller's
// from then on. A player that is not in the list changes nothing, and nextplayerid stays as it is,
// so the id is not handed out again.
void unlink_player(a_player *player)
{
    a_player *prev = nullptr;
    for (a_player *p = playerlist; p != nullptr; prev = p, p = p->next) {
        if (p != player)
            continue;
        (prev != nullptr ? prev->next : playerlist) = p->next;
        if (last_player == p)
            last_player = prev;
        p->next = nullptr;
        players_by_id.remove(p);
        --numplayers;
        return;
    }
}

// The field is 16 bits wide, so the id should be one that player_id_fits accepts.
void set_player_id(a_player *player, int id)
{
    player->id = static_cast<int16_t>(id);
    // A player added later must not take an id given here.
    if (id >= nextplayerid)
        nextplayerid = id + 1;
    // The player is indexed again at its old place, which keeps its rank among players of equal
    // id. One that is not in the index only has its field changed.
    uint64_t place = 0;
    if (players_by_id.place_of(player, &place))
        players_by_id.put(player, player->id, place);
}

// 32767 itself is refused because set_player_id moves nextplayerid to id + 1, and 32768 would no
// longer fit the field. The 64-bit parameter lets a value be tested before it is narrowed.
bool player_id_fits(int64_t id) { return id >= 0 && id < INT16_MAX; }

// Turns an empty display name or AI type into null, so that code testing for "none" needs to check
// for null alone.
void canonicalize_player(a_player *player)
{
    if (player == nullptr)
        return;
    if (player->display_name != nullptr && player->display_name[0] == '\0')
        player->display_name = nullptr;
    if (player->ai_type_name != nullptr && player->ai_type_name[0] == '\0')
        player->ai_type_name = nullptr;
}

// A side with a player takes the player's initial advantage unchanged. The floor of 1 applies only
// to a side without one, so a side advantage of 0 counts as 1.
int actual_advantage(a_side *side)
{
    if (side == nullptr)
        return 1;
    if (side->player != nullptr)
        return side->player->initial_advantage;
    return side->advantage < 1 ? 1 : side->advantage;
}

// ---- Doctrines ----

namespace {

// Where the search for a free number goes on: numbers are never given
// back while the doctrine list lasts, so no number below it is free.
int free_doctrine_search = 1;

// The next number for a doctrine made without one.  Past the widest
// number, the lowest one not taken serves (0 once all are).
int next_free_doctrine_id()
{
    // With no doctrine left every number is free again, so the search restarts from the bottom.
    if (doctrine_list == nullptr)
        free_doctrine_search = 1;
    // Number 32767 is still given out here and leaves the counter at 32768, after which each call
    // falls through to the search.
    if (next_doctrine_id <= INT16_MAX)
        return next_doctrine_id++;
    for (; free_doctrine_search <= INT16_MAX; ++free_doctrine_search)
        if (find_doctrine(free_doctrine_search) == nullptr)
            return free_doctrine_search++;
    return 0;
}

}  // namespace

// A positive id is taken as it stands, even if another doctrine has it; zero or less asks for a
// number to be chosen.
a_doctrine *new_doctrine(int id)
{
    a_doctrine *doctrine = static_cast<a_doctrine *>(xmalloc(sizeof(a_doctrine)));
    // A doctrine read with its own number never lowers the next number,
    // else a later doctrine would take the number of one read before it.
    if (id > 0) {
        doctrine->id = static_cast<int16_t>(id);
        // With the next number at 5, reading id 9 raises it to 10, and reading id 3 afterwards
        // leaves it at 10.
        next_doctrine_id = std::max(next_doctrine_id, id + 1);
    } else {
        // Must run before the doctrine is linked in, since an empty list is what restarts the
        // search for free numbers.
        doctrine->id = static_cast<int16_t>(next_free_doctrine_id());
    }
    doctrine->resupply_percent = 50;
    doctrine->rearm_percent = 20;
    doctrine->repair_percent = 35;
    doctrine->repair_complete_percent = 100;
    // One entry per unit type known now, and at least one so that the request is never for zero
    // bytes.
    doctrine->construction_run = static_cast<int16_t *>(
        xmalloc(sizeof(int16_t) * static_cast<size_t>(numutypes > 0 ? numutypes : 1)));
    if (last_doctrine != nullptr) {
        last_doctrine->next = doctrine;
    } else {
        doctrines_by_id.clear();
        doctrines_by_name.clear();
        doctrine_list = doctrine;
    }
    last_doctrine = doctrine;
    // Only the id index is filled here; a doctrine becomes findable by name through
    // set_doctrine_name.
    doctrines_by_id.put(doctrine, doctrine->id, next_doctrine_place++);
    // The construction runs are sized by the unit types from here on.
    disallow_more_unit_types();
    return doctrine;
}

a_doctrine *find_doctrine_by_name(const char *name)
{
    // Nameless doctrines are not findable by passing null.
    if (name == nullptr)
        return nullptr;
    return doctrines_by_name.first(name, [name](const a_doctrine *doctrine) {
        return doctrine->name != nullptr && strcmp(doctrine->name, name) == 0;
    });
}

a_doctrine *find_doctrine(int id)
{
    return doctrines_by_id.first(id, [id](const a_doctrine *doctrine) { return doctrine->id == id; });
}

// Keeps the pointer without copying the text, so the string must live as long as the doctrine uses
// it.
void set_doctrine_name(a_doctrine *doctrine, const char *name)
{
    doctrine->name = name;
    // The place comes from the id index, so both indexes rank doctrines in the same list order. A
    // doctrine missing there gets the name but no index entry.
    uint64_t place = 0;
    if (!doctrines_by_id.place_of(doctrine, &place))
        return;
    if (name != nullptr)
        doctrines_by_name.put(doctrine, name, place);
    else
        doctrines_by_name.remove(doctrine);
}

// Empties the indexes and place counters only, leaving lists and records alone. The entries point
// at the records, so it must follow whenever those are freed.
void forget_players_and_doctrines()
{
    players_by_id.clear();
    doctrines_by_id.clear();
    doctrines_by_name.clear();
    next_player_place = next_doctrine_place = 0;
}

// ---- Words of typed commands ----

const char *get_next_arg(const char *text, std::string &word)
{
    // Cleared first, so a null or used-up text yields an empty word.
    word.clear();
    if (text == nullptr)
        return text;
    const char *p = text;
    while (is_blank(*p))
        ++p;
    // Quotes let a word hold blanks: from "heavy tank" at 3,4 the word is heavy tank, and the
    // result points just behind the closing quote. There is no escape for a quote inside, and an
    // unclosed one runs to the end of the text.
    if (*p == '"') {
        const char *start = ++p;
        while (*p != '\0' && *p != '"')
            ++p;
        word.assign(start, static_cast<size_t>(p - start));
        if (*p == '"')
            ++p;
        return p;
    }
    const char *start = p;
    // A quote in the middle of a word is an ordinary character here. At the end of the text the
    // result points at the terminating zero, so further calls keep giving empty words.
    while (*p != '\0' && !is_blank(*p))
        ++p;
    word.assign(start, static_cast<size_t>(p - start));
    return p;
}

// ---- Standing orders ----

a_standing_order *new_standing_order()
{
    a_standing_order *order = static_cast<a_standing_order *>(xmalloc(sizeof(a_standing_order)));
    // One flag per unit type. parse_unit_types only ever sets flags to 1, so they have to start at
    // zero.
    order->types = static_cast<char *>(xmalloc(static_cast<size_t>(numutypes > 0 ? numutypes : 1)));
    return order;
}

// The order must already be off its side's list, because nothing is unlinked here.
void free_standing_order(a_standing_order *order)
{
    if (order == nullptr)
        return;
    free(order->types);
    free(order);
}

void free_standing_orders(a_side *side)
{
    for (a_standing_order *order = side->orders; order != nullptr;) {
        a_standing_order *next = order->next;
        free_standing_order(order);
        order = next;
    }
    // Head and tail are cleared together; a stale tail would make the next order added at the end
    // write to freed memory.
    side->orders = side->last_order = nullptr;
}

// Unit types and task take no part in the comparison, so a request to cancel matches on its
// condition alone.
bool order_conds_match(const a_standing_order *a, const a_standing_order *b)
{
    return a->condtype == b->condtype && a->a1 == b->a1 && a->a2 == b->a2 && a->a3 == b->a3;
}

// Takes over the order. One with a task belongs to the side's list afterwards; one without a task
// is a request to cancel and is freed before the return, so the caller must not touch it again.
void add_standing_order(a_side *side, a_standing_order *order, int at_end)
{
    if (side == nullptr || order == nullptr)
        return;
    if (order->task != nullptr) {
        if (at_end) {
            order->next = nullptr;
            if (side->last_order != nullptr)
                side->last_order->next = order;
            else
                side->orders = order;
            side->last_order = order;
        } else {
            order->next = side->orders;
            side->orders = order;
            // An order put in front becomes the tail only when the list was empty.
            if (side->last_order == nullptr)
                side->last_order = order;
        }
        return;
    }
    if (side->orders == nullptr) {
        notify(side, "No orders to cancel");
        free_standing_order(order);
        return;
    }
    // Only the first match from the front is cancelled, and finding no match passes without a
    // message.
    a_standing_order *prev = nullptr;
    for (a_standing_order *old = side->orders; old != nullptr; prev = old, old = old->next) {
        if (!order_conds_match(old, order))
            continue;
        if (prev != nullptr)
            prev->next = old->next;
        else
            side->orders = old->next;
        // Removing the tail moves it back one order, or to null when the list is now empty.
        if (side->last_order == old)
            side->last_order = prev;
        char buf[BUFSIZE + 1];
        // The description reads the order, so it has to come before the freeing.
        notify(side, "Cancelled order `%s'", standing_order_desc(old, buf, BUFSIZE));
        free_standing_order(old);
        break;
    }
    free_standing_order(order);
}

// Marks either every type or the single one named, and returns the text behind the word. Null
// means the word was not recognized and the side has been told.
const char *parse_unit_types(a_side *side, const char *text, char *types)
{
    std::string word;
    const char *rest = get_next_arg(text, word);
    if (word == "all") {
        for (int u = 0; u < numutypes; ++u)
            types[u] = 1;
        return rest;
    }
    int u = utype_from_name(word.c_str());
    if (u >= 0 && u < numutypes) {
        types[u] = 1;
        return rest;
    }
    notify(side, "Unit type \"%s\" not recognized", word.c_str());
    return nullptr;
}

const char *parse_order_cond(a_side *side, const char *text, a_standing_order *order)
{
    std::string word;
    const char *rest = get_next_arg(text, word);
    if (word == "at" || word == "@") {
        order->condtype = ORDER_COND_AT;
    } else if (word == "in") {
        order->condtype = ORDER_COND_IN;
    } else if (word == "within" || word == "near") {
        // The distance comes before the place: "within 3 10,12" stores 3 in a3, 10 in a1 and 12 in
        // a2.
        order->condtype = ORDER_COND_WITHIN;
        rest = get_next_arg(rest, word);
        order->a3 = parse_decimal(word.c_str());
    } else {
        notify(side, "Condition type \"%s\" not recognized", word.c_str());
        return nullptr;
    }
    rest = get_next_arg(rest, word);
    int32_t x, y;
    // Coordinates are tried first; any other word is looked up as a unit's name.
    if (read_xy(word, &x, &y)) {
        order->a1 = x;
        order->a2 = y;
        return rest;
    }
    a_unit *unit = find_unit_by_name(word.c_str());
    if (unit != nullptr) {
        if (order->condtype == ORDER_COND_IN) {
            // The unit is held by id rather than by pointer, and standing_order_desc looks it up
            // again when needed.
            order->a1 = unit->id;
        } else {
            // A place given by a unit's name holds the word's number.
            order->a1 = parse_decimal(word.c_str());
            order->a2 = 0;
        }
        return rest;
    }
    notify(side, "Condition argument \"%s\" not recognized", word.c_str());
    return nullptr;
}

// Returns 0 when the text was carried out, including a listing or a cancellation. A missing side
// or text and an unknown unit type give -1, a bad condition -2 and a bad task -3.
int parse_standing_order(a_side *side, const char *text)
{
    if (side == nullptr || text == nullptr)
        return -1;
    char buf[BUFSIZE + 1];
    if (text[0] == '?') {
        if (side->orders == nullptr) {
            notify(side, "No standing orders in effect.");
            return 0;
        }
        notify(side, "Current standing orders:");
        for (a_standing_order *order = side->orders; order != nullptr; order = order->next)
            notify(side, "  %s", standing_order_desc(order, buf, BUFSIZE));
        return 0;
    }
    a_standing_order *order = new_standing_order();
    const char *rest = parse_unit_types(side, text, order->types);
    int refused = 0;
    if (rest == nullptr)
        refused = -1;
    else if ((rest = parse_order_cond(side, rest, order)) == nullptr)
        refused = -2;
    else if ((rest = parse_task(side, rest, &order->task)) == nullptr)
        refused = -3;
    // The refused order was not linked to the side yet, so it is freed here.
    if (refused != 0) {
        free_standing_order(order);
        return refused;
    }
    // A request to cancel is given back by the call.
    bool adds = order->task != nullptr;
    // The zero puts the order at the front, so the newest is listed first. Whether it adds had to
    // be read beforehand, as the order may be freed in this call.
    add_standing_order(side, order, 0);
    if (adds)
        notify(side, "New standing order: %s", standing_order_desc(order, buf, BUFSIZE));
    return 0;
}

// Writes into the caller's buffer and returns it; an order without a unit type or a task reads
// "invalid".
char *standing_order_desc(a_standing_order *order, char *buf, size_t size)
{
    if (size == 0)
        return buf;
    buf[0] = '\0';
    int first = -1;
    bool all = true;
    for (int u = 0; order != nullptr && u < numutypes; ++u) {
        if (order->types[u]) {
            if (first < 0)
                first = u;
        } else {
            all = false;
        }
    }
    if (order == nullptr || first < 0 || order->task == nullptr) {
        tprintf(buf, size, "invalid");
        return buf;
    }
    // When not all types are flagged only the first is named, which is enough for typed orders, as
    // they name one type or all. With a single unit type in the game it reads "all".
    tprintf(buf, size, "if %s ", all ? "all" : u_type_name(first));
    switch (order->condtype) {
    case ORDER_COND_AT:
        tprintf(buf, size, "at %d,%d ", order->a1, order->a2);
        break;
    case ORDER_COND_IN:
        tprintf(buf, size, "in %s ", short_unit_handle(find_unit(order->a1)));
        break;
    case ORDER_COND_WITHIN:
        tprintf(buf, size, "within %d %d,%d ", order->a3, order->a1, order->a2);
        break;
    default:
        tprintf(buf, size, "unknown");
        return buf;
    }
    a_task *task = order->task;
    if (task->type == TASK_MOVE_TO) {
        tprintf(buf, size, "%s %d,%d", taskdefns[TASK_MOVE_TO].display_name, task->args[0],
                task->args[1]);
    } else if (task->type == TASK_SENTRY) {
        tprintf(buf, size, "%s %d", taskdefns[TASK_SENTRY].display_name, task->args[0]);
    } else {
        // task_desc writes from the pointer it is given, so it gets the end of the text so far and
        // the room that is left.
        size_t len = strlen(buf);
        task_desc(buf + len, size - len, nullptr, nullptr, task);
    }
    return buf;
}

// Each next pointer is read before its record is freed. The indexes still hold the old pointers
// afterwards, until forget_players_and_doctrines clears them.
void free_players_and_doctrines()
{
    for (a_player *player = playerlist; player != nullptr;) {
        a_player *next = player->next;
        free(player);
        player = next;
    }
    for (a_doctrine *doctrine = doctrine_list; doctrine != nullptr;) {
        a_doctrine *next = doctrine->next;
        free(doctrine->construction_run);
        free(doctrine);
        doctrine = next;
    }
    playerlist = last_player = nullptr;
    doctrine_list = last_doctrine = nullptr;
}

void reset_players()
{
    free_players_and_doctrines();
    numplayers = 0;
    nextplayerid = 0;
    doctrine_list = last_doctrine = nullptr;
    // Doctrine numbers start at 1, unlike player ids, because new_doctrine reads 0 as a request to
    // choose one.
    next_doctrine_id = 1;
    free_doctrine_search = 1;
    // Comes after the freeing with no lookup in between, since until here the indexes point at
    // freed records.
    forget_players_and_doctrines();
    sidedesigbuf[0] = '\0';
    playerdesigbuf[0] = '\0';
}
