// The turn-start and turn-end drivers, the smaller per-turn processes that
// live with them, the player spec text, and the action points every unit
// receives at the start of a turn.
#include "turns/run2.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "rules/actions.h"
#include "rules/supply.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/research.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Moves the game from one turn to the next. A turn start raises the turn number, brings in queued
// sides, runs the world's processes in a fixed order, hands out action points and may write a
// checkpoint; a turn end settles consumption, side changes and scores and may end the game. Order
// matters, because action points depend on hit points, morale, light and temperature as they stand
// when compute_all_acp runs. Side requests wait in a queue between turns, and the attrition and
// leakage passes cache whether the unit tables use them at all. reset_run2 puts this state back to
// its starting values.
int curyearpart = -1;
char *curseasonname = nullptr;
char curdatestr[255] = "";
int lastsunx = -1, lastsuny = -1;
int area_lighting = -1;
// Released with free in reset_run2, so it must come from the malloc family; numkeypoints returns
// to 0 along with it.
a_key_point *key_points = nullptr;
int numkeypoints = 0;

// These three hold -1 until the first pass scans the unit tables, then 0 or 1. The answer is kept
// from then on, so a table changed later goes unnoticed until reset_run2 restores -1.
short any_tech_leakage = -1;
short any_tooling_attrition = -1;
short any_cp_attrition = -1;

// Both settings are needed: a checkpoint is written only when want_checkpoints is set and the
// interval is above 0.
int checkpoint_interval = 0;
int want_checkpoints = 0;

namespace {

// Player specs of the sides requested for the next turn start, in order.
std::vector<std::string> requested_sides;
// The path of the last checkpoint written.
std::string last_checkpoint;


bool present(const a_obj *list)
{
    // An empty list can be a null pointer or the lispnil object, and both count as absent.
    return list != nullptr && list != lispnil;
}

int16_t saturated_short(int64_t value)
{
    // Sums are formed in 64 bits and cut to the 16-bit field here, so 32767 + 1 stays 32767
    // instead of wrapping to a negative number.
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

template <typename Fn> void for_each_unit_of(a_side *side, Fn fn)
{
    // The units form a ring whose head, unithead, is not itself a unit, so the walk starts after
    // it and stops on reaching it again. The next link is read after fn returns, so fn must not
    // unlink or free the unit it is given.
    if (side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
         unit = unit->next)
        fn(unit);
}

// ---- Sides requested during play ----

void add_requested_sides()
{
    // Taken before the loop so that the shortfall can be reported at the end.
    int wanted = static_cast<int>(requested_sides.size());
    int added = 0;
    for (const std::string &spec : requested_sides) {
        // The limit was tested when the request was made, but numsides may have changed since, so
        // it is tested again for each side.
        if (numsides >= side_limit())
            break;
        // Opinion storage is widened for one more side before that side exists. Units that hold no
        // opinions are left without them.
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->opinions != nullptr)
                init_unit_opinions(unit, numsides + 1);
        a_side *side = make_up_a_side();
        if (side == nullptr)
            break;
        a_player *player = add_player();
        parse_player_spec(player, spec.c_str());
        player->side = side;
        side->player = player;
        side->player_id = player->id;
        // Zero means the spec gave no advantage: parse_player_spec turns a "+" part into at least
        // 1, so an explicit one is never mistaken for unset.
        if (player->initial_advantage == 0)
            player->initial_advantage = side->advantage;
        run_synth_methods();
        init_doctrine(side);
        init_self_unit(side);
        update_side_vectors(side);
        // The newcomer ranks behind the highest priority in the list: if that is 3, it gets 4. If
        // the independents already hold that number, they are pushed one further.
        if (g_use_side_priority()) {
            int highest = 0;
            for (a_side *s = sidelist; s != nullptr; s = s->next)
                highest = std::max<int>(highest, s->priority);
            side->priority = saturated_short(int64_t{highest} + 1);
            if (indepside != nullptr && indepside->priority == side->priority)
                indepside->priority = saturated_short(int64_t{indepside->priority} + 1);
        }
        for_each_unit_of(side, [side](a_unit *unit) { count_gain(side, unit->type, initial_gain); });
        // Only a request is left here; this function does not set up the machine player itself.
        if (player->ai_type_name != nullptr)
            need_ai_for_new_side = 1;
        // The new side is already in the list, so it receives the display update and the notice
        // too, but an AI is not told to react to its own arrival.
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            if (side_has_ai(s) && s != side)
                ai_react_to_new_side(s, side);
            update_side_display(s, side, 1);
            notify(s, "A new side %s (played by %s) is in the game.", side_desig(side),
                   player_desig(player));
        }
        ++added;
    }
    // These rebuilds cover the whole game, so they run once after the last new side, not once for
    // each.
    if (added > 0) {
        really_reset_coverage();
        reset_all_views();
        compute_all_feature_centroids();
        update_everything();
    }
    if (added < wanted)
        notify_all("Cannot create %d of the requested new sides", wanted - added);
    // Requests that could not be met are dropped as well, not kept for a later turn.
    requested_sides.clear();
}

// ---- Tech, tooling and construction points ----

void run_tech_leakage()
{
    if (any_tech_leakage < 0) {
        any_tech_leakage = 0;
        for (int u = 0; u < numutypes; ++u)
            if (u_tech_leakage(u) > 0)
                any_tech_leakage = 1;
        if (Debug)
            debug_printf("Any tech leakage: %d\n", any_tech_leakage);
    }
    if (!any_tech_leakage)
        return;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        for (a_side *t = sidelist; t != nullptr; t = t->next) {
            if (t == s || s->tech == nullptr || t->tech == nullptr)
                continue;
            // The comparison is made afresh for each more advanced side t, so s can gain several
            // times in one pass. Levels change in place: a side later in the list is compared with
            // levels already raised this turn.
            for (int u = 0; u < numutypes; ++u) {
                int leak = u_tech_leakage(u);
                if (leak > 0 && s->tech[u] < t->tech[u])
                    s->tech[u] = saturated_short(int64_t{s->tech[u]} + prob_fraction(leak));
            }
        }
    }
}

void save_tech_levels()
{
    // Runs after the leakage pass, so init_tech records the level at which the side really begins
    // the turn, leaked gains included.
    if (!using_tech_levels())
        return;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->tech != nullptr && side->init_tech != nullptr)
            std::copy(side->tech, side->tech + numutypes, side->init_tech);
}

void run_tooling_attrition()
{
    if (any_tooling_attrition < 0) {
        any_tooling_attrition = 0;
        for (int u1 = 0; u1 < numutypes; ++u1)
            for (int u2 = 0; u2 < numutypes; ++u2)
                if (uu_tp_attrition(u1, u2) > 0)
                    any_tooling_attrition = 1;
        if (Debug)
            debug_printf("Any tooling attrition: %d\n", any_tooling_attrition);
    }
    if (!any_tooling_attrition)
        return;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit) || unit->tooling == nullptr)
            continue;
        for (int u = 0; u < numutypes; ++u) {
            int loss = uu_tp_attrition(unit->type, u);
            if (loss > 0)
                unit->tooling[u] = saturated_short(int64_t{unit->tooling[u]} - prob_fraction(loss));
        }
        // Losses may take a value below zero; this second sweep brings it back to 0.
        for (int u = 0; u < numutypes; ++u)
            unit->tooling[u] = std::max<int16_t>(unit->tooling[u], 0);
    }
}

void run_cp_attrition()
{
    if (any_cp_attrition < 0) {
        any_cp_attrition = 0;
        for (int u = 0; u < numutypes; ++u)
            if (u_cp_attrition(u) > 0)
                any_cp_attrition = 1;
        if (Debug)
            debug_printf("Any cp attrition: %d\n", any_cp_attrition);
    }
    if (!any_cp_attrition)
        return;
    if (Debug)
        debug_printf("Running cp attrition\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // Only units still under construction decay. The type is checked first because it indexes
        // the unit tables.
        if (!alive(unit) || unit->type < 0 || unit->type >= numutypes || completed(unit))
            continue;
        // The chance is in ten-thousandths per turn: 250 gives a 2.5 percent risk of losing one
        // construction point.
        int chance = u_cp_attrition(unit->type);
        if (chance <= 0 || xrandom(10000) >= chance)
            continue;
        --unit->cp;
        // A unit with no construction points left is removed, so an abandoned building site
        // finally disappears.
        if (unit->cp < 1)
            kill_unit(unit, -1);
    }
}

void reset_turn_counters()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->plan != nullptr)
            unit->plan->reserve = 0;
        unit->buildingdone = 0;
        unit->researchdone = 0;
    }
}

void compute_all_acp()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        for_each_unit_of(side, [side](a_unit *unit) {
            if (unit->act == nullptr)
                return;
            // compute_acp adds to what is left from the turn before. On turn 1 there is no such
            // turn, so any value already there is cleared first.
            if (g_turn() == 1)
                unit->act->acp = 0;
            compute_acp(unit);
            update_unit_acp_display(side, unit, 0);
        });
    }
}

// The process id in the rest of a save's temporary name, "PID-SERIAL" in
// decimal digits; 0 for a rest of any other form.
long temporary_writer(const char *rest)
{
    // For example "123-4" gives 123, while "123-", "-4" and "12x-4" give 0. The number is held at
    // INT32_MAX while reading, so a long run of digits cannot overflow.
    long pid = 0;
    const char *p = rest;
    for (; *p >= '0' && *p <= '9'; ++p)
        pid = std::min<long>(pid * 10 + (*p - '0'), INT32_MAX);
    if (p == rest || *p != '-')
        return 0;
    const char *serial = ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
    }
    return p != serial && *p == '\0' ? pid : 0;
}

// A save whose process is gone, or that this process left, can never be
// finished.
bool writer_gone(long pid)
{
    // This process counts as gone because the sweep runs only after its own save has finished, so
    // none of its temporaries is still being written.
    if (pid == static_cast<long>(getpid()))
        return true;
    // Signal 0 delivers nothing and only tests for the process. Only ESRCH proves it absent; a
    // refusal such as EPERM means it exists, and its file is kept.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that saves of the checkpoint named name left
// in the home directory when their writers were killed: regular files
// "NAME.tmp-PID-SERIAL" whose process no longer runs.  Entries of the
// directory itself are looked at and nothing is followed out of it: a link
// or anything but a regular file of that name stays.
void remove_stale_temporaries(const std::string &name)
{
    DIR *dir = opendir(game_homedir());
    if (dir == nullptr)
        return;
    const std::string prefix = name + ".tmp-";
    // Names are gathered first and unlinked after the scan, so the directory does not change under
    // readdir.
    std::vector<std::string> stale;
    while (const struct dirent *entry = readdir(dir)) {
        const char *entry_name = entry->d_name;
        if (strncmp(entry_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        long pid = temporary_writer(entry_name + prefix.size());
        if (pid > 0 && writer_gone(pid))
            stale.emplace_back(entry_name);
    }
    // The descriptor belongs to dir and is closed by closedir, so it must not be closed separately
    // or used afterwards.
    const int fd = dirfd(dir);
    for (const std::string &file : stale) {
        struct stat st {};
        if (fstatat(fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(fd, file.c_str(), 0);
    }
    closedir(dir);
}

void maybe_save_checkpoint(int turn)
{
    // With an interval of 5, turns 5, 10 and 15 qualify.
    if (!want_checkpoints || checkpoint_interval <= 0 || turn % checkpoint_interval != 0)
        return;
    // checkpoint_filename hands over a buffer that must be freed; it is copied at once so that the
    // later returns need no cleanup.
    char *owned = checkpoint_filename(turn);
    std::string path = owned;
    free(owned);
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // save_game gets the bare file name, while the full path is kept for messages and for removing
    // the file later.
    if (!save_game(name.c_str())) {
        run_warning("Checkpoint %s was not saved", path.c_str());
        return;
    }
    // The older checkpoint goes only after the new one is written, so a failed save still leaves
    // the last good one. The path comparison keeps a checkpoint saved under the same name from
    // deleting itself.
    if (!last_checkpoint.empty() && last_checkpoint != path)
        remove_file(last_checkpoint.c_str());
    last_checkpoint = path;
    remove_stale_temporaries(name);
    if (Debug)
        debug_printf("Saved checkpoint %s\n", path.c_str());
}

void print_turn_banner()
{
    if (Debug)
        debug_printf("##### TURN %d (%s) #####\n", g_turn(), curdatestr);
    else if (DebugM)
        debugm_printf("##### TURN %d (%s) #####\n", g_turn(), curdatestr);
}

// Reads leading decimal digits, saturating at what an int holds.
int leading_number(const char *text)
{
    // The cap is applied after each digit, so the 64-bit product stays small however long the text
    // is. Text without a leading digit gives 0.
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = std::min<int64_t>(n * 10 + (*text - '0'), INT32_MAX);
    return static_cast<int>(n);
}

}  // namespace

// ---- The drivers ----

void run_turn_start()
{
    // The number goes up first, so all that follows, including the season, the last-turn test and
    // the checkpoint name, sees the new turn.
    set_g_turn(g_turn() + 1);
    // New sides join before the processes below, so they get their turn display, unit processing
    // and action points in the same turn as everyone else.
    add_requested_sides();
    if (g_turn() >= g_last_turn()) {
        if (g_extra_turn() > 0)
            notify_all("This may be the last turn in the game!");
        else
            notify_all("This is the last turn in the game!");
    }
    int64_t started = wall_clock();
    update_all_progress_displays("turn start calcs", -1);
    update_season_and_date();
    print_turn_banner();
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        side->finishedturn = 0;
        update_turn_display(side, 1);
        if (realtime_game())
            update_clock_display(side, 1);
        place_legends(side);
        update_area_display(side);
    }
    // Sun and environment come ahead of the unit processes; compute_acp later reads lighting and
    // temperature.
    run_sun();
    run_environment();
    if (g_people())
        run_people();
    if (g_economy())
        run_economy();
    if (g_supply())
        run_supply();
    run_advanced_units();
    run_hp_recovery();
    run_auto_repair();
    run_self_builds();
    run_morale_recovery();
    run_auto_change_types();
    run_appearances();
    run_accidents();
    run_attrition();
    run_revolts();
    run_surrenders();
    run_lost_units();
    run_detonation_accidents();
    // Sorting and action points come after recovery, type changes, accidents and revolts, so that
    // points are worked out from the unit's final type, hit points and morale.
    sort_units(1);
    compute_all_acp();
    run_spies();
    run_tech_leakage();
    run_tooling_attrition();
    run_cp_attrition();
    save_tech_levels();
    reset_turn_counters();
    // Cleared before the checkpoint, so that a mark set while saving would not be wiped out here.
    gamestatesafe = 0;
    maybe_save_checkpoint(g_turn());
    // The wall clock can be set back during the calculation; the clamp then shows 0 rather than a
    // negative time.
    if (Debug)
        debug_printf("%d seconds to calc at turn start\n",
                     static_cast<int>(std::clamp<int64_t>(wall_clock() - started, 0, INT32_MAX)));
}

void run_restored_turn_start()
{
    // Neither advances the turn nor hands out action points: the loaded game is in the middle of
    // its turn, and repeating the turn-start processes would apply them twice. Only dates,
    // displays, the sun's position and the unit order are rebuilt.
    update_season_and_date();
    print_turn_banner();
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        update_turn_display(side, 1);
        if (realtime_game())
            update_clock_display(side, 1);
    }
    compute_sun_position(g_turn());
    sort_units(1);
    // Cleared last, so that the next turn start is an ordinary one.
    midturnrestore = 0;
}

void run_turn_end()
{
    update_all_progress_displays("turn end calcs", -1);
    run_acp_forfeit();
    run_people_consumption();
    run_cell_consumption();
    run_unit_base_consumption();
    run_unit_starvation();
    run_environment_effects();
    run_people_side_changes();
    run_people_limits();
    // Units that died in the steps above are flushed before the scores are checked.
    flush_dead_units();
    check_post_turn_scores();
    run_disappearances();
    if (Debug)
        report_malloc();
    // The draw for an extra turn is made only once the last turn is reached, and again at every
    // later turn end, so the game may run on by several turns.
    if (g_turn() >= g_last_turn() && !probability(g_extra_turn())) {
        notify_all("This is the end of the last turn in the game!");
        end_the_game();
    }
}

// ---- Requested sides and player specs ----

void request_additional_side(const char *spec)
{
    const char *shown = spec != nullptr ? spec : "";
    // Requests already waiting count against the limit: with 5 sides, 2 waiting and a limit of 7,
    // one more would make 8 and is refused. The second test bounds the queue itself.
    if (numsides + static_cast<int>(requested_sides.size()) + 1 > side_limit()
        || requested_sides.size() >= static_cast<size_t>(MAXSIDES + 1)) {
        notify_all("Additional side requested (player \"%s\"), but not possible to add", shown);
        return;
    }
    // An empty or null spec becomes ",ai", which parse_player_spec reads as a machine player with
    // no name.
    requested_sides.emplace_back(shown[0] != '\0' ? shown : ",ai");
    notify_all("Will add a new side (player \"%s\") at the start of the next turn",
               requested_sides.back().c_str());
}

int requested_side_count() { return static_cast<int>(requested_sides.size()); }

a_player *parse_player_spec(a_player *player, const char *spec)
{
    // A "*" leaves the player exactly as it was, without even the final canonicalizing.
    if (player == nullptr || spec == nullptr || strcmp(spec, "*") == 0)
        return player;
    // The parts are cut from the right, so they must come in the order
    // NAME,AI/CONFIG@DISPLAY+ADVANTAGE. For "ann,ai/cfg@scr+3" the advantage is 3, then "scr",
    // "cfg" and "ai" are taken off, and "ann" remains. Each cut runs to the end of the text, so in
    // "a@b,c" the display is "b,c" and no AI is set.
    std::string text = spec;
    size_t at;
    if ((at = text.find('+')) != std::string::npos) {
        int advantage = leading_number(text.c_str() + at + 1);
        // "+0" or a "+" without digits counts as 1, and larger numbers stop at 32767 to fit the
        // field.
        player->initial_advantage = static_cast<int16_t>(advantage > 0 ? std::min(advantage, 32767) : 1);
        text.resize(at);
    }
    bool named_display = false;
    if ((at = text.find('@')) != std::string::npos) {
        player->display_name = copy_game_text(text.c_str() + at + 1);
        text.resize(at);
        named_display = true;
    }
    if ((at = text.find('/')) != std::string::npos) {
        player->config_name = copy_game_text(text.c_str() + at + 1);
        text.resize(at);
    }
    if ((at = text.find(',')) != std::string::npos) {
        player->ai_type_name = copy_game_text(text.c_str() + at + 1);
        text.resize(at);
    }
    if (!text.empty()) {
        // The leading text is the player's name only when "@" named a display; alone, it is taken
        // as the display name.
        if (named_display)
            player->name = copy_game_text(text.c_str());
        else
            player->display_name = copy_game_text(text.c_str());
    }
    canonicalize_player(player);
    return player;
}

const char *last_checkpoint_name() { return last_checkpoint.c_str(); }

// ---- Action points ----

void compute_acp(a_unit *unit)
{
    a_actorstate *act = unit->act;
    if (act == nullptr)
        return;
    int u = unit->type;
    // Incomplete units and those off the map get no points, and anything left over is lost too.
    if (u < 0 || u >= numutypes || !completed(unit) || !inside_area(unit->x, unit->y)) {
        act->initacp = act->acp = 0;
        return;
    }
    int64_t acp = u_acp(u);
    a_obj *damage = u_acp_damage_effect(u);
    // With 30 maximum hit points and 3 parts, the damage list applies only below 10. It yields
    // points outright and replaces the base value, unlike the effects below, which are
    // percentages.
    if (present(damage) && unit->hp < u_hp_max(u) / u_parts(u))
        acp = damaged_acp(unit, damage);
    // The percentages are applied one after another, each rounding toward zero: 10 points with an
    // occupant effect of 50 become 5, and a night effect of 50 then leaves 2.
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (in_play(occ) && completed(occ))
            acp = uu_acp_occ_effect(occ->type, u) * acp / 100;
    if (daynight && cell_lighting(unit->x, unit->y) == 0)
        acp = ut_acp_night_effect(u, terrain_at(unit->x, unit->y)) * acp / 100;
    a_obj *morale = u_acp_morale_effect(u);
    if (present(morale)) {
        int percent = 0;
        // Outside the list's range the points stay unchanged and a warning is given.
        if (interpolate_in_list(unit->morale, morale, &percent) == 0)
            acp = acp * percent / 100;
        else
            run_warning("Morale %d out of bounds for acp-morale-effect", unit->morale);
    }
    a_obj *temperature = u_acp_temp_effect(u);
    if (area.temperatures != nullptr && present(temperature)) {
        int temp = temperature_at(unit->x, unit->y);
        int percent = 0;
        if (interpolate_in_list(temp, temperature, &percent) == 0)
            acp = acp * percent / 100;
        else
            run_warning("Temperature %d out of bounds for acp-temperature-effect", temp);
    }
    if (present(u_acp_season_effect(u)))
        acp = season_acp_effect(u) * acp / 100;
    // The per-turn minimum is applied before the maximum, so the maximum wins if they conflict. A
    // negative maximum means there is none.
    if (acp <= u_acp_turn_min(u))
        acp = u_acp_turn_min(u);
    if (u_acp_turn_max(u) >= 0 && acp >= u_acp_turn_max(u))
        acp = u_acp_turn_max(u);
    // Points left from last turn carry over, but only up to the limit. With 3 left and 4 new, a
    // maximum of 10 gives 7; with a negative maximum the limit is this turn's 4, so nothing
    // accumulates. A leftover of -2 would reduce the 4 to 2.
    int64_t init = act->acp + acp;
    if (init < u_acp_min(u))
        init = u_acp_min(u);
    int64_t limit = u_acp_max(u) >= 0 ? u_acp_max(u) : acp;
    if (init > limit)
        init = limit;
    act->initacp = saturated_acp(init);
    act->acp = act->initacp;
    act->actualmoves = 0;
}

int damaged_acp(a_unit *unit, a_obj *effect)
{
    int acp = 0;
    // A nonzero result means the hit points lie outside the list, and acp then holds no usable
    // value.
    if (interpolate_in_list(unit->hp, effect, &acp) != 0) {
        int base = u_acp(unit->type);
        run_warning("cannot get damaged acp for %s at hp %d, using %d", u_type_name(unit->type),
                    unit->hp, base);
        return base;
    }
    return acp;
}

void reset_run2()
{
    curyearpart = -1;
    curseasonname = nullptr;
    curdatestr[0] = '\0';
    lastsunx = lastsuny = -1;
    area_lighting = -1;
    free(key_points);
    key_points = nullptr;
    numkeypoints = 0;
    // Back to unscanned, because another game may define other unit types and tables.
    any_tech_leakage = -1;
    any_tooling_attrition = -1;
    any_cp_attrition = -1;
    checkpoint_interval = 0;
    want_checkpoints = 0;
    std::vector<std::string>().swap(requested_sides);
    // Forgetting the path also keeps the next game's first checkpoint from deleting the last one
    // of this game. Swapping with an empty temporary releases the storage as well, which clearing
    // alone need not do.
    std::string().swap(last_checkpoint);
}
