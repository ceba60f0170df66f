// Copies that leave a networked game, as the players are told of them.
#include "net/departures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/net.h"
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

// The longest player name and refusal reason shown.
constexpr size_t NAME_SHOWN = 40;
constexpr size_t REASON_SHOWN = 200;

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
// waits for another in its place; later the game starts without it, and
// the sides no copy takes are played as they are in a game of one copy.
std::string before_the_start(int32_t rid)
{
    std::string text = " before the game started; ";
    if (current_stage == STAGE_NOT_STARTED)
        return text + "the host waits for another copy to join in its place";
    text += "the game starts without it";
    if (!sides_keep_their_players())
        return text + ", and a side that no copy plays goes to a machine player";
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

void host_departed()
{
    host_left = 1;
    // Before the game is under way the start-up says what went wrong.
    if (current_stage != STAGE_GAME_READY)
        return;
    // After the game's end the host only leaves a game that is over.
    if (endofgame) {
        printf("The game is over, and the game host has left.\n");
        fflush(stdout);
        return;
    }
    // A host that was lost, or that dropped this copy, may well play on.
    if (host_quit)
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
    const bool host = !am_master() && rid == master_rid;
    const std::string who = copy_desig(rid);
    // After the game's end no side stays in it.
    const copy_sides sides = host || endofgame ? copy_sides() : sides_of(rid);
    std::string text;
    // A host that leaves a game that is over has left it, whether it said
    // so or its connection ended.
    if (host && endofgame)
        text = "The game host " + who + " has left the game";
    else if (host)
        text = how == departure::quit ? "The game host " + who + " has quit the game"
                                      : "Lost connection to the game host " + who;
    else if (how == departure::lost)
        text = "Lost connection to " + who;
    else
        text = who + (how == departure::quit ? " has quit the game" : " has left the game");
    if (reason != nullptr && reason[0] != '\0')
        text += " (" + printable_text(reason, REASON_SHOWN) + ")";
    if (sides.given.count > 0)
        text += (how == departure::lost ? ", which had given up " : " after giving up ") + sides.given.text;
    if (host && !endofgame)
        text += ": the game cannot go on without it";
    if (sides.playing.count > 0)
        text += "; " + sides.playing.text
                + (sides.playing.count == 1 ? " stays in the game with nobody to play it, and its"
                                            : " stay in the game with nobody to play them, and their")
                + " turns end by themselves";
    if (sides.out.count > 0)
        text += "; " + sides.out.text + (sides.out.count == 1 ? " was" : " were")
                + " already out of the game";
    if (!host && sides.playing.count + sides.given.count + sides.out.count == 0
        && current_stage != STAGE_GAME_READY)
        text += before_the_start(rid);
    net_notice("%s", text.c_str());
    if (host) {
        host_quit = how == departure::quit;
        host_departed();
    }
}

void note_leaving() { leaving = 1; }

int host_has_left() { return host_left; }

int host_has_quit() { return host_quit; }

void note_refusal(const char *reason) { refused_because = printable_text(reason, REASON_SHOWN); }

const std::string &refusal_reason() { return refused_because; }

void reset_departures()
{
    refused_because.clear();
    std::fill(std::begin(told), std::end(told), 0);
    host_left = 0;
    host_quit = 0;
    leaving = 0;
}
