// The victim search gathers facts about the searching side's own units once
// per search.  These tests hold it to the plain walks of the side's unit
// list: on random games of tests/plans/lib/victims-field.g (many blue units
// of every type, red and green units the blues see, some carried, agendas
// of hit, capture and move tasks aimed at seen and unseen cells, units off
// the map), the gathered facts equal the walks below, every rating is the
// same with the search open or closed, and whole searches give the same
// victim, the same generator state and the same number of draws.  The
// targets a side's units plan are kept from one search to the next: over
// passes between which units move, die, board, change sides and change
// their agendas (tasks pushed, popped, re-aimed in place at another cell
// or type, and records given back and taken again for other targets), the kept targets answer
// as the walks and the searches as the plain search.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/aiutil.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "plans/victim_index.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace victimsfasttest {
namespace {

// ---------------------------------------------------------------- the plain walks

// The units of the side's list whose type is advanced or can build on the
// side, in list order.
std::vector<a_guarded_unit> plain_guarded(a_side *side)
{
    std::vector<a_guarded_unit> out;
    for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next) {
        const int wt = w->type;
        if (wt < 0 || wt >= numutypes)
            continue;
        if (u_advanced(wt) != 0 || type_can_build(wt, side) != 0)
            out.push_back({wt, w->x, w->y});
    }
    return out;
}

// The task names (x, y) and the type u, or any type.
bool aims_at(const a_task *t, int u, int x, int y)
{
    return t->args[0] == x && t->args[1] == y && (t->args[2] == -1 || t->args[2] == u);
}

// The units of the side in play with a plan that have a hit-unit task at
// (x, y) against u; with capture, a capture task there, or such a hit-unit
// task when their type's capture entry against u is above 0.
int plain_planners(a_side *side, int u, int x, int y, bool capture)
{
    int n = 0;
    for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next) {
        if (!in_play(w) || w->plan == nullptr)
            continue;
        bool found = false;
        for (a_task *t = w->plan->tasks; t != nullptr && !found; t = t->next) {
            if (!aims_at(t, u, x, y))
                continue;
            if (t->type == TASK_HIT_UNIT)
                found = !capture || uu_capture(w->type, u) > 0;
            else if (t->type == TASK_CAPTURE)
                found = capture;
        }
        n += found ? 1 : 0;
    }
    return n;
}

bool same(const std::vector<a_guarded_unit> &a, const std::vector<a_guarded_unit> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// What a search leaves behind.
struct Outcome {
    int x, y, rating, utype, sidenum, occ, flags, dmg;
    int32_t state;
    uint64_t draws;
};

Outcome outcome(uint64_t draws_before)
{
    return {victim_x,      victim_y,     victim_rating, victim_utype,
            victim_sidenum, victim_occstatus, victim_flags, victim_dmgtypes,
            randstate,     random_draws - draws_before};
}

std::string text_of(const Outcome &o)
{
    return std::to_string(o.x) + "," + std::to_string(o.y) + " r" + std::to_string(o.rating)
           + " t" + std::to_string(o.utype) + " s" + std::to_string(o.sidenum) + " o"
           + std::to_string(o.occ) + " f" + std::to_string(o.flags) + " d"
           + std::to_string(o.dmg) + " state " + std::to_string(o.state) + " draws "
           + std::to_string(o.draws);
}

// The changes made to the game between two passes of searches.
enum class Change { Move, Die, Board, Side, Push, Pop, Reaim, Retype, Reuse, Count };

class VictimFastTest : public movetest::RulesTest {
  public:
    // A random game: the blues search, the reds and greens are seen.
    void build(uint32_t seed, bool wrapping = false)
    {
        reset_engine();
        sides.clear();
        load("victims-field", wrapping ? "((wrap true))" : nullptr);
        blues = side_n(1);
        reds = side_n(2);
        greens = side_n(3);
        for (a_side *side : sides)
            make_unit_view_table(side);
        rng.seed(seed);
        const char *names[] = {"raider", "scout", "brute", "camp", "barge", "beast", "tower", "lab"};
        auto any_type = [&]() { return utype(names[pick(8)]); };
        // Targets cluster in a small middle part of the field, so that
        // searches meet many of them and tasks share cells.
        auto cell = [&](int *x, int *y) {
            do {
                *x = 6 + pick(10);
                *y = 4 + pick(8);
            } while (!inside_area(*x, *y));
        };
        const int nred = 6 + pick(20), ngreen = pick(5), nblue = 10 + pick(40);
        for (int i = 0; i < nred + ngreen; ++i) {
            int x, y;
            cell(&x, &y);
            a_unit *e = place(any_type(), i < nred ? reds : greens, x, y);
            if (e->type == utype("barge") && pick(2) == 0) {
                a_unit *rider = planstest::carried(utype("scout"), reds, e);
                if (pick(2) == 0)
                    add_unit_view(blues, rider);
            }
            if (pick(5) != 0)
                add_unit_view(blues, e);
            targets.push_back({x, y, e->type});
        }
        for (int i = 0; i < nblue; ++i) {
            int x, y;
            cell(&x, &y);
            a_unit *b = nullptr;
            if (pick(15) == 0) {
                // Made but not on the map: on the side's list, not in play.
                b = create_unit(any_type(), 1);
                set_unit_side(b, blues);
            } else {
                b = place(any_type(), blues, x, y);
            }
            if (b->plan == nullptr)
                init_unit_plan(b);
            if (b->plan == nullptr)
                continue;
            for (int k = pick(5); k > 0; --k)
                push_random_task(b);
        }
    }

    int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

    // The reds on the map plan too.
    void give_reds_plans()
    {
        for (a_unit *w = reds->unithead->next; w != reds->unithead; w = w->next)
            if (w->plan == nullptr && in_play(w))
                init_unit_plan(w);
    }

    // A task in front of the unit's agenda.
    static void push_task(a_unit *b, int type, int x, int y, int u)
    {
        a_task *t = create_task(type);
        t->args[0] = x;
        t->args[1] = y;
        t->args[2] = u;
        t->args[3] = 2;
        t->next = b->plan->tasks;
        b->plan->tasks = t;
    }

    // Mostly hits and captures of seen or unseen targets, by their type or
    // any type, sometimes at another cell; moves to the same cells.
    void push_random_task(a_unit *b)
    {
        static const int types[] = {TASK_HIT_UNIT, TASK_HIT_UNIT, TASK_CAPTURE, TASK_CAPTURE,
                                    TASK_MOVE_TO};
        const int type = types[pick(5)];
        const Target &aim = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
        const int x = pick(6) == 0 ? pick(24) : aim.x;
        const int y = pick(6) == 0 ? pick(16) : aim.y;
        const int r = pick(10);
        push_task(b, type, x, y, r < 3 ? -1 : r < 8 ? aim.type : pick(numutypes));
    }

    // The blue units on the map, in list order.
    std::vector<a_unit *> blue_units() const
    {
        std::vector<a_unit *> out;
        for (a_unit *w = blues->unithead->next; w != blues->unithead; w = w->next)
            if (in_play(w))
                out.push_back(w);
        return out;
    }

    // The side's units on the map, in list order.
    std::vector<a_unit *> units_of(a_side *side) const
    {
        std::vector<a_unit *> out;
        for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next)
            if (in_play(w))
                out.push_back(w);
        return out;
    }

    a_unit *any_unit()
    {
        std::vector<a_unit *> all = units_of(blues), red = units_of(reds);
        all.insert(all.end(), red.begin(), red.end());
        return all.empty() ? nullptr : all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
    }

    // The first hit-unit or capture task of the unit's agenda, or null.
    static a_task *first_strike(a_unit *w)
    {
        for (a_task *t = w->plan != nullptr ? w->plan->tasks : nullptr; t != nullptr; t = t->next)
            if (t->type == TASK_HIT_UNIT || t->type == TASK_CAPTURE)
                return t;
        return nullptr;
    }

    // One change of the kind to a random unit; false when it found none
    // to make.  A re-aimed task keeps its record and takes another cell; a
    // reused record is given back and taken again by the next task pushed.
    bool change(Change c, int *reaimed, int *reused)
    {
        for (int tries = 0; tries < 30; ++tries) {
            a_unit *w = any_unit();
            if (w == nullptr)
                return false;
            switch (c) {
            case Change::Move:
                if (w->transport != nullptr || u_speed(w->type) <= 0)
                    break;
                leave_cell(w);
                for (int x = 6 + pick(10), y = 4 + pick(8); enter_cell(w, x, y) != 1;) {
                    x = 6 + pick(10);
                    y = 4 + pick(8);
                }
                return true;
            case Change::Die:
                kill_unit(w, -1);
                return true;
            case Change::Board: {
                std::vector<a_unit *> all = units_of(blues), red = units_of(reds);
                all.insert(all.end(), red.begin(), red.end());
                for (a_unit *t : all) {
                    if (t == w || w->transport != nullptr || w->occupant != nullptr
                        || t->transport != nullptr || !can_occupy(w, t))
                        continue;
                    leave_cell(w);
                    enter_transport(w, t);
                    if (w->transport == t)
                        return true;
                    EXPECT_EQ(enter_cell(w, t->x, t->y), 1);
                }
                break;
            }
            case Change::Side:
                set_unit_side(w, w->side == blues ? reds : blues);
                return true;
            case Change::Push:
                if (w->plan == nullptr)
                    break;
                push_random_task(w);
                return true;
            case Change::Pop:
                if (w->plan == nullptr || w->plan->tasks == nullptr)
                    break;
                pop_task(w->plan);
                return true;
            case Change::Reaim:
                if (a_task *t = first_strike(w)) {
                    const Target &aim =
                        targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
                    if (t->args[0] == aim.x && t->args[1] == aim.y)
                        break;
                    t->args[0] = aim.x;
                    t->args[1] = aim.y;
                    ++*reaimed;
                    return true;
                }
                break;
            case Change::Retype:
                // Only the type aimed at: any or another.
                if (a_task *t = first_strike(w)) {
                    const int u = t->args[2] == -1 ? pick(numutypes) : -1;
                    t->args[2] = u;
                    return true;
                }
                break;
            case Change::Reuse:
                if (w->plan == nullptr || w->plan->tasks == nullptr
                    || first_strike(w) != w->plan->tasks)
                    break;
                {
                    a_task *gone = w->plan->tasks;
                    const int gx = gone->args[0], gy = gone->args[1];
                    pop_task(w->plan);
                    push_random_task(w);
                    if (w->plan->tasks == gone && (gone->args[0] != gx || gone->args[1] != gy))
                        ++*reused;
                }
                return true;
            case Change::Count:
                break;
            }
        }
        return false;
    }

    // With a search of the side open, its planners at every cell a task of
    // either side names, and at a cell none does, for every type, equal
    // the walks.
    void expect_kept_targets_as_walked(a_side *side)
    {
        std::vector<a_unit *> mine = units_of(side);
        if (mine.empty())
            return;
        std::vector<std::pair<int, int>> cells{{23, 15}};
        for (a_side *s : {blues, reds})
            for (a_unit *w = s->unithead->next; w != s->unithead; w = w->next)
                for (a_task *t = w->plan != nullptr ? w->plan->tasks : nullptr; t != nullptr;
                     t = t->next)
                    cells.emplace_back(t->args[0], t->args[1]);
        const victim_search_scope search(mine.front());
        for (const auto &[x, y] : cells)
            for (int u = 0; u < numutypes; ++u)
                for (bool capture : {false, true})
                    ASSERT_EQ(search_planners(side, u, x, y, capture),
                              plain_planners(side, u, x, y, capture))
                        << "side " << side_number(side) << " type " << u << " at " << x << ","
                        << y << (capture ? " capture" : " hit");
    }

    struct Target {
        int x, y, type;
    };
    std::mt19937 rng;
    std::vector<Target> targets;
    a_side *blues = nullptr, *reds = nullptr, *greens = nullptr;
};

constexpr uint32_t kStates = 20;
constexpr int kFlagSets[] = {0, VICTIM_CAPTURABLE, VICTIM_ENCOUNTER,
                             VICTIM_CAPTURABLE | VICTIM_SHAKEABLE};

// tmpunit's ratings of every view under every occupancy status and set of
// flags.
std::vector<int> ratings_of(const std::vector<a_unit_view *> &views)
{
    std::vector<int> ratings;
    for (a_unit_view *v : views)
        for (int occ = cannot_have_occs; occ <= definitely_has_no_occs; ++occ)
            for (int flags : kFlagSets)
                ratings.push_back(rate_victim(v, occ, flags));
    return ratings;
}

// The facts an open search gathers are those of the plain walks as the
// units stand when it opens, and a closed search (or a search of another
// side) gathers none.
TEST_F(VictimFastTest, GatheredFactsEqualThePlainWalks)
{
    int counted = 0;
    for (uint32_t seed = 1; seed <= kStates; ++seed) {
        build(seed);
        SCOPED_TRACE("state " + std::to_string(seed));
        a_unit *searcher = blue_units().front();
        EXPECT_EQ(search_guarded_units(blues), nullptr);
        // Between two searches a lab is made and a guarded unit moves: the
        // second search sees both.
        for (int round = 0; round < 2; ++round) {
            const victim_search_scope search(searcher);
            EXPECT_EQ(search_guarded_units(reds), nullptr);
            const std::vector<a_guarded_unit> *guarded = search_guarded_units(blues);
            ASSERT_NE(guarded, nullptr);
            EXPECT_TRUE(same(*guarded, plain_guarded(blues))) << "round " << round;
            EXPECT_FALSE(guarded->empty());
            EXPECT_EQ(search_planners(reds, 0, targets[0].x, targets[0].y, false), -1);
            // Every type at every cell that a task or a seen unit names,
            // and a few cells that none does.
            std::vector<std::pair<int, int>> cells;
            for (const Target &t : targets)
                cells.emplace_back(t.x, t.y);
            for (a_unit *w = blues->unithead->next; w != blues->unithead; w = w->next)
                for (a_task *t = w->plan != nullptr ? w->plan->tasks : nullptr; t != nullptr;
                     t = t->next)
                    cells.emplace_back(t->args[0], t->args[1]);
            cells.emplace_back(-1, -1);
            cells.emplace_back(23, 15);
            for (const auto &[x, y] : cells) {
                for (int u = 0; u < numutypes; ++u) {
                    for (bool capture : {false, true}) {
                        const int want = plain_planners(blues, u, x, y, capture);
                        ASSERT_EQ(search_planners(blues, u, x, y, capture), want)
                            << "round " << round << " type " << u << " at " << x << "," << y
                            << (capture ? " capture" : " hit");
                        ASSERT_EQ(capture ? n_planning_to_capture_type_at(blues, u, x, y)
                                          : n_planning_to_hit_type_at(blues, u, x, y),
                                  want);
                        counted += want > 1 ? 1 : 0;
                    }
                }
            }
            if (round == 0) {
                // Each searcher of the next round also plans to hit any
                // type at the first target's cell.
                for (a_unit *w : blue_units())
                    if (w->plan != nullptr)
                        push_task(w, TASK_HIT_UNIT, targets[0].x, targets[0].y, -1);
                place(utype("lab"), blues, 12, 8);
                for (a_unit *w : blue_units()) {
                    if (w->type == utype("camp") && w->transport == nullptr) {
                        leave_cell(w);
                        EXPECT_EQ(enter_cell(w, 7, 5), 1);
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(search_guarded_units(blues), nullptr);
        EXPECT_EQ(search_planners(blues, 0, targets[0].x, targets[0].y, false), -1);
    }
    // Many cells are planned against by several units at once.
    EXPECT_GT(counted, 500);
}

// Every view the blues have is rated alike by a third of the blue units,
// with the search open and closed; the ratings vary with the guarded units
// near the view and with the planners of the view, so both facts are
// exercised.
TEST_F(VictimFastTest, RatingsEqualWithTheSearchOpenOrClosed)
{
    int guarded_near = 0, planned = 0, rated = 0;
    for (uint32_t seed = 1; seed <= kStates; ++seed) {
        build(seed);
        SCOPED_TRACE("state " + std::to_string(seed));
        std::vector<a_unit_view *> views;
        for (const Target &t : targets)
            for (a_unit_view *v = unit_view_at(blues, t.x, t.y); v != nullptr;
                 v = unit_view_next(blues, t.x, t.y, v))
                views.push_back(v);
        for (a_unit_view *v : views) {
            if (plain_planners(blues, v->type, v->x, v->y, false)
                    + plain_planners(blues, v->type, v->x, v->y, true)
                > 1)
                ++planned;
            for (const a_guarded_unit &w : plain_guarded(blues))
                if (could_damage(v->type, w.type)
                    && distance(w.x, w.y, v->x, v->y) <= type_hit_range_max(v->type, w.type))
                    ++guarded_near;
        }
        auto rate_all = [&views]() { return ratings_of(views); };
        const std::vector<a_unit *> searchers = blue_units();
        for (size_t i = 0; i < searchers.size(); i += 3) {
            a_unit *searcher = searchers[i];
            tmpunit = searcher;
            const uint64_t before = random_draws;
            const int32_t state = randstate;
            const std::vector<int> plain = rate_all();
            std::vector<int> fast;
            {
                const victim_search_scope search(searcher);
                fast = rate_all();
            }
            ASSERT_EQ(fast, plain) << "unit " << searcher->id;
            EXPECT_EQ(randstate, state);
            EXPECT_EQ(random_draws, before);
            rated += static_cast<int>(fast.size());
        }
    }
    EXPECT_GT(rated, 10000);
    EXPECT_GT(guarded_near, 20);
    EXPECT_GT(planned, 15);
}

// Whole searches by every blue unit in turn, each one compared with the
// same search walked with no facts gathered, from the same generator
// state.  Each search gives its unit tasks that the next searches count,
// so a fact kept from an earlier search would show.
TEST_F(VictimFastTest, SearchesEqualThePlainSearchInSequence)
{
    int found = 0, searches = 0;
    for (uint32_t seed = 1; seed <= kStates; ++seed) {
        build(seed);
        SCOPED_TRACE("state " + std::to_string(seed));
        init_xrandom(static_cast<int>(seed));
        for (a_unit *searcher : blue_units()) {
            const int radius = 1 + pick(6);
            // No search is left open to answer for the plain one.
            ASSERT_EQ(search_guarded_units(blues), nullptr);
            ASSERT_EQ(search_planners(blues, 0, 0, 0, false), -1);
            const int32_t start = randstate;
            uint64_t before = random_draws;
            tmpunit = searcher;
            victim_rating = 0;
            int rx = 0, ry = 0;
            limited_search_around(searcher->x, searcher->y, radius, ai_victim_here, &rx, &ry, 1,
                                  5);
            const Outcome plain = outcome(before);
            randstate = start;
            before = random_draws;
            const int went = ai_go_after_victim(searcher, radius, 0);
            const Outcome fast = outcome(before);
            ASSERT_EQ(text_of(fast), text_of(plain)) << "unit " << searcher->id;
            found += went;
            ++searches;
        }
    }
    EXPECT_GT(searches, 300);
    EXPECT_GT(found, 100);
}

// The ring search by the side's marks of cells holding views against the
// plain ring search, from the same generator state: on a bounded and on a
// wrapping field, from every blue unit and from cells near the edges,
// radii from none to past the whole field and limits from 1 to 6, the same
// victim, the same generator state and the same number of draws.
TEST_F(VictimFastTest, RingSearchByMarksEqualsThePlainRingSearch)
{
    int found = 0, searches = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const bool wrapping = seed % 2 == 0;
        build(seed, wrapping);
        SCOPED_TRACE("state " + std::to_string(seed) + (wrapping ? " wrapping" : ""));
        init_xrandom(static_cast<int>(seed));
        std::vector<std::pair<int, int>> centres;
        for (a_unit *searcher : blue_units())
            centres.emplace_back(searcher->x, searcher->y);
        for (int i = 0; i < 10; ++i)
            centres.emplace_back(pick(3) == 0 ? 0 : area.width - 1 - pick(2), 1 + pick(area.height - 2));
        const std::vector<a_unit *> searchers = blue_units();
        for (size_t i = 0; i < centres.size(); ++i) {
            const auto [x0, y0] = centres[i];
            if (!inside_area(x0, y0))
                continue;
            tmpunit = searchers[i % searchers.size()];
            const int radius = pick(4) == 0 ? pick(40) - 1 : 1 + pick(12);
            const int limit = 1 + pick(6);
            const int32_t start = randstate;
            uint64_t before = random_draws;
            victim_rating = 0;
            int rx = 0, ry = 0;
            limited_search_around(x0, y0, radius, ai_victim_here, &rx, &ry, 1, limit);
            const Outcome plain = outcome(before);
            randstate = start;
            before = random_draws;
            victim_rating = 0;
            victim_ring_search(x0, y0, radius, limit);
            const Outcome marked = outcome(before);
            ASSERT_EQ(text_of(marked), text_of(plain))
                << "at " << x0 << "," << y0 << " radius " << radius << " limit " << limit;
            found += victim_rating > 0;
            ++searches;
        }
    }
    EXPECT_GT(searches, 200);
    EXPECT_GT(found, 60);
}



// Passes of searches by the blues and the reds, with the game changed
// between passes (every kind of change in every pass), each search from
// the state the plain search started from.  After each pass's changes the
// kept targets of each side are held to the walks at every cell a task
// names, before any search walks the agendas again.  Each side then sees
// some units again, so that the cells' side numbers the search reads
// follow views that move and change sides.
TEST_F(VictimFastTest, KeptTargetsFollowTheGameAcrossPasses)
{
    int found = 0, searches = 0, reaimed = 0, reused = 0, views_turned = 0;
    int changes[static_cast<int>(Change::Count)] = {};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        build(seed, seed % 3 == 0);
        SCOPED_TRACE("state " + std::to_string(seed));
        init_xrandom(static_cast<int>(seed));
        // The reds plan too, and see the blues where they stand now.
        give_reds_plans();
        for (a_unit *w : blue_units())
            if (pick(2) == 0)
                add_unit_view(reds, w);
        for (int pass = 0; pass < 5; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            // Many units at once go for the cells of the first targets,
            // by their type or any type.
            if (pass == 1)
                for (a_unit *w : units_of(blues))
                    if (w->plan != nullptr) {
                        const Target &aim = targets[static_cast<size_t>(pick(2))];
                        push_task(w, TASK_HIT_UNIT, aim.x, aim.y, pick(2) == 0 ? -1 : aim.type);
                    }
            for (a_side *side : {blues, reds}) {
                for (a_unit *searcher : units_of(side)) {
                    if (searcher->plan == nullptr)
                        continue;
                    const int radius = 1 + pick(6);
                    const int32_t start = randstate;
                    uint64_t before = random_draws;
                    tmpunit = searcher;
                    victim_rating = 0;
                    int rx = 0, ry = 0;
                    limited_search_around(searcher->x, searcher->y, radius, ai_victim_here, &rx,
                                          &ry, 1, 5);
                    const Outcome plain = outcome(before);
                    randstate = start;
                    before = random_draws;
                    found += ai_go_after_victim(searcher, radius, 0);
                    ASSERT_EQ(text_of(outcome(before)), text_of(plain))
                        << "unit " << searcher->id << " of side " << side_number(side);
                    ++searches;
                }
            }
            for (int i = 0; i < 12; ++i) {
                const Change c = static_cast<Change>(i % static_cast<int>(Change::Count));
                if (change(c, &reaimed, &reused))
                    ++changes[static_cast<int>(c)];
            }
            for (a_side *side : {blues, reds})
                expect_kept_targets_as_walked(side);
            // Each side sees again some units of every side, its own
            // among them: views move, and views of units that went over
            // take their new side's number.
            for (a_side *seer : {blues, reds})
                for (a_side *seen : {blues, reds, greens})
                    for (a_unit *w : units_of(seen)) {
                        if (pick(3) == 0)
                            continue;
                        a_unit_view *v = unit_view_with_id(seer, w->id);
                        const bool turned = v != nullptr && v->siden != side_number(w->side);
                        add_unit_view(seer, w);
                        views_turned += turned;
                    }
            // Then only the type some task aims at changes.
            for (int i = 0; i < 3; ++i) {
                if (change(Change::Retype, &reaimed, &reused))
                    ++changes[static_cast<int>(Change::Retype)];
                for (a_side *side : {blues, reds})
                    expect_kept_targets_as_walked(side);
            }
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(searches, 800);
    EXPECT_GT(found, 150);
    for (int c = 0; c < static_cast<int>(Change::Count); ++c)
        EXPECT_GT(changes[c], 20) << "change " << c;
    // Tasks re-aimed in place, and task records taken again for another
    // cell, that the kept targets held.
    EXPECT_GT(reaimed, 20);
    EXPECT_GT(reused, 20);
    // Views seen again after their units changed sides.
    EXPECT_GT(views_turned, 20);
}

// The kept targets look again at the whole side only when one of its
// units could have gained a strike other than by add_task: a strike task
// made and put on an agenda directly, a unit made, or a unit gone over
// from another side with its agenda.  A strike given by add_task (made
// before the last search and given after it, or made and given between
// two searches) takes its unit in.
TEST_F(VictimFastTest, UnitsGainingAStrikeAreFoundWhenTheirSideIsSearchedAgain)
{
    int given = 0, gone_over = 0, spliced = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        build(seed, seed % 2 == 0);
        SCOPED_TRACE("state " + std::to_string(seed));
        give_reds_plans();
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // A unit of each side that plans no strike yet.
            for (a_side *side : {blues, reds}) {
                a_unit *idle = nullptr;
                for (a_unit *w : units_of(side))
                    if (w->plan != nullptr && in_play(w) && first_strike(w) == nullptr)
                        idle = w;
                if (idle == nullptr)
                    continue;
                const Target &aim =
                    targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
                a_task *strike = create_task(pick(2) == 0 ? TASK_HIT_UNIT : TASK_CAPTURE);
                strike->args[0] = aim.x;
                strike->args[1] = aim.y;
                strike->args[2] = pick(2) == 0 ? -1 : aim.type;
                strike->args[3] = 2;
                // Searched between the task's making and its giving.
                expect_kept_targets_as_walked(side);
                add_task(idle, 0, strike);
                expect_kept_targets_as_walked(side);
                ++given;
            }
            // Two units of each side that plan no strike: one is given a
            // strike by add_task, the other has one made and put at the
            // head of its agenda directly, between two searches.
            for (a_side *side : {blues, reds}) {
                std::vector<a_unit *> idle;
                for (a_unit *w : units_of(side))
                    if (w->plan != nullptr && first_strike(w) == nullptr)
                        idle.push_back(w);
                if (idle.size() < 2)
                    continue;
                const size_t k = static_cast<size_t>(pick(static_cast<int>(idle.size()) - 1));
                expect_kept_targets_as_walked(side);
                const Target &aim =
                    targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
                a_task *strike = create_task(TASK_HIT_UNIT);
                strike->args[0] = aim.x;
                strike->args[1] = aim.y;
                strike->args[2] = -1;
                strike->args[3] = 2;
                add_task(idle[k], 0, strike);
                push_task(idle[k + 1], pick(2) == 0 ? TASK_HIT_UNIT : TASK_CAPTURE, aim.x, aim.y,
                          pick(2) == 0 ? -1 : aim.type);
                expect_kept_targets_as_walked(side);
                ++spliced;
            }
            // A unit with a strike goes over to the other side.
            for (a_unit *w : units_of(blues))
                if (in_play(w) && first_strike(w) != nullptr && pick(3) == 0) {
                    expect_kept_targets_as_walked(reds);
                    set_unit_side(w, reds);
                    expect_kept_targets_as_walked(reds);
                    expect_kept_targets_as_walked(blues);
                    ++gone_over;
                    break;
                }
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(given, 40);
    EXPECT_GT(gone_over, 5);
    EXPECT_GT(spliced, 25);
}

// A side searched again after more strikes were given than the notes of
// them keep: a unit given its strike among the notes dropped since is
// still found.
TEST_F(VictimFastTest, UnitsGivenStrikesLongAgoAreFoundAfterManyStrikes)
{
    int found = 0, tried = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        build(seed, false);
        SCOPED_TRACE("state " + std::to_string(seed));
        std::vector<a_unit *> idle;
        for (a_unit *w : units_of(blues))
            if (w->plan != nullptr && first_strike(w) == nullptr)
                idle.push_back(w);
        if (idle.size() < 2)
            continue;
        expect_kept_targets_as_walked(blues);
        const Target &aim = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
        auto give = [&](a_unit *w, int x, int y) {
            a_task *strike = create_task(TASK_HIT_UNIT);
            strike->args[0] = x;
            strike->args[1] = y;
            strike->args[2] = -1;
            add_task(w, 0, strike);
        };
        give(idle[0], aim.x, aim.y);
        // Far more strikes, all of them to one other unit at one other
        // cell.
        for (int i = 0; i < 1200; ++i)
            give(idle[1], 23, 15);
        expect_kept_targets_as_walked(blues);
        const victim_search_scope search(idle[0]);
        found += search_planners(blues, aim.type, aim.x, aim.y, false) > 0 ? 1 : 0;
        ++tried;
    }
    EXPECT_EQ(found, tried);
    EXPECT_GE(tried, 4);
}

// The side's valuable units a search reads, against the walk of its list,
// from one search to the next while units of every side are made, die
// (their records given back at once or later), change side or type, and
// move or board.
TEST_F(VictimFastTest, GuardedUnitsFollowTheSideAcrossSearches)
{
    const char *names[] = {"raider", "scout", "brute", "camp", "barge", "beast", "tower", "lab"};
    int compared = 0, flushed = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        build(seed, seed % 2 == 0);
        SCOPED_TRACE("state " + std::to_string(seed));
        int reaimed = 0, reused = 0;
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (a_side *side : {blues, reds}) {
                const std::vector<a_unit *> mine = units_of(side);
                if (mine.empty())
                    continue;
                const victim_search_scope search(mine[static_cast<size_t>(pick(static_cast<int>(mine.size())))]);
                const std::vector<a_guarded_unit> *guarded = search_guarded_units(side);
                ASSERT_NE(guarded, nullptr);
                ASSERT_TRUE(same(*guarded, plain_guarded(side)))
                    << "side " << side_number(side) << ": " << guarded->size() << " against "
                    << plain_guarded(side).size();
                ++compared;
            }
            switch (round % 6) {
            case 0: {
                int x = 0, y = 0;
                do {
                    x = 6 + pick(10);
                    y = 4 + pick(8);
                } while (!inside_area(x, y));
                place(utype(pick(2) == 0 ? "lab" : "camp"), pick(2) == 0 ? blues : reds, x, y);
                break;
            }
            case 1:
            case 2:
                change(pick(2) == 0 ? Change::Die : Change::Side, &reaimed, &reused);
                break;
            case 3:
                if (a_unit *w = any_unit())
                    change_unit_type(w, utype(names[pick(8)]), -1, nullptr);
                break;
            case 4:
                change(pick(2) == 0 ? Change::Move : Change::Board, &reaimed, &reused);
                break;
            default:
                break;
            }
            // Records of the dead are given back now and then, between
            // searches with nothing else changed.
            if (pick(3) == 0) {
                flush_dead_units();
                ++flushed;
            }
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(flushed, 60);
}

// What a search works out once about the searcher, and about the views of
// one type and side, holds for that search only.  Over passes between
// which units move, die, board and change sides, every blue and red unit
// in turn rates every view its side has, with a search open and with none;
// between two searches by the same unit its hit points and fuel change and
// one of its side's guarded units moves, so a rating remembered from the
// unit's last search, or from another unit's, would show.
TEST_F(VictimFastTest, RememberedRatingsHoldForOneSearchOnly)
{
    int rated = 0, differed = 0, changed = 0;
    auto ratings_by = [](a_unit *searcher, const std::vector<a_unit_view *> &views) {
        tmpunit = searcher;
        return ratings_of(views);
    };
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        build(seed, seed % 3 == 0);
        SCOPED_TRACE("state " + std::to_string(seed));
        give_reds_plans();
        for (a_unit *w : blue_units())
            if (pick(2) == 0)
                add_unit_view(reds, w);
        int reaimed = 0, reused = 0;
        for (int pass = 0; pass < 4; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            for (a_side *side : {blues, reds}) {
                std::vector<a_unit_view *> views;
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x)
                        for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
                             v = unit_view_next(side, x, y, v))
                            views.push_back(v);
                const std::vector<a_unit *> searchers = units_of(side);
                for (size_t i = static_cast<size_t>(pass % 2); i < searchers.size(); i += 2) {
                    a_unit *searcher = searchers[i];
                    std::vector<int> first;
                    for (int round = 0; round < 2; ++round) {
                        const uint64_t draws = random_draws;
                        const std::vector<int> plain = ratings_by(searcher, views);
                        std::vector<int> remembered;
                        {
                            const victim_search_scope search(searcher);
                            remembered = ratings_by(searcher, views);
                        }
                        ASSERT_EQ(remembered, plain)
                            << "unit " << searcher->id << " of side " << side_number(side)
                            << " search " << round;
                        ASSERT_EQ(random_draws, draws);
                        rated += static_cast<int>(plain.size());
                        if (round == 1) {
                            differed += plain != first ? 1 : 0;
                            break;
                        }
                        first = plain;
                        // Between the unit's two searches: its hit points
                        // and fuel, and where a guarded unit of its side
                        // stands.
                        searcher->hp2 = static_cast<int16_t>(1 + pick(u_hp_max(searcher->type)));
                        if (searcher->supply != nullptr && nummtypes > 0)
                            searcher->supply[0] = static_cast<int16_t>(pick(9));
                        for (a_unit *w : units_of(side)) {
                            if (!valuable_type(w->type, side) || w->transport != nullptr
                                || w->occupant != nullptr || pick(3) != 0)
                                continue;
                            leave_cell(w);
                            for (int x = 6 + pick(10), y = 4 + pick(8); enter_cell(w, x, y) != 1;) {
                                x = 6 + pick(10);
                                y = 4 + pick(8);
                            }
                            break;
                        }
                    }
                }
            }
            for (int i = 0; i < 8; ++i) {
                const Change c = static_cast<Change>(i % 4);  // move, die, board, side
                changed += change(c, &reaimed, &reused) ? 1 : 0;
            }
            // The sides see the units again where they stand now.
            for (a_side *seer : {blues, reds})
                for (a_side *seen : {blues, reds, greens})
                    for (a_unit *w : units_of(seen))
                        if (pick(2) == 0)
                            add_unit_view(seer, w);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(rated, 100000);
    // The changes between a unit's two searches often change its ratings.
    EXPECT_GT(differed, 100);
    EXPECT_GT(changed, 200);
}

// A form read between two searches may change the tables that the kept
// answers about busy cells (whether a planner's hit counts as a capture)
// and the kept units that may be valuable (whether a type is advanced, or
// makes and builds some type) were worked out from.  Each change in turn,
// with the units and their agendas as they were: many units of both sides
// aim at the first targets' cells, so their answers are kept; after each
// change the kept targets of both sides answer as the walks, the guarded
// units of both are the walk's, and each change alters some of the walks'
// answers.
TEST_F(VictimFastTest, KeptFactsFollowTablesReadBetweenSearches)
{
    struct TableChange {
        const char *what;
        std::vector<const char *> forms;
    };
    const TableChange changes[] = {
        {"no hit takes a unit over", {"(table capture-chance (u* u* 0))"}},
        {"every hit may take a unit over", {"(table capture-chance (u* u* 50))"}},
        {"scouts are advanced", {"(add scout advanced true)"}},
        {"raiders make and build brutes",
         {"(table acp-to-create (raider brute 1))", "(table acp-to-build (raider brute 1))"}},
    };
    constexpr size_t kChanges = std::size(changes);
    int altered[kChanges] = {};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        build(seed, seed % 2 == 0);
        SCOPED_TRACE("state " + std::to_string(seed));
        give_reds_plans();
        for (a_side *side : {blues, reds})
            for (a_unit *w : units_of(side))
                if (w->plan != nullptr) {
                    const Target &aim = targets[static_cast<size_t>(pick(2))];
                    push_task(w, TASK_HIT_UNIT, aim.x, aim.y, pick(2) == 0 ? -1 : aim.type);
                }
        // What the walks answer for the side: its planners at the first
        // targets' cells, by type, then its guarded units.
        auto walked_facts = [&](a_side *side) {
            std::vector<int> out;
            for (size_t i = 0; i < 2; ++i)
                for (int u = 0; u < numutypes; ++u)
                    for (bool capture : {false, true})
                        out.push_back(plain_planners(side, u, targets[i].x, targets[i].y, capture));
            for (const a_guarded_unit &w : plain_guarded(side))
                out.insert(out.end(), {w.type, w.x, w.y});
            return out;
        };
        std::vector<int> was[2];
        for (size_t step = 0; step <= kChanges; ++step) {
            SCOPED_TRACE(step == 0 ? "as loaded" : changes[step - 1].what);
            if (step > 0)
                for (const char *form : changes[step - 1].forms)
                    planstest::read_in_play(form);
            for (size_t k = 0; k < 2; ++k) {
                a_side *side = k == 0 ? blues : reds;
                const std::vector<a_unit *> mine = units_of(side);
                ASSERT_FALSE(mine.empty());
                expect_kept_targets_as_walked(side);
                {
                    const victim_search_scope search(mine.front());
                    const std::vector<a_guarded_unit> *guarded = search_guarded_units(side);
                    ASSERT_NE(guarded, nullptr);
                    ASSERT_TRUE(same(*guarded, plain_guarded(side)))
                        << "side " << side_number(side) << ": " << guarded->size()
                        << " against " << plain_guarded(side).size();
                }
                std::vector<int> now = walked_facts(side);
                if (step > 0)
                    altered[step - 1] += now != was[k] ? 1 : 0;
                was[k] = std::move(now);
            }
            if (HasFatalFailure())
                return;
        }
    }
    // Each change alters the walks' answers for most sides of most games.
    for (size_t i = 0; i < kChanges; ++i)
        EXPECT_GE(altered[i], 8) << changes[i].what;
}

}  // namespace
}  // namespace victimsfasttest
