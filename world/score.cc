// Scorekeepers and the end of the game.  A module's keepers are small
// programs in the definition language that run after turns, actions or
// events for each side they concern; they keep numeric scores on the sides
// and make sides win, lose or draw.  Two built-in rules (the last side and
// the last alliance standing) decide by the point values of the sides'
// units.  The finished game is appended to the score file as one record.
//
// The keepers live in a list in creation order; the scores of a side are
// an array indexed by the keeper's scorenum.
#include "world/score.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/generic.h"
#include "core/keyindex.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Decides who wins, loses or draws, and keeps the numeric scores. Keepers are created and filled
// in first; init_scores then gives the numeric ones their slots on each side and notes which
// phases have keepers at all. The check functions walk the keeper list and run each body through
// eval_sk_form, which changes scores or calls side_wins, side_loses or all_sides_draw. side_loses
// runs the after-turn keepers once more under in_side_loses, which stops those from ending the
// game for further sides. record_into_scorefile finally writes the result from each side's status
// and scores.
a_scorekeeper *scorekeepers = nullptr;
a_scorekeeper *last_scorekeeper = nullptr;
int numscorekeepers = 0;
int nextskid = 1;
// Counts only the keepers that have an initial score, and is the length of every side's score
// array.
int numscores = 0;
int any_pre_turn_scores = 0;
int any_post_turn_scores = 0;
int any_post_action_scores = 0;
int any_post_event_scores = 0;
// Set when a keeper's "when" is a list holding more than the phase name.
int any_turn_specific_scores = 0;
int numsidesingame = 0;
// Set while side_loses runs the after-turn keepers again. Wins, losses and draws are suppressed
// meanwhile, so a loss cannot set off further losses from within itself.
int in_side_loses = 0;
// Set by the built-in rules once a winner is certain, even during the nested run, where side_loses
// reads it afterwards.
int game_decided = 0;

namespace {

// Every keeper made, for the reset to give back.  Never destroyed, so that
// what it holds stays reachable until the process ends.
std::vector<a_scorekeeper *> &all_keepers = *new std::vector<a_scorekeeper *>;

// The keepers by id, each at its place in the list: the first of an id in
// list order is the one a walk would find.
ordered_key_index<int, a_scorekeeper> &keepers_by_id = *new ordered_key_index<int, a_scorekeeper>;
// Goes on growing when init_scorekeepers starts a new list; only reset_scores takes it back to
// zero.
uint64_t next_keeper_place = 0;

const char *const default_scorefile = "PelkoScores.txt";

// Null and anything that is not a symbol simply do not match, so callers can pass a field
// unchecked.
bool symbol_named(a_obj *obj, const char *name)
{
    return obj != nullptr && symbolp(obj) && strcmp(c_string(obj), name) == 0;
}

// The keeper's phase: its "when", or the first element of a list.
a_obj *when_symbol(a_scorekeeper *keeper)
{
    a_obj *when = keeper->when;
    // Both before-turn and a list such as (before-turn 5) give the symbol before-turn.
    return when != nullptr && consp(when) ? car(when) : when;
}

bool runs_for(a_scorekeeper *keeper, a_side *side)
{
    return side->ingame && (keeper->whomask & side_bit(side_number(side))) != 0;
}

// A side taking part in the built-in rules.
bool participant(a_side *side)
{
    if (!side->ingame)
        return false;
    // The independents count only when an AI or an interface, local or remote, plays them;
    // otherwise their units would keep the last real side from winning.
    if (side == indepside)
        return side->ai != nullptr || side->remote_ai != nullptr || side->ui != nullptr
               || side->remote_ui != nullptr;
    return true;
}

// Sides worth nothing lose during the walk, and the one side left with points wins. With points
// 40, 0 and 25 the second side loses and play goes on; with 40 and 0 the first side also wins.
void last_side_wins(a_scorekeeper *keeper)
{
    // With fewer than two sides there is no contest to decide, so a game played alone is not won
    // at once.
    if (numsidesingame < 2)
        return;
    int withpoints = 0;
    a_side *last = nullptr;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!participant(side))
            continue;
        int points = side_point_value(side);
        if (Debug)
            debug_printf("%s has %d points worth of units\n", side_desig(side), points);
        if (points == 0) {
            if (!in_side_loses)
                side_loses(side, nullptr, keeper->id);
        } else {
            ++withpoints;
            last = side;
        }
    }
    // The variable last names the sole survivor only when the count is exactly one; with more it
    // is just the latest one seen.
    if (withpoints == 1) {
        // In a nested run only this flag is set. side_loses reads it when the keepers return and
        // ends the remaining turns.
        game_decided = 1;
        if (!in_side_loses)
            side_wins(last, keeper->id);
    }
}

// Works like last_side_wins, but a side stands or falls by the points of itself and the sides it
// trusts. With points 30, 0 and 0, where the first two trust each other, the totals are 30, 30 and
// 0: the third side loses and the first two win together.
void last_alliance_wins(a_scorekeeper *keeper)
{
    if (numsidesingame < 2)
        return;
    // Indexed by side number from 0 to MAXSIDES inclusive, hence the extra element. Sides out of
    // the game keep 0.
    int64_t points[MAXSIDES + 1] = {};
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        if (n < 0 || n > MAXSIDES || !side->ingame)
            continue;
        points[n] = side_point_value(side);
        if (Debug)
            debug_printf("%s has %d points worth of units\n", side_desig(side),
                         static_cast<int>(points[n]));
    }
    // All totals are worked out before any side loses, so units changing hands below cannot alter
    // the verdicts of this pass.
    int64_t totals[MAXSIDES + 1] = {};
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        if (n < 0 || n > MAXSIDES || !side->ingame)
            continue;
        for (a_side *other = sidelist; other != nullptr; other = other->next) {
            int m = side_number(other);
            if (m >= 0 && m <= MAXSIDES && (other == side || trusted_side(side, other)))
                totals[n] += points[m];
        }
    }
    int withtotal = 0;
    a_side *last = nullptr;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        if (n < 0 || n > MAXSIDES || !participant(side))
            continue;
        if (totals[n] == 0) {
            if (!in_side_loses)
                side_loses(side, nullptr, keeper->id);
        } else {
            ++withtotal;
            last = side;
        }
    }
    if (withtotal == 0)
        return;
    // One participant outside the alliance of the last side is enough to keep the game open. The
    // independents do not stand in the way.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side != last && side != indepside && participant(side) && !trusted_side(last, side))
            return;
    game_decided = 1;
    if (in_side_loses)
        return;
    // Every partner wins, not just the side found last; side_wins is called for each in turn.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (participant(side) && (side == last || trusted_side(last, side)))
            side_wins(side, keeper->id);
}

// 1 when the symbol named a built-in rule, which then ran.
bool run_builtin(a_obj *body, a_scorekeeper *keeper)
{
    if (symbol_named(body, "last-side-wins")) {
        last_side_wins(keeper);
        return true;
    }
    if (symbol_named(body, "last-alliance-wins")) {
        last_alliance_wins(keeper);
        return true;
    }
    return false;
}

// The keeper's score slot of the side, or null for a keeper without one.
int16_t *score_slot(a_side *side, a_scorekeeper *keeper)
{
    // A keeper without an initial score has number -1, and a side has no array at all when no
    // keeper is numeric.
    if (keeper->scorenum < 0 || keeper->scorenum >= numscores || side->scores == nullptr)
        return nullptr;
    return &side->scores[keeper->scorenum];
}

// Runs the keepers of an action or event phase.
void run_phase_keepers(const char *phase)
{
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
        if (!symbol_named(keeper->when, phase))
            continue;
        // A keeper with a trigger is passed over until its triggered flag is set; one without a
        // trigger runs on every pass.
        if (keeper->trigger != lispnil && keeper->trigger != nullptr && !keeper->triggered)
            continue;
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (runs_for(keeper, side))
                run_scorekeeper(side, keeper);
            else if (Debug)
                debug_printf("sk %d not applicable to %s\n", keeper->id, side_desig(side));
        }
    }
}

// Hands the cells of a layer belonging to one side number to another.
bool hand_over_cell(uint8_t *layer, int x, int y, int from, int to)
{
    if (layer == nullptr)
        return false;
    // Cells are stored row by row: with a width of 10, x 2 and y 3 is element 32.
    uint8_t &cell = layer[static_cast<size_t>(area.width) * y + x];
    if (cell != from)
        return false;
    // The result tells the caller whether the cell changed and so needs to be shown again.
    cell = static_cast<uint8_t>(to);
    return true;
}

// Passes the side's units (all, or only advanced ones) to the receiver.
void hand_over_units(a_side *side, a_side *receiver, bool advanced_only)
{
    // Walks the list of all units instead of the side's own ring, since units change sides during
    // the walk.
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->side != side)
            continue;
        if (advanced_only && !u_advanced(unit->type))
            continue;
        // Units in play change sides with the lost side given as the cause, and their cells are
        // shown anew. The others have no cell to show and just get the new side.
        if (in_play(unit)) {
            change_unit_side(unit, receiver, H_SIDE_LOST, nullptr);
            all_see_cell(unit->x, unit->y);
        } else {
            set_unit_side(unit, receiver);
        }
    }
}

// A score-file name a module gave is used only when it is a plain name.
bool plain_file_name(const char *name)
{
    // Accepts "scores.txt" but refuses "../scores.txt", "dir/scores.txt" and names starting with a
    // dot, which keeps the file out of other directories.
    return name != nullptr && name[0] != '\0' && name[0] != '.' && strchr(name, '/') == nullptr
           && strchr(name, '\\') == nullptr;
}

// The variant's score-file code and values.
void write_variant(FILE *fp, const a_variant &variant)
{
    // Known variants are written as numbers, so sequential with value 1 becomes " (3 1)". Records
    // stay in the file from game to game, so changing a number would change what the old ones say.
    const char *id = symbolp(variant.id) ? c_string(variant.id) : "";
    int val = variant.intvalue;
    fputs(" (", fp);
    if (strcmp(id, "world-seen") == 0)
        fprintf(fp, "1 %d", val);
    else if (strcmp(id, "see-all") == 0)
        fprintf(fp, "2 %d", val);
    else if (strcmp(id, "sequential") == 0)
        fprintf(fp, "3 %d", val);
    else if (strcmp(id, "people") == 0)
        fprintf(fp, "4 %d", val);
    else if (strcmp(id, "economy") == 0)
        fprintf(fp, "5 %d", val);
    else if (strcmp(id, "supply") == 0)
        fprintf(fp, "6 %d", val);
    else if (strcmp(id, "world-size") == 0)
        fprintf(fp, "11 %d %d %d", area.width, area.height, world.circumference);
    else if (strcmp(id, "real-time") == 0)
        fprintf(fp, "12 %d %d %d", g_rt_for_game(), g_rt_per_side(), g_rt_per_turn());
    else {
        // A variant without a number of its own is written by name, with its value only if it has
        // one.
        fputs(escaped_symbol(id), fp);
        if (variant.hasintvalue)
            fprintf(fp, " %d", val);
    }
    fputs(")", fp);
}

// The name a side's player is listed by, or null.
const char *player_shown_name(a_side *side)
{
    a_player *player = side->player;
    if (player == nullptr)
        return nullptr;
    // The first non-empty of the three is taken. A side for which all are missing is left out of
    // the score file.
    for (const char *name : {player->name, player->display_name, player->ai_type_name})
        if (name != nullptr && name[0] != '\0')
            return name;
    return nullptr;
}

}  // namespace

// Drops the list without freeing the keepers; they stay in all_keepers until reset_scores.
void init_scorekeepers()
{
    scorekeepers = last_scorekeeper = nullptr;
    keepers_by_id.clear();
    numscorekeepers = 0;
    nextskid = 1;
    // init_scores only ever raises these flags, so they have to be lowered here.
    any_pre_turn_scores = any_post_turn_scores = 0;
    any_post_action_scores = any_post_event_scores = 0;
    any_turn_specific_scores = 0;
}

a_scorekeeper *create_scorekeeper()
{
    // The zeroed memory makes next null and triggered false, neither of which is set below.
    auto *keeper = static_cast<a_scorekeeper *>(calloc(1, sizeof(a_scorekeeper)));
    if (keeper == nullptr) {
        run_error("no memory for a scorekeeper");
        abort();
    }
    all_keepers.push_back(keeper);
    // An id a module gave a keeper of its own is passed over.
    while (nextskid < INT16_MAX && find_scorekeeper(nextskid) != nullptr)
        ++nextskid;
    // The counter stops at 32767, so keepers made beyond that share the id, and a lookup gives the
    // first of them.
    keeper->id = saturated<int16_t>(nextskid);
    if (nextskid < INT16_MAX)
        ++nextskid;
    // An empty Lisp value is lispnil, not a null pointer, so the zeroed fields have to be set.
    keeper->when = keeper->applies_to = keeper->known_to = lispnil;
    keeper->trigger = keeper->body = keeper->notes = lispnil;
    // Until told otherwise a keeper concerns every side and has no numeric score; init_scores
    // gives it a slot only if an initial value is set.
    keeper->whomask = ALLSIDES;
    keeper->initial = NO_INITIAL_SCORE;
    keeper->scorenum = -1;
    if (last_scorekeeper != nullptr) {
        last_scorekeeper->next = keeper;
    } else {
        keepers_by_id.clear();
        scorekeepers = keeper;
    }
    last_scorekeeper = keeper;
    keepers_by_id.put(keeper, keeper->id, next_keeper_place++);
    ++numscorekeepers;
    return keeper;
}

a_scorekeeper *find_scorekeeper(int id)
{
    return keepers_by_id.first(id, [id](const a_scorekeeper *keeper) { return keeper->id == id; });
}

// The keeper keeps its place in the index, and so its rank among equal ids. The counter is not
// raised, because create_scorekeeper skips ids already taken.
void set_scorekeeper_id(a_scorekeeper *keeper, int id)
{
    keeper->id = static_cast<int16_t>(id);
    uint64_t place = 0;
    if (keepers_by_id.place_of(keeper, &place))
        keepers_by_id.put(keeper, keeper->id, place);
}

// Needs the complete lists of keepers and sides, since slots, arrays and phase flags are all
// derived from them here.
void init_scores()
{
    numscores = 0;
    // Slots follow list order: of three keepers where only the last two have initial scores, those
    // two get 0 and 1, and numscores becomes 2.
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next)
        if (keeper->initial != NO_INITIAL_SCORE)
            keeper->scorenum = static_cast<int16_t>(numscores++);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        side->scores = nullptr;
        if (numscores == 0)
            continue;
        side->scores = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * numscores));
        // Saved scores are matched to numeric keepers by position. When the list runs out or meets
        // something that is not a number, the remaining keepers take their initial scores: a saved
        // (5) with initials 0 and 10 gives 5 and 10.
        a_obj *raw = side->raw_scores;
        for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
            if (keeper->scorenum < 0)
                continue;
            if (consp(raw) && numberp(car(raw))) {
                side->scores[keeper->scorenum] = saturated<int16_t>(c_number(car(raw)));
                raw = cdr(raw);
            } else {
                side->scores[keeper->scorenum] = saturated<int16_t>(keeper->initial);
            }
        }
    }
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
        if (keeper->when != nullptr && consp(keeper->when) && consp(cdr(keeper->when)))
            any_turn_specific_scores = 1;
        // A keeper without a phase counts as after-turn, the same reading that
        // check_post_turn_scores uses.
        a_obj *when = when_symbol(keeper);
        if (symbol_named(when, "before-turn"))
            any_pre_turn_scores = 1;
        else if (when == lispnil || when == nullptr || symbol_named(when, "after-turn"))
            any_post_turn_scores = 1;
        else if (symbol_named(when, "after-action"))
            any_post_action_scores = 1;
        else if (symbol_named(when, "after-event"))
            any_post_event_scores = 1;
    }
    numsidesingame = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame)
            ++numsidesingame;
}

void check_post_turn_scores()
{
    if (!any_post_turn_scores)
        return;
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
        if (Debug)
            debug_printf("Checking post-turn scorekeeper %d\n", keeper->id);
        if (!(keeper->when == lispnil || keeper->when == nullptr
              || symbol_named(keeper->when, "after-turn")))
            continue;
        // The built-in rules look at all sides by themselves, so they run once here and not once
        // per side.
        if (run_builtin(keeper->body, keeper))
            continue;
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (runs_for(keeper, side))
                run_scorekeeper(side, keeper);
            else if (Debug)
                debug_printf("sk %d not applicable to %s\n", keeper->id, side_desig(side));
        }
    }
}

// The flag spares a walk through the keepers after each action when none of them is meant for that
// phase.
void check_post_action_scores()
{
    if (!any_post_action_scores)
        return;
    if (Debug)
        debug_printf("Checking post-action scorekeepers\n");
    run_phase_keepers("after-action");
}

void check_post_event_scores()
{
    // Cleared first: events recorded while the keepers run ask for the
    // next pass.
    need_post_event_scores = 0;
    if (!any_post_event_scores)
        return;
    if (Debug)
        debug_printf("Checking post-event scorekeepers\n");
    run_phase_keepers("after-event");
}

void run_scorekeeper(a_side *side, a_scorekeeper *keeper)
{
    eval_sk_form(side, keeper, keeper->body);
}

// Returns the value of the form, which matters where it is nested: numbers and sum give their
// value, add and set the new score, and the remaining forms 0.
int eval_sk_form(a_side *side, a_scorekeeper *keeper, a_obj *form)
{
    // A lone symbol is either a built-in rule to run or has to be bound. A bound one is worth 0
    // here, whatever its value.
    if (symbolp(form)) {
        if (run_builtin(form, keeper))
            return 0;
        if (!boundp(form))
            syntax_error(form, "scorekeeper body");
        return 0;
    }
    if (numberp(form))
        return c_number(form);
    if (!consp(form) || !symbolp(car(form))) {
        syntax_error(form, "scorekeeper body");
        return 0;
    }
    const char *head = c_string(car(form));
    a_obj *args = cdr(form);
    if (strcmp(head, "add") == 0 || strcmp(head, "set") == 0) {
        // Only "add" and "set" reach this point, so the first letter tells them apart.
        bool add = head[0] == 'a';
        int16_t *slot = score_slot(side, keeper);
        if (slot == nullptr) {
            if (add)
                run_warning("Use of `add' in non-numeric scorekeeper %d", keeper->id);
            else
                run_warning("Use of `set' in non-numeric scorekeeper %d", keeper->id);
            return 0;
        }
        if (add) {
            // Without an argument 1 is added. The amount is worked out before the slot is read, so
            // a nested change counts: from a score of 5, (add (add 2)) first makes it 7 and then
            // 14. The sum is formed in 64 bits and held within the slot's range, so 32760 plus 10
            // gives 32767.
            int amount = consp(args) ? eval_sk_form(side, keeper, car(args)) : 1;
            *slot = saturated<int16_t>(int64_t{*slot} + amount);
        } else {
            *slot = saturated<int16_t>(eval_sk_form(side, keeper, car(args)));
        }
        return *slot;
    }
    if (strcmp(head, "cond") == 0) {
        // The first clause whose test holds has all its forms run, and the rest are ignored. A
        // clause that is not a list is passed over.
        for (a_obj *clauses = args; consp(clauses); clauses = cdr(clauses)) {
            a_obj *clause = car(clauses);
            if (!consp(clause) || !eval_sk_test(side, keeper, car(clause)))
                continue;
            for (a_obj *rest = cdr(clause); consp(rest); rest = cdr(rest))
                eval_sk_form(side, keeper, car(rest));
            break;
        }
        return 0;
    }
    if (strcmp(head, "if") == 0) {
        // Takes one form and has no else part; cond serves for alternatives.
        if (eval_sk_test(side, keeper, car(args)))
            eval_sk_form(side, keeper, cadr(args));
        return 0;
    }
    if (strcmp(head, "win") == 0) {
        // Tested here because side_wins itself does not check whether the side is still in the
        // game.
        if (side->ingame && !in_side_loses)
            side_wins(side, keeper->id);
        return 0;
    }
    if (strcmp(head, "lose") == 0) {
        if (side->ingame && !in_side_loses)
            side_loses(side, nullptr, keeper->id);
        return 0;
    }
    if (strcmp(head, "end") == 0) {
        if (!in_side_loses)
            all_sides_draw();
        return 0;
    }
    if (strcmp(head, "sum") == 0)
        return sum_property(side, args);
    // An unknown form warns and counts as 0, so the rest of the body still runs.
    run_warning("unknown form type `%s' in scorekeeper %d", head, keeper->id);
    return 0;
}

int eval_sk_test(a_side *side, a_scorekeeper *keeper, a_obj *test)
{
    // A lone symbol is evaluated but never holds, and neither does a lone number below. Only a
    // list can be a true test.
    if (symbolp(test)) {
        eval(test);
        return 0;
    }
    if (!consp(test))
        return 0;
    a_obj *op = car(test);
    const char *name = symbolp(op) ? c_string(op) : "";
    a_obj *args = cdr(test);
    // Stops at the first operand that is zero, so later ones are not evaluated and their score
    // changes do not happen. With no operands "and" holds and "or" does not.
    if (strcmp(name, "and") == 0) {
        for (a_obj *rest = args; consp(rest); rest = cdr(rest))
            if (eval_sk_form(side, keeper, car(rest)) == 0)
                return 0;
        return 1;
    }
    if (strcmp(name, "or") == 0) {
        for (a_obj *rest = args; consp(rest); rest = cdr(rest))
            if (eval_sk_form(side, keeper, car(rest)) != 0)
                return 1;
        return 0;
    }
    if (strcmp(name, "not") == 0)
        return eval_sk_form(side, keeper, car(args)) == 0;
    a_obj *aform = car(args);
    a_obj *bform = cadr(args);
    if (strcmp(name, "<=") == 0) {
        int a = eval_sk_form(side, keeper, aform);
        int b = eval_sk_form(side, keeper, bform);
        return a <= b;
    }
    // The positions in this table are the case numbers of the switch below, with ">=" as the
    // default, so both must be changed together.
    static const char *const others[] = {"=", "/=", "<", ">", ">="};
    int which = -1;
    for (int i = 0; i < 5; ++i)
        if (strcmp(name, others[i]) == 0)
            which = i;
    if (which < 0) {
        run_warning("not a proper test");
        return 0;
    }
    // Here the right operand is evaluated before the left, while "<=" goes from left to right.
    // This shows only when an operand changes a score the other one depends on.
    int b = eval_sk_form(side, keeper, bform);
    int a = eval_sk_form(side, keeper, aform);
    switch (which) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a > b;
    default: return a >= b;
    }
}

// Without a property it counts the side's units in play, and with point-value it adds up their
// points. Any other symbol gives 0.
int sum_property(a_side *side, a_obj *args)
{
    if (side == nullptr || side->unithead == nullptr)
        return 0;
    a_obj *prop = car(args);
    int64_t sum = 0;
    // The side's units form a ring closed by unithead, which is itself no unit, so the walk starts
    // behind it and stops on reaching it.
    for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
         unit = unit->next) {
        if (!in_play(unit))
            continue;
        if (prop == lispnil || !symbolp(prop))
            sum += 1;
        else if (symbol_named(prop, "point-value"))
            sum += point_value(unit);
    }
    return saturated<int32_t>(sum);
}

int point_value(a_unit *unit)
{
    // A unit still being built is worth nothing: with 3 of 10 construction points it gives 0, with
    // all 10 its full value.
    if (unit->cp > 0 && unit->cp < u_cp(unit->type))
        return 0;
    // A unit's own value overrides that of its type. Zero is a real override, and only a negative
    // one means none is set.
    if (unit->extras != nullptr && unit->extras->point_value >= 0)
        return unit->extras->point_value;
    return u_point_value(unit->type);
}

// The sum is kept until point_value_valid is cleared, so code that changes a side's units or their
// worth must clear that flag or the old sum is returned.
int side_point_value(a_side *side)
{
    if (side->point_value_valid)
        return side->point_value;
    int64_t sum = 0;
    if (side->unithead != nullptr) {
        for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
             unit = unit->next) {
            // Besides finished units in play, living units with negative construction points
            // count, even when they are not on the map.
            if ((in_play(unit) && completed(unit)) || (alive(unit) && unit->cp < 0))
                sum += point_value(unit);
        }
    }
    side->point_value = saturated<int32_t>(sum);
    side->point_value_valid = 1;
    return side->point_value;
}

// Adds the side's own points and those of every side in the game that trusts it, using the stored
// sums where valid.
int alliance_point_value(a_side *side)
{
    int64_t sum = 0;
    for (a_side *other = sidelist; other != nullptr; other = other->next)
        if (other->ingame && (other == side || trusted_side(other, side)))
            sum += side_point_value(other);
    return saturated<int32_t>(sum);
}

int has_allies(a_side *side)
{
    for (a_side *other = sidelist; other != nullptr; other = other->next)
        if (other != side && other->ingame && trusted_side(other, side))
            return 1;
    return 0;
}

// Sets the status before taking the side out, so that the score file can read it as won.
void side_wins(a_side *side, int reason)
{
    side->status = 1;
    remove_side_from_game(side);
    record_event(H_SIDE_WON, ALLSIDES, {side_number(side), reason});
}

// Settles who receives the units, hands them over, takes the side out of the game and then lets
// the after-turn keepers judge the new situation. A side already out is ignored, so a second call
// for it does nothing.
void side_loses(a_side *side, a_side *winner, int reason)
{
    if (side == nullptr || !side->ingame)
        return;
    // The independents can lose only when an interface plays them; an AI alone is not enough.
    if (side == indepside && side->ui == nullptr && side->remote_ui == nullptr)
        return;
    // A receiver that is the loser itself or no longer in the game is dropped, and the loss goes
    // on as if none had been given.
    if (winner == side) {
        run_warning("losing to self, ignoring side");
        winner = nullptr;
    } else if (winner != nullptr && !winner->ingame) {
        run_warning("losing to side not in game, ignoring side");
        winner = nullptr;
    }
    // A controlling side still in the game takes precedence over whichever winner was passed in.
    if (side->controlled_by != nullptr && side->controlled_by->ingame)
        winner = side->controlled_by;
    if (winner != nullptr) {
        hand_over_units(side, winner, false);
        if (area.people_sides != nullptr || area.control_sides != nullptr) {
            int from = side_number(side), to = side_number(winner);
            for (int y = 0; y < area.height; ++y) {
                for (int x = 0; x < area.width; ++x) {
                    if (!in_area(x, y))
                        continue;
                    bool changed = hand_over_cell(area.people_sides, x, y, from, to);
                    // The call stands to the left of the || so that it always runs; the other way
                    // round, a change in the first layer would skip the second.
                    changed = hand_over_cell(area.control_sides, x, y, from, to) || changed;
                    if (changed)
                        all_see_cell(x, y);
                }
            }
        }
        // The loser's units are gone, so its coverage counts go back to zero, except for a side
        // that sees everything.
        if (!side->see_all && side->coverage != nullptr)
            memset(side->coverage, 0,
                   sizeof(int16_t) * static_cast<size_t>(area.width) * area.height);
    } else if (indepside != nullptr && indepside->ingame) {
        // Without a receiver only the advanced units pass to the independents; the others are not
        // handed over here.
        hand_over_units(side, indepside, true);
    }
    side->status = -1;
    remove_side_from_game(side);
    record_event(H_SIDE_LOST, ALLSIDES, {side_number(side), reason});
    // Must enclose the whole check: with one side fewer, a built-in rule may find the game
    // decided, but it may not call side_wins or side_loses from inside this loss.
    in_side_loses = 1;
    check_post_turn_scores();
    in_side_loses = 0;
    // Once the game is decided, each side still in it has its turn finished.
    if (game_decided)
        for (a_side *other = sidelist; other != nullptr; other = other->next)
            if (other->ingame)
                finish_turn(other);
}

void all_sides_draw()
{
    // All sides are taken out before the first event is recorded, so no event is recorded with
    // some of them still in the game.
    std::vector<a_side *> drawn;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side->ingame)
            continue;
        side->status = 0;
        remove_side_from_game(side);
        drawn.push_back(side);
    }
    for (a_side *side : drawn)
        record_event(H_SIDE_WITHDREW, ALLSIDES, {side_number(side)});
}

void record_into_scorefile()
{
    // The first advantage of at least 1 becomes the one to compare with. Advantages 1, 1 and 3
    // differ, while 2 and 2 do not, and then none is written.
    int reference = -1;
    bool differ = false;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int adv = actual_advantage(side);
        if (reference < 1)
            reference = adv;
        if (adv != reference)
            differ = true;
    }
    const char *name = g_scorefile_name();
    if (name == nullptr || name[0] == '\0') {
        name = default_scorefile;
    } else if (!plain_file_name(name)) {
        run_warning("scorefile-name \"%s\" is not a plain file name, using %s", name,
                    default_scorefile);
        name = default_scorefile;
    }
    // The file name is settled before this point, so an unusable one falls back to the default and
    // the game is still recorded.
    FILE *fp = open_scorefile_for_writing(name);
    if (fp == nullptr) {
        run_warning("%s cannot be opened for writing, will not record score", name);
        return;
    }
    a_module *module = mainmodule;
    const char *game = "";
    const char *version = "";
    const a_variant *variants = nullptr;
    if (module != nullptr) {
        // The original name, version and variants go before the module's present ones when they
        // are set.
        game = module->original_module != nullptr ? module->original_module : module->name;
        version = module->original_version != nullptr ? module->original_version
                                                      : module->version;
        variants = module->original_variants != nullptr ? module->original_variants
                                                        : module->variants;
    }
    // A short record reads (g intro (t 12), then on the next line (s (p1 won) (p2 lost))) with the
    // last parenthesis closing the whole record.
    fprintf(fp, "(g %s", escaped_symbol(game != nullptr ? game : ""));
    if (version != nullptr && version[0] != '\0')
        fprintf(fp, " (ve %s)", escaped_string(version));
    if (variants != nullptr && variants[0].id != lispnil) {
        fputs(" (v", fp);
        // The array has no length of its own; an entry with lispnil as its id ends it.
        for (int i = 0; variants[i].id != lispnil; ++i)
            write_variant(fp, variants[i]);
        fputs(")", fp);
    }
    fprintf(fp, " (t %d)\n", g_turn());
    fputs(" (s", fp);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side->everingame)
            continue;
        const char *player = player_shown_name(side);
        if (player == nullptr)
            continue;
        // A side still in the game counts as drawn whatever its status, as does one taken out with
        // status 0 by all_sides_draw.
        const char *outcome = "drew";
        if (!side->ingame && side->status > 0)
            outcome = "won";
        else if (!side->ingame && side->status < 0)
            outcome = "lost";
        fprintf(fp, " (%s %s", escaped_symbol(player), outcome);
        int adv = actual_advantage(side);
        if (differ && adv > 1)
            fprintf(fp, " (a %d)", adv);
        if (numscores > 0 && side->scores != nullptr) {
            fputs(" (sc", fp);
            // Scores come in slot order, which is the order of the numeric keepers in their list.
            for (int i = 0; i < numscores; ++i)
                fprintf(fp, " %d", side->scores[i]);
            fputs(")", fp);
        }
        fputs(")", fp);
    }
    fputs(")", fp);
    fputs(")\n", fp);
    close_scorefile_for_writing(fp);
}

// Any keeper concerning the side is reason enough, whatever its phase and whether or not it could
// end the game.
int should_try_to_win(a_side *side)
{
    if (side == nullptr || !side->ingame)
        return 0;
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next)
        if ((keeper->whomask & side_bit(side_number(side))) != 0)
            return 1;
    return 0;
}

void reset_scores()
{
    // Goes through all_keepers and not the list, because init_scorekeepers may have dropped
    // keepers that are in no list any more.
    for (a_scorekeeper *keeper : all_keepers)
        free(keeper);
    // Swapping with an empty vector gives back its storage as well, which clear would not have to
    // do.
    std::vector<a_scorekeeper *>().swap(all_keepers);
    // The index points at the keepers just freed, so it is emptied before anything can look one
    // up.
    keepers_by_id.clear();
    next_keeper_place = 0;
    scorekeepers = last_scorekeeper = nullptr;
    numscorekeepers = 0;
    nextskid = 1;
    numscores = 0;
    any_pre_turn_scores = any_post_turn_scores = 0;
    any_post_action_scores = any_post_event_scores = 0;
    any_turn_specific_scores = 0;
    numsidesingame = 0;
    in_side_loses = 0;
    game_decided = 0;
}
