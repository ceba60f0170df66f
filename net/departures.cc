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
#include "world/side.h"

namespace {

// Per remote id: 1 once its departure was told here.
int told[MAXREMOTES];
int host_left = 0;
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

// "the Blues (side 1)" for each side the copy plays, joined by "and".
std::string sides_of(int32_t rid, int &count)
{
    std::string text;
    count = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside || side->player == nullptr || side->player->rid != rid)
            continue;
        char buf[BUFSIZE];
        if (count++ > 0)
            text += " and ";
        text += std::string("the ") + shortest_side_title(side, buf, sizeof buf) + " (side "
                + std::to_string(side_number(side)) + ")";
    }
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
    printf("The game host has left, and the game cannot go on without it.\n");
    // After its end there is nothing to resume.
    if (!endofgame) {
        const std::string saved = save_as_checkpoint();
        if (saved.empty())
            printf("The game could not be saved.\n");
        else
            printf("The game is saved as \"%s\": to resume it, every copy needs it in its game home.\n",
                   saved.c_str());
    }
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
    const bool host = !am_master() && rid == master_rid;
    const std::string who = copy_desig(rid);
    std::string text;
    if (host)
        text = how == departure::quit ? "The game host " + who + " has quit the game"
                                      : "Lost connection to the game host " + who;
    else if (how == departure::lost)
        text = "Lost connection to " + who;
    else
        text = who + (how == departure::quit ? " has quit the game" : " has left the game");
    if (reason != nullptr && reason[0] != '\0')
        text += " (" + printable_text(reason, REASON_SHOWN) + ")";
    int count = 0;
    const std::string sides = sides_of(rid, count);
    if (host)
        text += ": the game cannot go on without it";
    else if (count > 0)
        text += "; " + sides + (count == 1 ? " stays in the game with nobody to play it, and its"
                                           : " stay in the game with nobody to play them, and their")
                + " turns end by themselves";
    net_notice("%s", text.c_str());
    if (host)
        host_departed();
}

int host_has_left() { return host_left; }

void note_refusal(const char *reason) { refused_because = printable_text(reason, REASON_SHOWN); }

const std::string &refusal_reason() { return refused_because; }

void reset_departures()
{
    refused_because.clear();
    std::fill(std::begin(told), std::end(told), 0);
    host_left = 0;
}
