// Sides, players and their assignment rows: the sides a game wants are made
// up and the players bound to them tentatively during set-up; the rows may
// be changed until the launch, which makes the binding final.
#include "setup/init.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "net/departures.h"
#include "net/net.h"
#include "setup/cmdline.h"
#include "setup/mknames.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

bool named(const char *text) { return text != nullptr && text[0] != '\0'; }

int16_t to_short(int value) { return saturated<int16_t>(value); }

// Countries that start with units give the sides room for advantages.
bool countries_start_with_units()
{
    bool countries = false;
    for (a_obj *rest = g_synth_methods(); consp(rest); rest = cdr(rest))
        if (symbolp(car(rest)) && keyword_code(c_string(car(rest))) == K_MAKE_COUNTRIES)
            countries = true;
    if (!countries)
        return false;
    for (int u = 0; u < numutypes; ++u)
        if (u_start_with(u) > 0)
            return true;
    return false;
}

void set_advantage_range(a_side *side)
{
    if (side->advantage == 0)
        side->advantage = to_short(g_advantage_default());
    if (side->advantage_min == 0)
        side->advantage_min = to_short(g_advantage_min());
    if (side->advantage_max == 0)
        side->advantage_max = to_short(g_advantage_max());
    if (side->advantage_max == 0 && countries_start_with_units())
        side->advantage_max = 10;
    if (side->advantage_min == 0)
        side->advantage_min = 1;
    if (side->advantage_max == 0)
        side->advantage_max = side->advantage_min;
}

// The row's player becomes the player, and the player and the side name
// each other.
void bind_row(int row, a_player *player)
{
    Assign &assign = assignments[row];
    assign.player = player;
    player->side = assign.side;
    assign.side->player = player;
    if (player->initial_advantage == 0)
        player->initial_advantage = assign.side->advantage;
    if (Debug) {
        std::string side = side_desig(assign.side);
        debug_printf("Tentatively assigned %s to %s%s\n", side.c_str(), player_desig(player),
                     assign.locked ? " (locked)" : "");
    }
}

// The independents show the pirate flag exactly when somebody plays them.
void follow_indep_emblem_rule()
{
    a_player *player = indepside != nullptr ? indepside->player : nullptr;
    if (player == nullptr)
        return;
    bool played = named(player->ai_type_name) || named(player->display_name);
    const char *emblem = indepside->emblem_name;
    if (!played && emblem != nullptr && strcmp(emblem, "flag-pirate") == 0)
        indepside->emblem_name = "none";
    else if (played && emblem != nullptr && strcmp(emblem, "none") == 0)
        indepside->emblem_name = "flag-pirate";
}

// The assignment rows of the sides made, never more than the rows there
// are.
int rows_in_use()
{
    return std::min(numtotsides, MAXSIDES + 1);
}

// Rows come from packets and the interface: a row outside those in use
// is reported and refused.
bool row_in_use(int row, const char *what)
{
    if (row >= 0 && row < rows_in_use() && assignments[row].side != nullptr)
        return true;
    run_warning("%s: no assignment row %d", what, row);
    return false;
}

void make_up_sides_while_below(int target)
{
    while (numsides < target)
        if (make_up_a_side() == nullptr)
            return;
}

// Drops side number n from an array indexed by side number, moving the
// higher numbers down one.
void drop_side_entry(int16_t *entries, int n)
{
    if (entries == nullptr)
        return;
    for (int i = n; i < MAXSIDES; ++i)
        entries[i] = entries[i + 1];
    entries[MAXSIDES] = 0;
}

void drop_side_in_layer(uint8_t *layer, int n)
{
    if (layer == nullptr)
        return;
    int64_t cells = int64_t{area.width} * area.height;
    for (int64_t i = 0; i < cells; ++i) {
        if (layer[i] == NOSIDE_CELL)
            continue;
        if (layer[i] == n)
            layer[i] = NOSIDE_CELL;
        else if (layer[i] > n)
            --layer[i];
    }
}

}  // namespace

int indepside_needed()
{
    if (g_no_indepside_ingame())
        return 0;
    // A unit that the launch removes (outside the area, never to appear)
    // gives the independents no part in the game.
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit) && indepside != nullptr && unit->side == indepside
            && unit_kept_at_launch(unit))
            return 1;
    for (int u = 0; u < numutypes; ++u) {
        if (u_indep_growth(u) > 0 || u_indep_near_start(u) > 0)
            return 1;
        for (int t = 0; t < numttypes; ++t)
            if (ut_indep_density(u, t) > 0 && ut_vanishes_on(u, t) != 1)
                return 1;
    }
    return 0;
}

a_side *make_up_a_side()
{
    a_side *side = numsides < side_limit() ? create_side() : nullptr;
    if (side == nullptr) {
        run_error("could not create a side");
        return nullptr;
    }
    if (side_defaults != nullptr && side_defaults != lispnil)
        fill_in_side(side, side_defaults, 0);
    make_up_side_name(side);
    set_advantage_range(side);
    if (Debug)
        debug_printf("Made up a side %s\n", side_desig(side));
    return side;
}

bool sides_keep_their_players()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side != indepside && side->player != nullptr)
            return true;
    return false;
}

std::vector<a_side *> sides_played_from_a_window(bool in_the_game)
{
    std::vector<a_side *> sides;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        a_player *player = side->player;
        if (side == indepside || (side->ingame != 0) != in_the_game || player == nullptr
            || !named(player->display_name))
            continue;
        if (std::none_of(sides.begin(), sides.end(),
                         [player](const a_side *taken) { return taken->player == player; }))
            sides.push_back(side);
    }
    return sides;
}

void make_trial_assignments()
{
    if (Debug)
        debug_printf("Making trial side/player assignments\n");
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        set_advantage_range(side);
    int needed = indepside_needed();
    // Every copy of a networked game plays a side of its own: the master
    // sends away the copies beyond the sides the game can have, or, where
    // the sides keep their players, beyond those played from a window,
    // before any copy makes its players.
    if (networked_game() && am_master()) {
        refuse_copies_beyond(side_limit());
        refuse_copies_beyond_windows();
    }
    make_up_sides_while_below(g_sides_min());
    make_up_sides_while_below(std::min(g_sides_wanted(), side_limit()));
    // The independents' player, when they have one or a saved game gave
    // them theirs, wants no side of its own; the copies that find no
    // player to take below each want one.
    int indep_player = needed || (indepside != nullptr && indepside->player != nullptr) ? 1 : 0;
    int remote_extra = networked_game() ? remote_players_to_add() : 0;
    const int for_players = std::min(numplayers + remote_extra - indep_player, side_limit());
    // The copies that left while the game was set up have no player here:
    // of the sides made for the players, the game lacks those they would
    // have had (none where it makes as many sides without them).
    if (networked_game()) {
        const int gone = copies_gone_before_their_sides();
        const int with_them = std::min(numplayers + remote_players_to_add(gone) - indep_player, side_limit());
        note_sides_not_made(with_them - std::max(numsides, for_players));
    }
    make_up_sides_while_below(for_players);
    // Independents that have played (in the game a save was made of) stay
    // in it even when nothing of theirs is left.
    if (!needed && indepside != nullptr && !indepside->everingame)
        indepside->ingame = 0;
    int row = 0;
    for (a_side *side = sidelist; side != nullptr && row <= MAXSIDES; side = side->next)
        assignments[row++].side = side;
    if (indepside != nullptr && indepside->ingame && playerlist == nullptr)
        add_player();
    if (networked_game())
        add_remote_players();
    if (indepside != nullptr && numplayers == indepside->ingame)
        add_default_player();
    if (numplayers > numtotsides)
        init_warning("too many players (%d) for %d sides, ignoring extra", numplayers,
                     numtotsides);
    // A player plays one side: a side that names a player an earlier row
    // has taken gives it up, and is bound below like a side that names none.
    for (int i = 0; i < rows_in_use(); ++i) {
        Assign &assign = assignments[i];
        if (assign.player != nullptr || assign.side->player == nullptr)
            continue;
        if (assign.side->player->side == nullptr)
            bind_row(i, assign.side->player);
        else
            assign.side->player = nullptr;
    }
    a_player *cursor = playerlist;
    for (int i = 0; i < rows_in_use(); ++i) {
        Assign &assign = assignments[i];
        if (!assign.side->ingame || assign.player != nullptr)
            continue;
        while (cursor != nullptr && cursor->side != nullptr)
            cursor = cursor->next;
        if (cursor == nullptr)
            break;
        bind_row(i, cursor);
        cursor = cursor->next;
    }
    for (int i = 0; i < rows_in_use(); ++i) {
        Assign &assign = assignments[i];
        if (!assign.side->ingame || assign.player != nullptr)
            continue;
        a_player *player = add_player();
        player->ai_type_name = initially_no_ai ? nullptr : copy_game_text("mplayer");
        bind_row(i, player);
    }
    if (indepside != nullptr && indepside->ingame && indepside->player != nullptr) {
        if (g_indepside_has_ai()) {
            indepside->player->ai_type_name = copy_game_text("iplayer");
            if (indepside->emblem_name != nullptr && strcmp(indepside->emblem_name, "none") == 0)
                indepside->emblem_name = "flag-pirate";
        } else {
            indepside->player->ai_type_name = nullptr;
        }
    }
    for (a_player *player = playerlist; player != nullptr; player = player->next)
        if (player->side == nullptr)
            init_warning("Player %s not given a side", player_desig(player));
}

int add_side_and_player()
{
    a_side *side = make_up_a_side();
    if (side == nullptr)
        return -1;
    int row = numtotsides - 1;
    assignments[row].side = side;
    a_player *player = add_player();
    player->ai_type_name = copy_game_text(next_ai_type_name(nullptr));
    bind_row(row, player);
    return row;
}

void rename_side_for_player(int row, int n)
{
    if (!row_in_use(row, "rename side"))
        return;
    a_obj *library = g_side_lib();
    if (n >= length(library)) {
        run_warning("rename side: no side library entry %d", n);
        return;
    }
    if (row == 0)
        return;
    a_side *side = assignments[row].side;
    side->name = side->noun = side->plural_noun = side->adjective = nullptr;
    if (n < 0) {
        make_up_side_name(side);
        return;
    }
    a_obj *entry = elt(library, n);
    if (consp(entry) && numberp(car(entry)))
        entry = cdr(entry);
    fill_in_side(side, entry, 0);
}

void set_ai_for_player(int row, const char *name)
{
    if (!row_in_use(row, "set machine player"))
        return;
    a_player *player = assignments[row].player;
    if (player == nullptr)
        return;
    if (named(name) && find_ai_type(name) < 1) {
        init_warning("\"%s\" is not a known AI type name", name);
        return;
    }
    player->ai_type_name = named(name) ? copy_game_text(name) : nullptr;
    if (row == 0)
        follow_indep_emblem_rule();
    set_side_ai(assignments[row].side, player->ai_type_name);
}

int exchange_players(int row1, int row2)
{
    row1 = std::max(row1, 0);
    if (!row_in_use(row1, "exchange players"))
        return -1;
    if (row2 >= 0 && !row_in_use(row2, "exchange players"))
        return -1;
    if (row2 < 0) {
        for (int step = 1; step <= rows_in_use(); ++step) {
            int row = (row1 + step) % rows_in_use();
            if (assignments[row].side->ingame) {
                row2 = row;
                break;
            }
        }
        if (row2 < 0 || row2 == row1)
            return -1;
    }
    std::swap(assignments[row1].player, assignments[row2].player);
    for (int row : {row1, row2}) {
        Assign &assign = assignments[row];
        if (assign.player != nullptr)
            assign.player->side = assign.side;
        assign.side->player = assign.player;
    }
    follow_indep_emblem_rule();
    return row2;
}

int remove_side_and_player(int number)
{
    if (!row_in_use(number, "remove side"))
        return 0;
    a_side *side = side_n(number);
    if (side == nullptr) {
        if (Debug)
            debug_printf("Trying to remove non-existing side %d.\n", number);
        return 0;
    }
    a_player *player = side->player;
    if (side == indepside || (player != nullptr && named(player->display_name))
        || numsides <= g_sides_min())
        return 0;
    return_default_colorname(side);
    std::vector<a_unit *> units;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit) && unit->side == side)
            units.push_back(unit);
    for (a_unit *unit : units) {
        if (!alive(unit) || unit->side != side)
            continue;
        if (indepside->ingame)
            change_unit_side(unit, indepside, H_SIDE_LOST, nullptr);
        // A unit the independents may not have goes with its side.
        if (alive(unit) && unit->side == side)
            kill_unit(unit, -1);
    }
    if (player != nullptr && player == playerlist && player->next == nullptr) {
        if (Debug)
            debug_printf("Trying to remove dside (interface bug).\n");
        return 0;
    }
    // Killed units stay listed until flushed; none may keep the side.
    flush_dead_units();
    a_side *prev = sidelist;
    while (prev->next != side)
        prev = prev->next;
    prev->next = side->next;
    if (lastside == side)
        lastside = prev;
    int removed = side->id;
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other->controlled_by == side) {
            other->controlled_by = nullptr;
            other->controlled_by_id = 0;
        } else if (other->controlled_by_id > removed) {
            --other->controlled_by_id;
        }
        drop_side_entry(other->trusts, removed);
        drop_side_entry(other->trades, removed);
        if (other->id > removed)
            --other->id;
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        drop_side_entry(unit->opinions, removed);
        if (unit->origside == side)
            unit->origside = unit->side;
    }
    // The units the independents took over were remembered as the side's.
    for (a_pastunit *past = past_unit_list; past != nullptr; past = past->next)
        if (past->side == side)
            past->side = indepside;
    drop_side_in_layer(area.people_sides, removed);
    drop_side_in_layer(area.control_sides, removed);
    for (int row = removed; row < numtotsides - 1; ++row)
        assignments[row] = assignments[row + 1];
    assignments[numtotsides - 1] = Assign{};
    if (player != nullptr) {
        unlink_player(player);
        for (a_player *p = playerlist; p != nullptr; p = p->next)
            if (p->id > player->id)
                set_player_id(p, p->id - 1);
        --nextplayerid;
        player->side = nullptr;
    }
    if (tmpside == side)
        tmpside = nullptr;
    --numsides;
    --numtotsides;
    --nextsideid;
    free_side_record(side);
    if (player != nullptr)
        free(player);
    return 1;
}

void assign_players_to_sides()
{
    announce_lengthy_process("Assigning players to sides");
    int requested = 0, opened = 0, machines = 0;
    for (int row = 0; row < rows_in_use(); ++row) {
        announce_progress(row * 100 / rows_in_use());
        a_side *side = assignments[row].side;
        a_player *player = assignments[row].player;
        if (side == nullptr || player == nullptr)
            continue;
        canonicalize_player(player);
        if (player->initial_advantage < side->advantage_min) {
            init_warning("Requested advantage of %d for %s is too low, will be set to %d",
                         player->initial_advantage, player_desig(player), side->advantage_min);
            player->initial_advantage = side->advantage_min;
        } else if (player->initial_advantage > side->advantage_max) {
            init_warning("Requested advantage of %d for %s is too high, will be set to %d",
                         player->initial_advantage, player_desig(player), side->advantage_max);
            player->initial_advantage = side->advantage_max;
        }
        // A side played from a window that no copy took has no display.
        if (side->player != nullptr && named(side->player->display_name)
            && side->player->rid != NO_COPY) {
            ++requested;
            if (side->player->rid == my_rid)
                init_ui(side);
            else
                init_remote_ui(side);
        }
        if (side_has_display(side))
            ++opened;
        if (named(player->ai_type_name))
            ++machines;
        if (Debug) {
            std::string desig = side_desig(side);
            debug_printf("Assigned %s to %s\n", desig.c_str(), player_desig(player));
        }
    }
    finish_lengthy_process();
    if (opened < requested) {
        if (opened == 0)
            init_warning("None of the %d requested displays opened", requested);
        else
            init_warning("Only %d of %d requested displays opened", opened, requested);
    } else if (requested == 0 && opened == 0) {
        init_warning("Need at least one local or remote display to run");
    }
    if (allbedesigners)
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side_has_display(side))
                become_designer(side);
    if (machines == 0)
        return;
    announce_lengthy_process("Setting up AIs");
    int started = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->player == nullptr || !named(side->player->ai_type_name))
            continue;
        if (machines > 1)
            announce_progress(started * 100 / machines);
        ++started;
        init_ai(side);
    }
    finish_lengthy_process();
}
