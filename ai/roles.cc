// Roles that machine players give their units: a plan type and, for most,
// a main goal naming a place or a unit, often inside one of the side's
// theaters.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The colonizer's candidate products, one int per unit type, made on the
// first call.
int *colonize_types = nullptr;

const char *theater_name(const a_theater *theater) { return theater->name; }

// A goal of the unit's side, to become true, with its arguments.
void give_goal(a_side *side, a_unit *unit, int type, std::initializer_list<int32_t> args)
{
    // The goal belongs to unit->side, while the side argument is passed only to the net call that
    // installs it.
    a_goal *goal = create_goal(type, unit->side, 1);
    int i = 0;
    // The arguments fill goal->args from index 0 in the order given, so a caller must list them in
    // the order that the goal type expects.
    for (int32_t arg : args)
        goal->args[i++] = arg;
    net_set_unit_main_goal(side, unit, goal);
}

// A vicinity-is-held goal covering the theater's box.
void hold_theater(a_side *side, a_unit *unit, const a_theater *theater)
{
    // The last two arguments are half extents around the theater's own x and y: a box with xmax -
    // xmin of 20 and ymax - ymin of 11 gives 10 and 5.
    give_goal(side, unit, GOAL_VICINITY_IS_HELD,
              {theater->x, theater->y, (theater->xmax - theater->xmin) / 2,
               (theater->ymax - theater->ymin) / 2});
}

// Adds change, 1 or -1 here, to the theater's count of units of type u. The sum is formed in 64
// bits so that it cannot wrap before it is narrowed to the 16-bit field. A theater without a count
// table is skipped.
void count_assigned(a_theater *theater, int u, int change)
{
    if (theater->units_assigned != nullptr)
        theater->units_assigned[u] = saturated<int16_t>(int64_t{theater->units_assigned[u]} + change);
}

// The side's theaters in list order.
std::vector<a_theater *> theaters_of(a_side *side)
{
    // A side without a strategy yields an empty list, so callers can loop over the result without
    // a test of their own.
    std::vector<a_theater *> out;
    if (a_strategy *strategy = side_strategy(side))
        for (a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next)
            out.push_back(theater);
    return out;
}

a_theater *home_front(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    return strategy != nullptr ? strategy->homefront : nullptr;
}

// Pairs a theater, which stays owned by the strategy's list, with its score for one decision.
struct Weighed {
    a_theater *theater;
    int weight;
};

// Decreasing weight; theaters of equal weight stay in list order.
void sort_by_weight(std::vector<Weighed> &weighed)
{
    // The stable sort matters to assign_to_offense, which takes the first entry: on equal weights
    // the theater earlier in the side's list wins. Exploration draws among the leading ties
    // instead.
    std::stable_sort(weighed.begin(), weighed.end(),
                     [](const Weighed &a, const Weighed &b) { return a.weight > b.weight; });
}

// Whether the side knows the cell's terrain, and which it saw there.
int seen_terrain(a_side *side, int x, int y)
{
    // The result is the terrain plus 1, with 0 for a cell never seen. Without a terrain view the
    // real terrain is used, so terrain 3 gives 4 and nothing counts as unknown.
    if (side == nullptr || side->terrain_view == nullptr)
        return terrain_at(x, y) + 1;
    return side->terrain_view[cell_index(x, y)];
}

// Some interior neighbour is unknown to the side, or could hold a unit of
// type u that survives there.
bool explorable(a_side *side, int x, int y, int u)
{
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            continue;
        const int view = seen_terrain(side, nx, ny);
        // An unknown neighbour is enough by itself, because its terrain may turn out to be
        // passable.
        if (view == 0)
            return true;
        const int t = view - 1;
        // A positive ut_capacity_x passes the fit test whatever the unit's size; otherwise the
        // size must be within the terrain's capacity. Survival is required either way.
        if ((ut_capacity_x(u, t) > 0 || ut_size(u, t) <= t_capacity(t))
            && type_survives_in_terrain(u, t))
            return true;
    }
    return false;
}

// A cell of the theater that the side has never seen and that is worth
// exploring for the unit's type.
bool explorer_target(a_side *side, a_theater *theater, int x, int y, int u)
{
    // The area test comes first because it guards the cell lookups after it, and the neighbour
    // scan comes last so that it runs only for unseen cells of this theater. A side without a
    // terrain view has no targets at all.
    return in_area(x, y) && theater_at(side, x, y) == theater && side != nullptr
           && side->terrain_view != nullptr && side->terrain_view[cell_index(x, y)] == 0
           && explorable(side, x, y, u);
}

}  // namespace

// Returns 1 only for a type named exactly "villager"; the side and the last argument have no
// influence.
int need_this_type_to_collect(a_side *, int u, int)
{
    const char *name = u_type_name(u);
    return name != nullptr && strcmp(name, "villager") == 0 ? 1 : 0;
}

namespace {

// Test passed to search_around, which hands over only coordinates. The unit and the material
// therefore arrive through tmpunit and tmpmtype, which must be set before the search starts.
int collectable_here(int x, int y)
{
    int got = -1;
    if (can_extract_at(tmpunit, x, y, &got) && got == tmpmtype)
        return 1;
    // Reset so that a material reported by the extraction test cannot be taken for the result of
    // the loading test.
    got = -1;
    return can_load_at(tmpunit, x, y, &got) && got == tmpmtype ? 1 : 0;
}

}  // namespace

// Looks for the material m within 10 cells of the unit and gives it a collect task at the place
// found.
void assign_to_collection(a_side *side, a_unit *unit, int m)
{
    if (unit == nullptr)
        return;
    int x = unit->x, y = unit->y;
    tmpunit = unit;
    tmpmtype = static_cast<int16_t>(m);
    // When the search fails, the unit's own cell becomes the place, so the task still gets valid
    // coordinates whatever the search left in x and y.
    if (!search_around(unit->x, unit->y, 10, collectable_here, &x, &y, 1)) {
        x = unit->x;
        y = unit->y;
    }
    net_set_unit_plan_type(side, unit, PLAN_IMPROVING);
    net_set_collect_task(unit, m, x, y);
    if (debugm_on())
        debugm_printf("%s assigned to collecting %s at %d,%d\n", unit_desig(unit),
                      m_type_name(m), x, y);
}

// Collects the types that the unit could found a colony with, draws one and makes finding a spot
// for it the main goal. Without a candidate the unit gets a passive plan.
void assign_to_colonize(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return;
    // The buffer is sized by numutypes once and reused by later calls, so reset_roles must run
    // before the number of types changes. Each type is added at most once, which keeps count
    // within it.
    if (colonize_types == nullptr)
        colonize_types = static_cast<int *>(calloc(static_cast<size_t>(std::max<int>(numutypes, 1)),
                                                   sizeof(int)));
    const int u = unit->type;
    int count = 0;
    // A candidate must be creatable by u and allowed to the side, and must either be advanced or
    // be able to create u in turn.
    for (int t = 0; t < numutypes; ++t)
        if (uu_acp_to_create(u, t) > 0
            && side_may_build(side, t)
            && (u_advanced(t) || uu_acp_to_create(t, u) > 0))
            colonize_types[count++] = t;
    // Leaving here also keeps the draw below from being made over an empty range.
    if (count == 0) {
        net_set_unit_plan_type(side, unit, PLAN_PASSIVE);
        if (debugm_on())
            debugm_printf("%s cannot colonize, got passive plan instead\n", unit_desig(unit));
        return;
    }
    const int t = colonize_types[xrandom(count)];
    net_set_unit_plan_type(side, unit, PLAN_COLONIZING);
    give_goal(side, unit, GOAL_FIND_SPOT_TO_BUILD, {t});
    if (debugm_on())
        debugm_printf("%s will colonize by building %s\n", unit_desig(unit), u_type_name(t));
}

// The theater is the one the unit stands in. Outside any theater the unit keeps the defensive plan
// but gets no goal from here.
void assign_to_defense(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return;
    net_set_unit_plan_type(side, unit, PLAN_DEFENSIVE);
    a_theater *theater = theater_at(side, unit->x, unit->y);
    unit->theater = theater;
    if (theater == nullptr) {
        if (debugm_on())
            debugm_printf("%s now assigned to defense in no theater\n", unit_desig(unit));
        return;
    }
    count_assigned(theater, unit->type, 1);
    hold_theater(side, unit, theater);
    if (debugm_on())
        debugm_printf("%s now assigned to defense in %s\n", unit_desig(unit),
                      theater_name(theater));
}

void assign_to_defend_unit(a_unit *unit, a_unit *defended)
{
    if (unit == nullptr || defended == nullptr)
        return;
    net_set_unit_plan_type(unit->side, unit, PLAN_DEFENSIVE);
    // The goal names the defended unit by id, not by pointer. replan_if_too_many_defenders passes
    // over units with this goal, so such a guard is not sent away as surplus.
    give_goal(unit->side, unit, GOAL_OCCUPY, {defended->id});
    if (debugm_on())
        debugm_printf("%s assigned to occupy %s\n", unit_desig(unit), unit_desig(defended));
}

// Weighs the side's theaters that still have unexplored cells and draws one among the best. The
// placing inside it is left to assign_explorer_to_theater, which also accepts null when no theater
// qualifies.
void assign_to_exploration(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return;
    net_set_unit_plan_type(side, unit, PLAN_EXPLORATORY);
    unit->theater = nullptr;
    const int maxdim = std::max<int>(area.maxdim, 1);
    std::vector<Weighed> weighed;
    for (a_theater *theater : theaters_of(side)) {
        if (theater->size <= 0 || theater->unexplored <= 0)
            continue;
        // The weight starts as the unexplored percentage and is divided by a distance factor. With
        // size 400, 200 cells unexplored, distance 30 and maxdim 40, w is 50, d is 30 - 10 = 20
        // and c is 2, so w becomes 25. The home front would get 100.
        int64_t w = int64_t{theater->unexplored} * 100 / theater->size;
        const int d = std::max(0, distance(unit->x, unit->y, theater->x, theater->y)
                                      - isqrt(theater->size) / 2);
        const int c = std::max(1, static_cast<int>(int64_t{d} * 4 / maxdim));
        w /= c;
        if (theater == home_front(side))
            w *= 4;
        // Rounding down to tens makes near-equal theaters tie, so 25 and 28 both become 20 and the
        // draw below can spread explorers over them.
        w = w / 10 * 10;
        weighed.push_back({theater, saturated<int>(w)});
    }
    a_theater *chosen = nullptr;
    if (!weighed.empty()) {
        sort_by_weight(weighed);
        int ties = 0;
        // After the sort the best theaters stand at the front, so counting the leading equal
        // weights gives the range of the draw.
        while (ties < static_cast<int>(weighed.size()) && weighed[ties].weight == weighed[0].weight)
            ++ties;
        chosen = weighed[xrandom(ties)].theater;
    }
    assign_explorer_to_theater(side, unit, chosen);
}

// Takes the unit out of its present theater, then looks for an unseen cell in the new one to
// explore around. A null theater means only leaving the old one.
void assign_explorer_to_theater(a_side *side, a_unit *unit, a_theater *theater)
{
    if (unit == nullptr)
        return;
    const int u = unit->type;
    if (unit->theater != nullptr) {
        count_assigned(unit->theater, u, -1);
        unit->theater = nullptr;
    }
    if (theater == nullptr)
        return;
    bool found = false;
    int x = 0, y = 0;
    const int xspan = theater->xmax - theater->xmin, yspan = theater->ymax - theater->ymin;
    const int64_t tries = int64_t{2} * theater->size;
    for (int64_t i = 0; i < tries && !found; ++i) {
        const int x1 = xrandom(xspan);
        const int x2 = xrandom(xspan);
        const int y1 = xrandom(yspan);
        const int y2 = xrandom(yspan);
        // Averaging two draws favours cells near the middle of the box: with xmin 10, draws of 2
        // and 8 give x = 15. Up to twice the theater's size in tries are made.
        x = theater->xmin + (x1 + x2) / 2;
        y = theater->ymin + (y1 + y2) / 2;
        found = explorer_target(side, theater, x, y, u);
    }
    // The scan runs only if the draws all failed. It includes xmax and ymax and visits the whole
    // box, so a target is missed only if there is none.
    for (int cx = theater->xmin; cx <= theater->xmax && !found; ++cx)
        for (int cy = theater->ymin; cy <= theater->ymax && !found; ++cy)
            if (explorer_target(side, theater, cx, cy, u)) {
                found = true;
                x = cx;
                y = cy;
            }
    // The unit ends here in no theater and uncounted, since the theater is assigned only after a
    // target is found.
    if (!found) {
        if (debugm_on())
            debugm_printf("%s did not find anything to explore in %s\n", unit_desig(unit),
                          theater_name(theater));
        return;
    }
    unit->theater = theater;
    count_assigned(theater, u, 1);
    // The area to explore reaches half the square root of the theater's size each way: size 100
    // gives 5.
    const int half = isqrt(theater->size) / 2;
    give_goal(side, unit, GOAL_VICINITY_IS_KNOWN, {x, y, half, half});
    if (debugm_on())
        debugm_printf("%s now assigned to explore in %s, %dx%d area around %d,%d\n",
                      unit_desig(unit), theater_name(theater), half, half, x, y);
}

// Tries three places in turn: the home front if enemies are there, then the theater the unit
// stands in if enemies are there, then the theater with the highest weight.
void assign_to_offense(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return;
    net_set_unit_plan_type(side, unit, PLAN_OFFENSIVE);
    a_theater *home = home_front(side);
    if (home != nullptr && home->enemy_strength > 0) {
        unit->theater = home;
        // Here the whole square root serves as the half extent, so the goal covers more than
        // hold_theater would: a 10 by 10 home front gives 10 each way.
        const int w = isqrt(home->size);
        give_goal(side, unit, GOAL_VICINITY_IS_HELD, {home->x, home->y, w, w});
        if (debugm_on())
            debugm_printf("%s assigned to offensive in the home front\n", unit_desig(unit));
        return;
    }
    a_theater *here = theater_at(side, unit->x, unit->y);
    if (here != nullptr && here->enemy_strength > 0) {
        unit->theater = here;
        hold_theater(side, unit, here);
        if (debugm_on())
            debugm_printf("%s assigned to offensive in the theater where it's at now\n",
                          unit_desig(unit));
        return;
    }
    std::vector<Weighed> weighed;
    for (a_theater *theater : theaters_of(side)) {
        if (theater->enemy_strength <= 0 && theater->unexplored <= 0)
            continue;
        // An enemy_strength0 of 6 gives 120, or 60 when the theater is farther than half of
        // maxdim. With half its cells unexplored it gains 5 more, so exploration mainly decides
        // between theaters of similar strength.
        int64_t w = int64_t{theater->enemy_strength0} * 20;
        if (distance(unit->x, unit->y, theater->x, theater->y) > area.maxdim / 2)
            w /= 2;
        w += int64_t{theater->unexplored} * 10 / std::max<int32_t>(theater->size, 1);
        weighed.push_back({theater, saturated<int>(w)});
    }
    sort_by_weight(weighed);
    // With no theater worth weighing, the unit stays with the one it stands in, which may be null.
    a_theater *taken = weighed.empty() ? here : weighed[0].theater;
    unit->theater = taken;
    if (taken == nullptr) {
        if (debugm_on())
            debugm_printf("%s now assigned to offensive in no theater\n", unit_desig(unit));
        return;
    }
    count_assigned(taken, unit->type, 1);
    hold_theater(side, unit, taken);
    if (debugm_on()) {
        debugm_printf("%s now assigned to offensive in %s", unit_desig(unit), theater_name(taken));
        if (weighed.size() >= 2)
            debugm_printf(" (weight %d; runnerup was %s, weight %d)", weighed[0].weight,
                          theater_name(weighed[1].theater), weighed[1].weight);
        debugm_printf("\n");
    }
}

// Sets the plan type alone and, like the three support roles below, assigns neither a goal nor a
// theater itself.
void assign_to_explorer_construction(a_side *side, a_unit *unit)
{
    net_set_unit_plan_type(side, unit, PLAN_EXPLORATORY);
    if (debugm_on())
        debugm_printf("%s assigned to explorer construction\n", unit_desig(unit));
}

void assign_to_offense_support(a_side *side, a_unit *unit)
{
    net_set_unit_plan_type(side, unit, PLAN_OFFENSIVE);
}

void assign_to_colonization_support(a_side *side, a_unit *unit)
{
    net_set_unit_plan_type(side, unit, PLAN_COLONIZING);
}

void assign_to_defense_support(a_side *side, a_unit *unit)
{
    net_set_unit_plan_type(side, unit, PLAN_DEFENSIVE);
}

// Clearing the pointer makes the next assign_to_colonize allocate again, for the number of types
// in force by then.
void reset_roles()
{
    free(colonize_types);
    colonize_types = nullptr;
}
