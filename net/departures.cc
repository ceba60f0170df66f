// Copies that leave a networked game, as the players are told of them.
#include "net/departures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/net.h"
#include "net/packets.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"

namespace {

// Per remote id: 1 once its departure was told here.
int told[MAXREMOTES];
int host_left = 0;
// Set when the host that left had said that it quit.
int host_quit = 0;
// Set once this copy quit.
int leaving = 0;
std::string refused_because;
// Set when the host's "B" came once the game was under way: it dropped
// this copy.
int dropped = 0;
// The error the host ended with, as it said.
std::string host_failure;
// Set while this copy, the host, tells the others of its error: an error
// met meanwhile ends the program without telling again.
bool telling = false;

// A copy that left while the game was set up, told of once the sides are
// made (or once it is clear that they never will be).
struct a_departure {
    int32_t rid;
    departure how;
    std::string reason;
};
std::vector<a_departure> awaiting_the_sides;
// Set once the trial assignments have made the sides, the number of
// sides they made fewer because copies had left, and whether the sides
// kept their players (those of a saved game) as the copies took them.
bool sides_made = false;
int sides_not_made = 0;
bool sides_kept_players = false;

// The longest player name and refusal reason shown.
constexpr size_t NAME_SHOWN = 40;
constexpr size_t REASON_SHOWN = 200;
// How long a host that ends with an error reads what the copies still
// send once it has told them, before it closes: as long as for a quit.
constexpr int ERROR_DRAIN_MS = 300;

// The player name of a copy's spec ("name,ai/config@display+advantage"):
// the text before the first of ",/@+" when the spec has a display part.
std::string spec_name(const char *spec)
{
    if (spec == nullptr || strchr(spec, '@') == nullptr)
        return "";
    return std::string(spec, strcspn(spec, ",/@+"));
}

// Whether the side is out of the game because its player gave it up: the
// last loss the history holds for it is a resignation.
bool given_up(a_side *side)
{
    if (side->ingame || side->status >= 0 || history == nullptr)
        return false;
    const int32_t number = side_number(side);
    for (const a_histevent *event = history->prev; event != history; event = event->prev)
        if (event->type == H_SIDE_LOST && event->data[0] == number)
            return event->data[1] == -1;
    return false;
}

// "the Blues (side 1) and the Greens (side 3)": sides joined by "and".
struct side_list {
    std::string text;
    int count = 0;

    void add(a_side *side)
    {
        char buf[BUFSIZE];
        if (count++ > 0)
            text += " and ";
        text += std::string("the ") + shortest_side_title(side, buf, sizeof buf) + " (side "
                + std::to_string(side_number(side)) + ")";
    }
};

// The sides the copy plays, by what became of them: still in the game,
// given up by its player, or out of the game otherwise.
struct copy_sides {
    side_list playing, given, out;
};

copy_sides sides_of(int32_t rid)
{
    copy_sides sides;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside || side->player == nullptr || side->player->rid != rid)
            continue;
        if (side->ingame)
            sides.playing.add(side);
        else if (given_up(side))
            sides.given.add(side);
        else
            sides.out.add(side);
    }
    return sides;
}

// What becomes of the side a copy was to play when it leaves before the
// game starts, and so before it has one: while copies join, the host
// waits for another in its place; once the sides are made, the game has
// none for it, or the side it would have played goes to a machine player
// (or to nobody, in a game without them), as in a game of the copies
// left; and in a game whose sides keep their players, the sides played
// from a window go to the copies left, in order.  Where the sides are
// never made, only that it left before the start.  without_a_side says
// that the game was made with a side fewer for it.
std::string before_the_start(int32_t rid, bool without_a_side)
{
    std::string text = " before the game started";
    if (current_stage == STAGE_NOT_STARTED)
        return text + "; the host waits for another copy to join in its place";
    if (!sides_made)
        return text;
    text += "; the game starts without it";
    if (!sides_kept_players) {
        if (without_a_side)
            return text + ", and is made without the side it would have played";
        // The sides no copy plays, as the trial assignments gave them
        // their players.
        bool machine = false;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side != indepside && side->ingame && side->player != nullptr && side->player->rid == 0
                && side->player->ai_type_name != nullptr && side->player->ai_type_name[0] != '\0')
                machine = true;
        if (machine)
            return text + ", and a side that no copy plays goes to a machine player";
        return text + ", and a side that no copy plays stays in the game with nobody to play it, and "
                      "its turns end by themselves";
    }
    // The sides played from a window go to the copies left, in order.
    int left = 0;
    for (int32_t other = 1; other <= numremotes && other < MAXREMOTES; ++other)
        left += other != rid && online[other] != 0;
    if (left < static_cast<int>(sides_played_from_a_window().size()))
        text += ", and a side played from a window that no copy takes stays in the game with "
                "nobody to play it, and its turns end by themselves";
    return text;
}

// Saves the game as a checkpoint of this turn would be saved, in the
// game's home: the name, or empty when it could not be saved.
std::string save_as_checkpoint()
{
    char *owned = checkpoint_filename(g_turn());
    std::string path = owned != nullptr ? owned : "";
    free(owned);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || !save_game(name.c_str()))
        return "";
    return path;
}

void tell_untold_departures();

void host_departed()
{
    host_left = 1;
    // Before the game is under way the start-up says what went wrong; the
    // copies that left before have no sides to be told of.
    if (current_stage != STAGE_GAME_READY) {
        tell_untold_departures();
        return;
    }
    // After the game's end the host only leaves a game that is over.
    if (endofgame) {
        printf("The game is over, and the game host has left.\n");
        fflush(stdout);
        return;
    }
    // A host that dropped this copy plays on without it.
    if (dropped)
        printf("The game host dropped this copy (%s), and the game goes on without it.\n",
               refused_because.c_str());
    else if (!host_failure.empty())
        printf("The game host has ended with an error, and the game cannot go on without it.\n");
    else if (host_quit)
        printf("The game host has left, and the game cannot go on without it.\n");
    else
        printf("Lost connection to the game host, and the game cannot go on without it.\n");
    const std::string saved = save_as_checkpoint();
    if (saved.empty())
        printf("The game could not be saved.\n");
    else
        printf("The game is saved as \"%s\": to resume it, every copy needs it in its game home.\n",
               saved.c_str());
    fflush(stdout);
}

}  // namespace

std::string printable_text(const char *text, size_t limit)
{
    std::string shown;
    for (const char *p = text; p != nullptr && *p != '\0' && shown.size() < limit; ++p)
        shown += *p >= ' ' && *p <= '~' ? *p : '?';
    return shown;
}

std::string spec_player_name(const char *spec) { return printable_text(spec_name(spec).c_str(), NAME_SHOWN); }

std::string copy_desig(int32_t rid)
{
    std::string text = "#" + std::to_string(rid);
    std::string name;
    for (a_player *player = playerlist; player != nullptr && name.empty(); player = player->next)
        if (player->rid == rid && player->name != nullptr && strcmp(player->name, "?") != 0)
            name = player->name;
    if (name.empty() && rid >= 0 && rid < MAXREMOTES)
        name = spec_name(remote_player_specs[rid]);
    if (!name.empty())
        text += " (" + printable_text(name.c_str(), NAME_SHOWN) + ")";
    return text;
}

namespace {

// The line that tells of the departure, and on a client whose host left,
// the end of the game here.
void say_departure(int32_t rid, departure how, const char *reason, bool without_a_side = false)
{
    const bool host = !am_master() && rid == master_rid;
    const std::string who = copy_desig(rid);
    // After the game's end no side stays in it.
    const copy_sides sides = host || endofgame ? copy_sides() : sides_of(rid);
    // A host that dropped this copy says why itself.
    const bool dropped_here = host && dropped && how == departure::lost;
    if (dropped_here)
        reason = refused_because.c_str();
    std::string text;
    // A host that leaves a game that is over has left it, whether it said
    // so or its connection ended.
    if (host && endofgame)
        text = "The game host " + who + " has left the game";
    else if (host && how == departure::failed)
        text = "The game host " + who + " has ended with an error";
    else if (dropped_here)
        text = "Lost connection to the game host " + who + ": it dropped this copy";
    else if (host)
        text = how == departure::quit ? "The game host " + who + " has quit the game"
                                      : "Lost connection to the game host " + who;
    else if (how == departure::refused)
        text = "The game host refused " + who;
    else if (how == departure::lost)
        text = "Lost connection to " + who;
    else
        text = who + (how == departure::quit ? " has quit the game" : " has left the game");
    if (reason != nullptr && reason[0] != '\0')
        text += how == departure::refused ? ": " + printable_text(reason, REASON_SHOWN)
                                          : " (" + printable_text(reason, REASON_SHOWN) + ")";
    if (dropped_here)
        text += ", and the game goes on without this copy";
    if (sides.given.count > 0)
        text += (how == departure::lost ? ", which had given up " : " after giving up ") + sides.given.text;
    if (host && !endofgame && !dropped_here)
        text += ": the game cannot go on without it";
    if (sides.playing.count > 0)
        text += "; " + sides.playing.text
                + (sides.playing.count == 1 ? " stays in the game with nobody to play it, and its"
                                            : " stay in the game with nobody to play them, and their")
                + " turns end by themselves";
    if (sides.out.count > 0)
        text += "; " + sides.out.text + (sides.out.count == 1 ? " was" : " were")
                + " already out of the game";
    // A copy refused before the start never had a side: the game is made
    // without one for it.
    if (how == departure::refused)
        text += "; the game starts without it";
    else if (!host && sides.playing.count + sides.given.count + sides.out.count == 0
             && current_stage != STAGE_GAME_READY)
        text += before_the_start(rid, without_a_side);
    net_notice("%s", text.c_str());
    if (host) {
        host_quit = how == departure::quit;
        host_departed();
    }
}

// Whether the departure waits until the sides are made: that of a copy
// that leaves once the game is being set up, before the sides are made,
// whose line says what became of the side it would have played.
bool waits_for_the_sides(int32_t rid, departure how)
{
    const bool host = !am_master() && rid == master_rid;
    return !host && how != departure::refused && !sides_made && current_stage != STAGE_NOT_STARTED
           && current_stage != STAGE_GAME_READY;
}

// The departures that waited for sides never made are told as they stand.
void tell_untold_departures()
{
    std::vector<a_departure> untold;
    untold.swap(awaiting_the_sides);
    for (const a_departure &d : untold)
        say_departure(d.rid, d.how, d.reason.empty() ? nullptr : d.reason.c_str());
}

}  // namespace

void announce_departure(int32_t rid, departure how, const char *reason)
{
    if (rid < 1 || rid >= MAXREMOTES || told[rid])
        return;
    told[rid] = 1;
    // The others leave because this copy did: it plays no more with them.
    if (leaving) {
        debug_printf("#%d left after this copy\n", rid);
        return;
    }
    // A copy the host refused before the start ends as its start-up says;
    // the connection to its host ends with the refusal.
    if (!am_master() && bounced && master_rid == 0) {
        debug_printf("#%d left after refusing this copy\n", rid);
        return;
    }
    if (how == departure::failed && !am_master() && rid == master_rid)
        host_failure = printable_text(reason, REASON_SHOWN);
    if (waits_for_the_sides(rid, how)) {
        awaiting_the_sides.push_back({rid, how, reason != nullptr ? reason : ""});
        return;
    }
    say_departure(rid, how, reason);
}

int copies_gone_before_their_sides()
{
    int gone = 0;
    for (const a_departure &d : awaiting_the_sides)
        gone += online[d.rid] == 0;
    return gone;
}

void note_sides_not_made(int count)
{
    sides_not_made = std::max(count, 0);
    sides_kept_players = sides_keep_their_players();
}

void tell_departures_before_the_sides()
{
    sides_made = true;
    std::vector<a_departure> waiting;
    waiting.swap(awaiting_the_sides);
    // The sides the game was made without are those of the copies that
    // would have joined last: the sides are made for the copies in the
    // order they joined.
    std::vector<int32_t> sideless;
    for (const a_departure &d : waiting) {
        const copy_sides sides = sides_of(d.rid);
        if (sides.playing.count + sides.given.count + sides.out.count == 0)
            sideless.push_back(d.rid);
    }
    std::sort(sideless.begin(), sideless.end());
    const size_t without = std::min(sideless.size(), static_cast<size_t>(sides_not_made));
    for (const a_departure &d : waiting) {
        const bool without_a_side =
            std::find(sideless.end() - static_cast<std::ptrdiff_t>(without), sideless.end(), d.rid) != sideless.end();
        say_departure(d.rid, d.how, d.reason.empty() ? nullptr : d.reason.c_str(), without_a_side);
    }
}

void note_leaving() { leaving = 1; }

int host_has_left() { return host_left; }

int host_has_quit() { return host_quit; }

const std::string &host_error() { return host_failure; }

int dropped_by_host() { return dropped; }

void note_refusal(const char *reason)
{
    refused_because = printable_text(reason, REASON_SHOWN);
    dropped = current_stage == STAGE_GAME_READY;
}

const std::string &refusal_reason() { return refused_because; }

void tell_copies_of_error(const char *text)
{
    if (telling || !networked_game() || my_rid == 0 || !am_master())
        return;
    telling = true;
    tell_untold_departures();
    note_leaving();
    // The host's quit, with the error: its frame goes to every copy online
    // at once, without a wait for the acknowledgement of each, and then
    // the connections are closed as for a quit, each frame acknowledged or
    // given up on, so that nothing sent is lost at the close.  Nothing the
    // copies send meanwhile is applied.
    std::string packet = "Q" + std::to_string(my_rid) + " " + (text != nullptr ? text : "");
    packet = printable_text(packet.c_str(), static_cast<size_t>(MAXPACKETTEXT));
    const int processing = process_packets;
    process_packets = 0;
    for (int32_t rid = 1; rid <= numremotes && rid < MAXREMOTES; ++rid)
        if (rid != my_rid && online[rid])
            write_frame(rid, packet.c_str());
    finish_connections(ERROR_DRAIN_MS);
    process_packets = processing;
    telling = false;
}

void reset_departures()
{
    refused_because.clear();
    dropped = 0;
    host_failure.clear();
    telling = false;
    awaiting_the_sides.clear();
    sides_made = false;
    sides_not_made = 0;
    sides_kept_players = false;
    std::fill(std::begin(told), std::end(told), 0);
    host_left = 0;
    host_quit = 0;
    leaving = 0;
}
