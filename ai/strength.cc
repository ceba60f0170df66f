// Strength estimates of the general machine player: every side's units
// and points, alone and with its allies, now and at the start; the
// resignation that follows when the balance turns; the start's estimates
// saved with the game and read back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The side being added by mplayer_react_to_new_side while it runs.
a_side *new_side_pending = nullptr;

// Valid slots run from 0 to MAXSIDES inclusive, so the per-side tables need MAXSIDES + 1 rows.
// Side numbers are checked with this before they index a table.
bool side_slot(int n) { return n >= 0 && n <= MAXSIDES; }

// Sums point value times count over the types in 64 bits, and narrows only the final total.
int32_t points_of(const int32_t *counts)
{
    int64_t sum = 0;
    for (int u = 0; u < numutypes; ++u)
        sum += static_cast<int64_t>(u_point_value(u)) * counts[u];
    return saturated<int32_t>(sum);
}

// A full counter stays at INT32_MAX instead of overflowing.
void add_count(int32_t *row, int u)
{
    if (row[u] < INT32_MAX)
        ++row[u];
}

// This side or one it counts as an ally: its real units are known.
bool own_or_ally(a_side *side, a_side *other)
{
    return other == side || allied_side(side, other);
}

// Makes the current estimates of slot n its starting ones. The points and allied totals must
// already be computed when this runs.
void copy_initial(a_strategy *strategy, int n)
{
    strategy->points0[n] = strategy->points[n];
    strategy->alpoints0[n] = strategy->alpoints[n];
    std::copy_n(strategy->strengths[n], numutypes, strategy->strengths0[n]);
    std::copy_n(strategy->alstrengths[n], numutypes, strategy->alstrengths0[n]);
}

void debug_row(a_side *side, const char *what, a_side *of, const int32_t *row, int32_t points)
{
    std::string line;
    char buf[32];
    for (int u = 0; u < numutypes; ++u) {
        snprintf(buf, sizeof buf, " %d", row[u]);
        line += buf;
    }
    debugm_printf("%s est %s of %s: %s (%d points)\n", side_desig(side), what, side_desig(of),
                  line.c_str(), points);
}

// Builds a list of the key followed by one number per side, in sidelist order. No side numbers are
// stored, so reading back relies on the list having the same order.
a_obj *numbers_form(const char *key, const int32_t *by_side)
{
    a_obj *values = lispnil;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        values = cons(new_number(side_slot(n) ? by_side[n] : 0), values);
    }
    return cons(intern_symbol(key), reverse(values));
}

// Each entry is a side number and a list of counts: side 1 with counts 4, 0 and 2 gives (1 (4 0
// 2)). Types are walked backwards because cons adds at the front; the sides are walked forwards
// and reversed at the end.
a_obj *rows_form(const char *key, int32_t *const *by_side)
{
    a_obj *entries = lispnil;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        a_obj *counts = lispnil;
        for (int u = numutypes - 1; u >= 0; --u)
            counts = cons(new_number(side_slot(n) ? by_side[n][u] : 0), counts);
        entries = cons(cons(new_number(n), cons(counts, lispnil)), entries);
    }
    return cons(intern_symbol(key), reverse(entries));
}

// Reads the values of a saved list one by one; a missing value or one that
// is not a number reads 0, and what is left over when the reader is done
// counts as excess.
struct a_value_reader {
    a_obj *rest;
    a_obj *next()
    {
        // Once the list has run out, every further call gives lispnil, so a short list needs no
        // special handling by the callers.
        if (rest == nullptr || !consp(rest))
            return lispnil;
        a_obj *value = rest->v.cons.car;
        rest = rest->v.cons.cdr;
        return value;
    }
    bool excess() const { return rest != nullptr && consp(rest); }
};

int32_t number_or_zero(a_obj *value) { return numberp(value) ? value->v.num : 0; }

// Returns whether values were left over. A value is consumed even for a side without a valid slot,
// which keeps the later sides aligned with theirs.
bool read_numbers(a_obj *values, int32_t *by_side)
{
    a_value_reader reader{values};
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        const int32_t value = number_or_zero(reader.next());
        if (side_slot(n))
            by_side[n] = value;
    }
    return reader.excess();
}

// Counterpart of rows_form. Entries are matched to sides by position, and the stored side number
// is not looked at.
bool read_rows(a_obj *entries, int32_t *const *by_side)
{
    a_value_reader sides{entries};
    bool excess = false;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        a_obj *entry = sides.next();
        a_obj *counts = lispnil;
        // An entry of another shape leaves counts empty, so that side's whole row reads as zeros.
        if (consp(entry) && consp(entry->v.cons.cdr))
            counts = entry->v.cons.cdr->v.cons.car;
        a_value_reader reader{counts};
        for (int u = 0; u < numutypes; ++u) {
            const int32_t value = number_or_zero(reader.next());
            if (side_slot(n))
                by_side[n][u] = value;
        }
        excess = excess || reader.excess();
    }
    return excess || sides.excess();
}

}  // namespace

// Numbers cells column by column, so ascending keys follow the same order as a walk with x outside
// and y inside. With height 50, cell (3, 7) is 157, and 157 / 50 and 157 % 50 give 3 and 7 back.
int64_t a_view_census::key(int x, int y) { return int64_t{x} * area.height + y; }

// Gathers the views the side holds, visiting only the cells that have some when
// for_cells_holding_views can supply them, and walking the whole map otherwise.
void a_view_census::take(a_side *of)
{
    side = of;
    views.clear();
    // A side that sees everything needs no census, because estimate_strengths counts real units
    // for it.
    if (of == nullptr || of->see_all)
        return;
    // The cells holding views, put in the walk's order.
    std::vector<int64_t> cells;
    if (for_cells_holding_views(of, [&](int x, int y) {
            if (in_area(x, y))
                cells.push_back(key(x, y));
        })) {
        // Sorting yields the order of take_by_walk. Duplicates are not removed, so a cell reported
        // twice would have its views counted twice.
        std::sort(cells.begin(), cells.end());
        const int h = area.height;
        for (const int64_t cell : cells) {
            const int x = static_cast<int>(cell / h), y = static_cast<int>(cell % h);
            for (a_unit_view *view = unit_view_at(of, x, y); view != nullptr;
                 view = unit_view_next(of, x, y, view))
                views.push_back({cell, view->siden, view->type});
        }
        return;
    }
    take_by_walk(of);
}

// Visits the whole map for the same kind of entries. It sets the side and empties the list itself,
// so it also works when called without take.
void a_view_census::take_by_walk(a_side *of)
{
    side = of;
    views.clear();
    if (of == nullptr || of->see_all)
        return;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            for (a_unit_view *view = unit_view_at(of, x, y); view != nullptr;
                 view = unit_view_next(of, x, y, view))
                views.push_back({key(x, y), view->siden, view->type});
        }
}

// Recounts every listed side's units as this side knows them, then derives points, then allied
// totals, and last the starting values. Each stage reads the results of the one before, so the
// order matters. The census is optional and only saves the walk over the map.
void estimate_strengths(a_side *side, const a_view_census *census)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    // Whether the saved game gave the start's estimates, asked once.
    const int restored = strategy->initial_done ? 0 : mplayer_restore_state(side);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        if (!side_slot(n))
            continue;
        // Every listed side's row is cleared, but only those of the side and its allies are filled
        // here, from their unit lists. The others are filled below.
        std::fill_n(strategy->strengths[n], numutypes, 0);
        if (!own_or_ally(side, s) || s->unithead == nullptr)
            continue;
        for (a_unit *unit = s->unithead->next; unit != s->unithead; unit = unit->next)
            if (unit->hp > 0 && completed(unit) && is_unit_type(unit->type))
                add_count(strategy->strengths[n], unit->type);
    }
    // Real units are counted for a side that sees everything, and also on the first estimate when
    // no saved start was found. The starting balance then does not depend on what had been
    // sighted; later estimates use views.
    const bool look_at_all = side->see_all || (!strategy->initial_done && !restored);
    // A view of a unit of another side than the side's own and its allies.
    auto count_view = [&](int n, int type) {
        if (!side_slot(n) || !is_unit_type(type))
            return;
        // Views of own or allied units are dropped, as those units were already counted from the
        // unit lists.
        a_side *other = side_n(n);
        if (other == nullptr || own_or_ally(side, other))
            return;
        add_count(strategy->strengths[n], type);
    };
    // A census helps only if it was taken for this side and views are what is wanted, since it
    // holds no real units.
    if (!look_at_all && census != nullptr && census->of(side)) {
        for (const a_view_census::seen &view : census->views)
            count_view(view.siden, view.type);
    } else {
        for (int x = 0; x < area.width; ++x) {
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y))
                    continue;
                if (look_at_all) {
                    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere) {
                        if (unit->side == nullptr || own_or_ally(side, unit->side)
                            || !completed(unit) || !is_unit_type(unit->type))
                            continue;
                        const int n = side_number(unit->side);
                        if (side_slot(n))
                            add_count(strategy->strengths[n], unit->type);
                    }
                    continue;
                }
                for (a_unit_view *view = unit_view_at(side, x, y); view != nullptr;
                     view = unit_view_next(side, x, y, view))
                    count_view(view->siden, view->type);
            }
        }
    }
    for (int n = 0; n <= MAXSIDES; ++n)
        strategy->points[n] = points_of(strategy->strengths[n]);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        if (!side_slot(n))
            continue;
        // Starts from the side's own row and adds each side directly allied to it; allies of
        // allies are not followed. With 100 points and one ally of 40, alpoints becomes 140.
        std::copy_n(strategy->strengths[n], numutypes, strategy->alstrengths[n]);
        int64_t alpoints = strategy->points[n];
        for (a_side *c = sidelist; c != nullptr; c = c->next) {
            const int cn = side_number(c);
            // The side itself is skipped because its own counts are already the starting value.
            if (c == s || !side_slot(cn) || !allied_side(s, c))
                continue;
            for (int u = 0; u < numutypes; ++u)
                strategy->alstrengths[n][u] = saturated<int32_t>(
                    static_cast<int64_t>(strategy->alstrengths[n][u]) + strategy->strengths[cn][u]);
            alpoints += strategy->points[cn];
        }
        strategy->alpoints[n] = saturated<int32_t>(alpoints);
    }
    // Runs once per strategy. Restored starting values are kept; otherwise the estimate just made
    // becomes the start.
    if (!strategy->initial_done) {
        if (!restored)
            for (int n = 0; n <= MAXSIDES; ++n)
                copy_initial(strategy, n);
        ai_save_state(side);
        strategy->initial_done = 1;
    }
    // A side that joins later gets its present strength as its start, while the other slots keep
    // theirs.
    if (new_side_pending != nullptr) {
        const int n = side_number(new_side_pending);
        if (side_slot(n))
            copy_initial(strategy, n);
        // Dropping the cached form makes mplayer_save_state build a new one; otherwise it would
        // return the old form without the new side's start.
        strategy->writable_state = lispnil;
        ai_save_state(side);
    }
    if (!debugm_on())
        return;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        if (!side_slot(n))
            continue;
        debug_row(side, "init streng", s, strategy->strengths0[n], strategy->points0[n]);
        debug_row(side, "curr streng", s, strategy->strengths[n], strategy->points[n]);
        debug_row(side, "init allied", s, strategy->alstrengths0[n], strategy->alpoints0[n]);
        debug_row(side, "curr allied", s, strategy->alstrengths[n], strategy->alpoints[n]);
    }
}

// Returns a percentage from 0 to 90, set by the rival whose alliance has gained most on this
// side's since the start. Sides out of the game and allies do not count.
int resignation_chance(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    const int me = side_number(side);
    if (strategy == nullptr || !side_slot(me))
        return 0;
    const int64_t own = strategy->alpoints[me];
    // Without points of its own the side gets 0, which also keeps the division below from dividing
    // by zero.
    if (own < 1)
        return 0;
    int64_t chance = 0;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        const int n = side_number(s);
        if (s == side || !s->ingame || !side_slot(n) || allied_side(side, s))
            continue;
        // The rival's allied points as a percentage of our own, scaled down for sides that see
        // everything or in gc_time games: 600 becomes 120 or 200.
        int64_t b = static_cast<int64_t>(strategy->alpoints[n]) * 100 / own;
        if (side->see_all)
            b /= 5;
        else if (game_class == gc_time)
            b /= 3;
        const int64_t own0 = strategy->alpoints0[me];
        // With no starting points there is no ratio to compare with, so only a rival above four
        // times our strength counts: 500 gives 50, and 400 gives 0.
        if (own0 < 1) {
            b = b > 400 ? b / 10 : 0;
        } else {
            int64_t c = static_cast<int64_t>(strategy->alpoints0[n]) * 100 / own0;
            // A rival that had no points at the start is treated as having started even with us.
            if (c <= 0)
                c = 100;
            // Compares the present ratio with the starting one. From an even start, a rival now at
            // 400 gives (400 - 200) / 5 = 40; one that has at most doubled its relative strength
            // gives 0.
            b = std::max<int64_t>((b * 100 / c - 200) / 5, 0);
        }
        chance = std::max(chance, b);
    }
    // The cap leaves at least a one in ten chance of playing on, however bad the balance.
    return static_cast<int>(std::min<int64_t>(chance, 90));
}

// Refreshes the estimates, sets the side's attitude to a draw and may then give up. Nothing
// happens before turn 10 or for a side without a strategy.
void consider_resignation(a_side *side, const a_view_census *census)
{
    if (side_strategy(side) == nullptr || g_turn() < 10)
        return;
    estimate_strengths(side, census);
    const int me = side_number(side);
    if (!side_slot(me) || side_strategy(side)->alpoints[me] < 1)
        return;
    const int chance = resignation_chance(side);
    // Called whether or not the chance is positive, so a recovered balance passes 0 again. It
    // comes before the resignation roll.
    try_to_draw(side, chance > 0 ? 1 : 0, "mplayer");
    if (chance > 0 && probability(chance))
        give_up(side, "mplayer");
}

// Returns the starting estimates as a list and keeps it in writable_state, so later calls reuse it
// until that field is set back to lispnil.
a_obj *mplayer_save_state(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return lispnil;
    if (strategy->writable_state == nullptr)
        strategy->writable_state = lispnil;
    // While xmalloc_warnings is set no new form is built, and the caller gets whatever is cached,
    // possibly the empty list.
    if (strategy->writable_state != lispnil || xmalloc_warnings)
        return strategy->writable_state;
    // Built from the last entry to the first, so the finished list runs points0, alpoints0,
    // strengths0, alstrengths0.
    a_obj *form = cons(rows_form("alstrengths0", strategy->alstrengths0), lispnil);
    form = cons(rows_form("strengths0", strategy->strengths0), form);
    form = cons(numbers_form("alpoints0", strategy->alpoints0), form);
    form = cons(numbers_form("points0", strategy->points0), form);
    strategy->writable_state = form;
    return form;
}

// Reads the starting tables from the "mplayer" entry of the side's ai_data. One recognized key is
// enough to return 1, which stops estimate_strengths from replacing the starting values; entries
// with other keys are skipped.
int mplayer_restore_state(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || side->ai_data == nullptr)
        return 0;
    a_obj *saved = find_at_key(side->ai_data, "mplayer");
    int found = 0;
    bool excess = false;
    for (a_obj *rest = saved; rest != nullptr && consp(rest); rest = rest->v.cons.cdr) {
        a_obj *entry = rest->v.cons.car;
        if (!consp(entry) || !symbolp(entry->v.cons.car))
            continue;
        const char *key = c_string(entry->v.cons.car);
        a_obj *values = entry->v.cons.cdr;
        // The read stands on the left of || so that it still runs when an earlier table already
        // had excess values.
        if (strcmp(key, "points0") == 0)
            excess = read_numbers(values, strategy->points0) || excess;
        else if (strcmp(key, "alpoints0") == 0)
            excess = read_numbers(values, strategy->alpoints0) || excess;
        else if (strcmp(key, "strengths0") == 0)
            excess = read_rows(values, strategy->strengths0) || excess;
        else if (strcmp(key, "alstrengths0") == 0)
            excess = read_rows(values, strategy->alstrengths0) || excess;
        else
            continue;
        found = 1;
    }
    if (excess)
        run_warning("Saved machine-player estimates of %s have more values than sides and "
                    "types; the rest are ignored",
                    side_desig(side));
    return found;
}

// The pending side is set only for the duration of this one estimate, so that later estimates do
// not reset its starting values again.
void mplayer_react_to_new_side(a_side *side, a_side *newside)
{
    if (side_strategy(side) == nullptr)
        return;
    new_side_pending = newside;
    estimate_strengths(side);
    new_side_pending = nullptr;
}

void reset_strength() { new_side_pending = nullptr; }
