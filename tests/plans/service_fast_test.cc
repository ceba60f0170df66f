// The searches for a supplier and a repairer near a unit look only at the
// units that can matter instead of walking the whole unit list for every
// question, and the searches for a supplier's cell and a cell to explore
// look at no cell when none in reach can pass.  Here the plain walks they replace are kept as the reference,
// and on random games (several sides with random trust, units of every
// kind at random places, in transports, with random stocks, some
// incomplete, some dead, on a flat and on a wrapping area, changed between
// rounds) every answer, every generator state and every draw count must be
// the same.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/tables.h"
#include "core/util.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "setup/init.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/reference_walks.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace servicefast {
namespace {

// ---- The plain forms: one walk of unitlist per question ----

using pelko_test::plain_can_be_resupplied;
using pelko_test::plain_find_supply_site;

int plain_candidate_reachable(int t, a_unit *repairer, int range)
{
    const int rt = repairer->type, rx = repairer->x, ry = repairer->y;
    const bool enters = type_can_occupy_empty_type(t, rt) != 0;
    if (range < 0 && !enters)
        return 0;
    if (range == 0 && !(type_survives_in_cell(t, rx, ry) && type_can_occupy_cell(t, rx, ry))
        && !enters)
        return 0;
    if (range > 0) {
        int fx = 0, fy = 0;
        return search_around(rx, ry, range, direct_access_to, &fx, &fy, 1) ? 1 : 0;
    }
    return direct_access_to(rx, ry) ? 1 : 0;
}

int plain_repair_source_reachable(a_unit *unit)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return 0;
    const int t = unit->type;
    if (will_be_auto_repaired == nullptr || will_be_auto_repaired[t] == 0)
        return 0;
    const int r = real_operating_range_best(unit);
    tmpunit = unit;
    for (a_unit *repairer = unitlist; repairer != nullptr; repairer = repairer->unitlist_next) {
        if (!in_play(repairer) || !completed(repairer) || !unit_trusts_unit(repairer, unit)
            || uu_auto_repair(repairer->type, t) <= 0)
            continue;
        const int range = uu_auto_repair_range(repairer->type, t);
        if (distance(unit->x, unit->y, repairer->x, repairer->y) > r + std::max(range, 0))
            continue;
        return plain_candidate_reachable(t, repairer, range);
    }
    return 0;
}

int plain_repair_site(int x, int y)
{
    a_unit *unit = tmpunit;
    const int u = unit->type;
    if (will_be_auto_repaired == nullptr || !will_be_auto_repaired[u] || !direct_access_to(x, y))
        return 0;
    for (a_unit *rep = unitlist; rep != nullptr; rep = rep->unitlist_next) {
        if (!in_play(rep) || !completed(rep) || !unit_trusts_unit(rep, unit))
            continue;
        const int r = rep->type;
        if (uu_auto_repair(r, u) <= 0)
            continue;
        const int range = uu_auto_repair_range(r, u);
        if (distance(rep->x, rep->y, x, y) > (range < 0 ? 0 : range))
            continue;
        const bool boards = type_can_occupy_empty_type(u, r) != 0;
        const bool stays = type_survives_in_cell(u, x, y) && type_can_occupy_cell(u, x, y);
        return (range >= 0 || boards) && (range != 0 || stays || boards);
    }
    return 0;
}

int plain_find_repair_site(a_unit *unit, int *x, int *y)
{
    tmpunit = unit;
    tmpside = unit->side;
    return search_around(unit->x, unit->y, real_operating_range_best(unit), plain_repair_site, x,
                         y, 1);
}

int plain_find_exploration_cell(a_unit *unit, int range, int *x, int *y)
{
    tmpunit = unit;
    tmpside = unit->side;
    return search_around(unit->x, unit->y, range, exploration_cell_here, x, y, 1);
}

// What one call answered and what it did to the generator.
struct Call {
    int answer = 0, x = 0, y = 0;
    int32_t state = 0;
    uint64_t draws = 0;
    a_unit *scratch = nullptr;
};

// Runs fn from the generator state start.
template <typename Fn> Call run_from(int32_t start, Fn fn)
{
    Call c;
    randstate = start;
    const uint64_t before = random_draws;
    c.answer = fn(&c.x, &c.y);
    c.state = randstate;
    c.draws = random_draws - before;
    c.scratch = tmpunit;
    return c;
}

// ---- Random games ----

class FastServiceTest : public movetest::RulesTest {
  public:
    // A fresh game of the module with n random units.
    void build(const char *module, int n, uint32_t seed)
    {
        load(module);
        final_init_world();
        ASSERT_NE(will_be_auto_repaired, nullptr);
        rng.seed(seed);
        for (a_side *a = sidelist; a != nullptr; a = a->next)
            for (a_side *b = sidelist; b != nullptr; b = b->next)
                if (a != b && a != indepside && b != indepside)
                    set_trust(a, b, chance(35) ? 1 : 0);
        for (int i = 0; i < n; ++i)
            add_unit();
    }

    int below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    a_side *any_side()
    {
        std::vector<a_side *> all;
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            all.push_back(s);
        return all[static_cast<size_t>(below(static_cast<int>(all.size())))];
    }

    void random_interior(int *x, int *y)
    {
        do {
            *x = below(area.width);
            *y = 1 + below(area.height - 2);
        } while (!inside_area(*x, *y));
    }

    std::vector<a_unit *> living()
    {
        std::vector<a_unit *> out;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            if (alive(u))
                out.push_back(u);
        return out;
    }

    void random_stocks(a_unit *u)
    {
        for (int m = 0; m < nummtypes; ++m) {
            const int most = um_storage_x(u->type, m);
            u->supply[m] = static_cast<int16_t>(chance(30) ? 0 : below(most + 1));
        }
    }

    // A unit of a random type and side: aboard a unit in play that can
    // take it, or in a random cell; some are left incomplete.
    void add_unit()
    {
        const int type = below(numutypes);
        a_unit *u = create_unit(type, 1);
        ASSERT_NE(u, nullptr);
        set_unit_side(u, any_side());
        random_stocks(u);
        bool aboard = false;
        if (chance(30)) {
            std::vector<a_unit *> all = living();
            for (int tries = 0; tries < 20 && !aboard; ++tries) {
                a_unit *transport = all[static_cast<size_t>(below(static_cast<int>(all.size())))];
                if (transport != u && in_play(transport) && can_occupy(u, transport)) {
                    enter_transport(u, transport);
                    aboard = u->transport == transport;
                }
            }
        }
        if (!aboard) {
            int x = 0, y = 0;
            random_interior(&x, &y);
            enter_cell(u, x, y);
        }
        if (chance(10) && completenesses != nullptr && completenesses[type] > 0)
            u->cp = 0;
    }

    // One random change of the game between rounds of questions.
    void change_something()
    {
        std::vector<a_unit *> all = living();
        a_unit *u = all[static_cast<size_t>(below(static_cast<int>(all.size())))];
        switch (below(5)) {
        case 0: {
            int x = 0, y = 0;
            random_interior(&x, &y);
            if (in_play(u))
                change_cell(u, x, y);
            break;
        }
        case 1:
            random_stocks(u);
            break;
        case 2:
            set_unit_side(u, any_side());
            break;
        case 3:
            kill_unit(u, -1);
            break;
        default:
            add_unit();
            break;
        }
    }

    // A unit in play on the map leaves its cell and boards a unit in play
    // there or elsewhere that can take it.
    void board_something()
    {
        std::vector<a_unit *> all = living();
        for (int tries = 0; tries < 50; ++tries) {
            a_unit *u = all[static_cast<size_t>(below(static_cast<int>(all.size())))];
            a_unit *t = all[static_cast<size_t>(below(static_cast<int>(all.size())))];
            if (u != t && in_play(u) && in_play(t) && u->transport == nullptr
                && t->transport == nullptr && can_occupy(u, t)) {
                leave_cell(u);
                enter_transport(u, t);
                if (u->transport == t)
                    return;
            }
        }
    }

    // Between rounds: units move, change stocks and sides, die, are made
    // and board.
    void change_between_rounds()
    {
        for (int i = 0; i < 25; ++i)
            change_something();
        for (int i = 0; i < 5; ++i)
            board_something();
    }

    std::mt19937 rng;
};

// Tallies that show the games asked both kinds of question.
struct Tally {
    int ones = 0, zeros = 0;
    void count(int answer) { (answer ? ones : zeros) += 1; }
};

struct Game {
    const char *module;
    int units;
    uint32_t seed;
};

const Game games[] = {
    {"fast-flat", 40, 1},   {"fast-flat", 400, 2},  {"fast-flat", 900, 3},
    {"fast-round", 40, 4},  {"fast-round", 400, 5}, {"fast-round", 900, 6},
};

TEST_F(FastServiceTest, SupplierSearchAnswersAsTheWalkOfTheUnitList)
{
    Tally tally;
    int box = 0, walk = 0;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        for (int round = 0; round < 4; ++round) {
            for (a_unit *u : living()) {
                const int r = real_operating_range_best(u);
                (box_walk_pays(u->x, u->y, r) ? box : walk) += 1;
                for (int m = 0; m < nummtypes; ++m) {
                    const int32_t start = 1 + below(1000000);
                    Call plain = run_from(start, [&](int *, int *) {
                        return plain_can_be_resupplied(u, m);
                    });
                    Call fast = run_from(start, [&](int *, int *) { return can_be_resupplied(u, m); });
                    ASSERT_EQ(fast.answer, plain.answer)
                        << g.module << " seed " << g.seed << " round " << round << " unit "
                        << u->id << " material " << m;
                    EXPECT_EQ(fast.state, plain.state);
                    EXPECT_EQ(fast.draws, plain.draws);
                    EXPECT_EQ(fast.scratch, plain.scratch);
                    tally.count(plain.answer);
                }
            }
            for (int i = 0; i < 25; ++i)
                change_something();
        }
    }
    EXPECT_GT(tally.ones, 500);
    EXPECT_GT(tally.zeros, 500);
    EXPECT_GT(box, 500);
    EXPECT_GT(walk, 500);
}

TEST_F(FastServiceTest, RepairSourceAnswersAndDrawsAsTheWalkOfTheUnitList)
{
    Tally tally;
    uint64_t draws = 0;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        for (int round = 0; round < 4; ++round) {
            for (a_unit *u : living()) {
                const int32_t start = 1 + below(1000000);
                Call plain =
                    run_from(start, [&](int *, int *) { return plain_repair_source_reachable(u); });
                Call fast = run_from(start, [&](int *, int *) { return repair_source_reachable(u); });
                ASSERT_EQ(fast.answer, plain.answer) << g.module << " seed " << g.seed << " round "
                                                     << round << " unit " << u->id;
                EXPECT_EQ(fast.state, plain.state) << u->id;
                EXPECT_EQ(fast.draws, plain.draws) << u->id;
                EXPECT_EQ(fast.scratch, plain.scratch);
                tally.count(plain.answer);
                draws += plain.draws;
            }
            for (int i = 0; i < 25; ++i)
                change_something();
        }
    }
    EXPECT_GT(tally.ones, 300);
    EXPECT_GT(tally.zeros, 300);
    // Repairers with a range search around themselves, drawing.
    EXPECT_GT(draws, 100u);
}

TEST_F(FastServiceTest, RepairSiteSearchFindsTheCellAndDrawsAsTheWalkOfTheUnitList)
{
    Tally tally;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        for (int round = 0; round < 4; ++round) {
            for (a_unit *u : living()) {
                if (!in_play(u))
                    continue;
                const int32_t start = 1 + below(1000000);
                Call plain =
                    run_from(start, [&](int *x, int *y) { return plain_find_repair_site(u, x, y); });
                Call fast = run_from(start, [&](int *x, int *y) { return find_repair_site(u, x, y); });
                ASSERT_EQ(fast.answer, plain.answer) << g.module << " seed " << g.seed << " round "
                                                     << round << " unit " << u->id;
                if (plain.answer) {
                    EXPECT_EQ(fast.x, plain.x) << u->id;
                    EXPECT_EQ(fast.y, plain.y) << u->id;
                }
                EXPECT_EQ(fast.state, plain.state) << u->id;
                EXPECT_EQ(fast.draws, plain.draws) << u->id;
                EXPECT_EQ(fast.scratch, plain.scratch);
                EXPECT_EQ(tmpside, u->side);
                tally.count(plain.answer);
            }
            for (int i = 0; i < 25; ++i)
                change_something();
        }
    }
    EXPECT_GT(tally.ones, 300);
    EXPECT_GT(tally.zeros, 300);
}

TEST_F(FastServiceTest, SupplySiteSearchFindsTheCellAndDrawsAsTheFullWalk)
{
    Tally tally;
    int skipped = 0;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        for (int round = 0; round < 4; ++round) {
            for (a_unit *u : living()) {
                if (!in_play(u) || u->supply == nullptr)
                    continue;
                for (int m = -1; m < nummtypes; ++m) {
                    const int32_t start = 1 + below(1000000);
                    Call plain = run_from(
                        start, [&](int *x, int *y) { return plain_find_supply_site(u, m, x, y); });
                    Call fast =
                        run_from(start, [&](int *x, int *y) { return find_supply_site(u, m, x, y); });
                    ASSERT_EQ(fast.answer, plain.answer)
                        << g.module << " seed " << g.seed << " round " << round << " unit "
                        << u->id << " material " << m;
                    if (plain.answer) {
                        EXPECT_EQ(fast.x, plain.x) << u->id;
                        EXPECT_EQ(fast.y, plain.y) << u->id;
                    }
                    EXPECT_EQ(fast.state, plain.state) << u->id << " material " << m;
                    EXPECT_EQ(fast.draws, plain.draws) << u->id << " material " << m;
                    EXPECT_EQ(fast.scratch, plain.scratch);
                    tally.count(plain.answer);
                    if (!plain.answer && plain.draws > 1)
                        ++skipped;
                }
            }
            change_between_rounds();
        }
    }
    EXPECT_GT(tally.ones, 300);
    EXPECT_GT(tally.zeros, 300);
    // Searches that drew for their rings and found nothing.
    EXPECT_GT(skipped, 100);
}

TEST_F(FastServiceTest, ExplorationSearchFindsTheCellAndDrawsAsTheFullWalk)
{
    Tally tally;
    int all_seen = 0, terrain_changes = 0;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        for (int round = 0; round < 6; ++round) {
            // Each side has seen all but a few cells (all in some rounds,
            // and in others all but many, so that several lie on one ring);
            // a cell left unseen may lie out of every unit's reach.
            for (a_side *side = sidelist; side != nullptr; side = side->next) {
                if (side->terrain_view == nullptr)
                    init_view(side);
                ASSERT_NE(side->terrain_view, nullptr) << g.module;
                const int unseen = round % 3 == 0 ? 0 : round % 3 == 1 ? below(4) : 20 + below(60);
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x)
                        side->terrain_view[cell_index(x, y)] =
                            static_cast<uint8_t>(terrain_at(x, y) + 1);
                for (int i = 0; i < unseen; ++i) {
                    int x = 0, y = 0;
                    random_interior(&x, &y);
                    side->terrain_view[cell_index(x, y)] = 0;
                }
            }
            int asked = 0;
            for (a_unit *u : living()) {
                if (!in_play(u) || u->side == nullptr)
                    continue;
                // Between searches a cell turns from land to sea or back,
                // and a side sees a cell or forgets it.
                if (++asked % 10 == 0) {
                    int x = 0, y = 0;
                    random_interior(&x, &y);
                    set_terrain_at(x, y, terrain_at(x, y) == 0 ? 1 : 0);
                    ++terrain_changes;
                }
                if (asked % 7 == 0) {
                    int x = 0, y = 0;
                    random_interior(&x, &y);
                    uint8_t &seen = u->side->terrain_view[cell_index(x, y)];
                    seen = seen != 0 ? 0 : static_cast<uint8_t>(terrain_at(x, y) + 1);
                }
                const int range = below(area.maxdim + 3) - 1;
                const int32_t start = 1 + below(1000000);
                Call plain = run_from(start, [&](int *x, int *y) {
                    return plain_find_exploration_cell(u, range, x, y);
                });
                Call fast = run_from(
                    start, [&](int *x, int *y) { return find_exploration_cell(u, range, x, y); });
                ASSERT_EQ(fast.answer, plain.answer) << g.module << " seed " << g.seed << " round "
                                                     << round << " unit " << u->id;
                if (plain.answer) {
                    EXPECT_EQ(fast.x, plain.x) << u->id;
                    EXPECT_EQ(fast.y, plain.y) << u->id;
                }
                EXPECT_EQ(fast.state, plain.state) << u->id;
                EXPECT_EQ(fast.draws, plain.draws) << u->id;
                EXPECT_EQ(fast.scratch, plain.scratch);
                tally.count(plain.answer);
                if (round % 3 == 0)
                    ++all_seen;
            }
            change_between_rounds();
        }
    }
    EXPECT_GT(tally.ones, 100);
    EXPECT_GT(tally.zeros, 300);
    EXPECT_GT(all_seen, 300);
    EXPECT_GT(terrain_changes, 100);
}

// A form read between searches may change what terrain a type can ever
// enter, and so which unseen cells are worth exploring, while the views and
// the terrain stay as they were.  Each form in turn: walkers may wade into
// the sea and then may not again, everything vanishes on the sea and then
// does not, everything is wrecked on land and then is not.  Each side has
// seen all but many cells at sea; before the first form and after each,
// up to 120 units of each game search most of the area, each from its own
// generator state every time, as the full walk does, and every form
// changes at least so many of the answers.
TEST_F(FastServiceTest, ExplorationSearchFollowsTablesReadBetweenSearches)
{
    struct Form {
        const char *text;
        int changes;
    };
    const Form forms[] = {
        {"(table mp-to-enter-terrain ((boat tender) land 99))", 8},
        {"(table mp-to-enter-terrain (walker sea 99) ((boat tender) land 99))", 8},
        {"(table vanishes-on (u* sea 1))", 100},
        {"(table vanishes-on (u* sea 0))", 100},
        {"(table wrecks-on (u* land 1))", 100},
        {"(table wrecks-on (u* land 0))", 100},
    };
    constexpr size_t kForms = std::size(forms);
    int changed[kForms] = {};
    int searches = 0;
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        const int sea = ttype("sea");
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (side->terrain_view == nullptr)
                init_view(side);
            ASSERT_NE(side->terrain_view, nullptr) << g.module;
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    side->terrain_view[cell_index(x, y)] =
                        static_cast<uint8_t>(terrain_at(x, y) + 1);
            for (int i = 20 + below(60); i > 0; --i) {
                int x = 0, y = 0;
                do {
                    random_interior(&x, &y);
                } while (terrain_at(x, y) != sea);
                side->terrain_view[cell_index(x, y)] = 0;
            }
        }
        struct Searcher {
            a_unit *unit;
            int range;
            int32_t start;
        };
        std::vector<Searcher> searchers;
        for (a_unit *u : living())
            if (in_play(u) && u->side != nullptr && searchers.size() < 120)
                searchers.push_back(
                    {u, area.maxdim / 2 + below(area.maxdim), 1 + below(1000000)});
        std::vector<Call> before;
        for (size_t step = 0; step <= kForms; ++step) {
            SCOPED_TRACE(std::string(g.module) + " seed " + std::to_string(g.seed) + " after "
                         + (step == 0 ? "no form" : forms[step - 1].text));
            if (step > 0)
                planstest::read_in_play(forms[step - 1].text);
            std::vector<Call> now;
            for (const Searcher &s : searchers) {
                a_unit *u = s.unit;
                const Call plain = run_from(s.start, [&](int *x, int *y) {
                    return plain_find_exploration_cell(u, s.range, x, y);
                });
                const Call fast = run_from(s.start, [&](int *x, int *y) {
                    return find_exploration_cell(u, s.range, x, y);
                });
                ASSERT_EQ(fast.answer, plain.answer) << "unit " << u->id;
                if (plain.answer) {
                    ASSERT_EQ(fast.x, plain.x) << "unit " << u->id;
                    ASSERT_EQ(fast.y, plain.y) << "unit " << u->id;
                }
                ASSERT_EQ(fast.state, plain.state) << "unit " << u->id;
                ASSERT_EQ(fast.draws, plain.draws) << "unit " << u->id;
                if (step > 0) {
                    const Call &was = before[now.size()];
                    changed[step - 1] += plain.answer != was.answer || plain.x != was.x
                                         || plain.y != was.y || plain.draws != was.draws;
                }
                now.push_back(plain);
                ++searches;
            }
            before = std::move(now);
        }
    }
    EXPECT_GT(searches, 2500);
    for (size_t i = 0; i < kForms; ++i)
        EXPECT_GE(changed[i], forms[i].changes) << forms[i].text;
}

// ---- Debug lines: written as before when wanted, composed only then ----

// How many unit designations were written since it was made, counted
// modulo the three buffers they take in turn.
class DesigProbe {
  public:
    explicit DesigProbe(const a_unit *unit) : unit_(unit)
    {
        for (const char *&b : bufs_)
            b = unit_desig(unit_);
    }
    int since() const
    {
        const char *next = unit_desig(unit_);
        for (int i = 0; i < 3; ++i)
            if (next == bufs_[i])
                return i;
        return -1;
    }

  private:
    const a_unit *unit_;
    const char *bufs_[3] = {nullptr, nullptr, nullptr};
};

class ServiceDebugTest : public movetest::RulesTest {
  public:
    void start(const char *module)
    {
        load(module);
        final_init_world();
        init_doctrine(side_n(1));
    }
    a_unit *put(const char *type, int x, int y)
    {
        a_unit *u = place(utype(type), side_n(1), x, y);
        for (int m = 0; m < nummtypes; ++m)
            u->supply[m] = static_cast<int16_t>(um_storage_x(u->type, m));
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    static a_taskoutcome run(a_unit *unit, a_task *task)
    {
        ++task->execnum;
        return taskdefns[task->type].exec(unit, task);
    }
};

TEST_F(ServiceDebugTest, FailingTasksWriteTheirLineOnlyWhenWantedAndComposeNothingElse)
{
    struct Case {
        const char *what;
        int type;
        int args[2];
        const char *unit;
        int hp;
        const char *tail;
    };
    // The cart and the wagon stand alone on their land: no supplier or
    // repairer anywhere; id 9999 belongs to no unit.
    const Case cases[] = {
        {"repair", TASK_REPAIR, {0, 0}, "wagon", 5, " repair task failed!\n"},
        {"resupply", TASK_RESUPPLY, {-1, 0}, "cart", 10, " resupply task failed!\n"},
        {"occupy", TASK_OCCUPY, {9999, 0}, "cart", 10,
         " attempted to enter a bogus transport with id 9999.\n"},
        {"pickup", TASK_PICKUP, {9999, 0}, "cart", 10,
         " attempted to pickup a bogus unit with id 9999.\n"},
    };
    start("service-world");
    for (const Case &c : cases) {
        for (bool wanted : {true, false}) {
            a_unit *u = put(c.unit, 3, 4);
            u->hp = static_cast<int16_t>(c.hp);
            if (u->supply != nullptr)
                for (int m = 0; m < nummtypes; ++m)
                    u->supply[m] = 0;
            a_task *task = create_task(c.type);
            task->args[0] = c.args[0];
            task->args[1] = c.args[1];
            const std::string who = unit_desig(u);
            if (wanted) {
                std::string log = pelko_test::debug_output(
                    dmfp, DebugM, [&] { EXPECT_EQ(run(u, task), TASK_FAILED) << c.what; });
                EXPECT_EQ(log, who + c.tail) << c.what;
            } else {
                ASSERT_FALSE(debugm_on());
                DesigProbe probe(u);
                EXPECT_EQ(run(u, task), TASK_FAILED) << c.what;
                EXPECT_EQ(probe.since(), 0) << c.what;
            }
            kill_unit(u, -1);
        }
    }
}

// A unit low on fuel, or badly damaged, with a depot in reach sets out for
// it: the first debug line says why; without debugging the whole step,
// task and search included, composes no designation.
TEST_F(ServiceDebugTest, SelfCareWritesWhyItSetsOutOnlyWhenWanted)
{
    struct Case {
        const char *what;
        int (*check)(a_unit *);
        int fuel, hp;
        const char *first;
    };
    const Case cases[] = {
        {"low on fuel", check_low_supplies, 20, 100, " low on fuel, looking for source\n"},
        {"badly damaged", check_repair_needed, 100, 30, " badly damaged, looking for repairs\n"},
    };
    for (const Case &c : cases) {
        for (bool wanted : {true, false}) {
            start("care-world");
            a_unit *u = put("truck", 5, 4);
            put("depot", 8, 4);
            u->supply[mtype("fuel")] = static_cast<int16_t>(c.fuel);
            u->hp = static_cast<int16_t>(c.hp);
            const std::string who = unit_desig(u);
            if (wanted) {
                std::string log = pelko_test::debug_output(
                    dmfp, DebugM, [&] { EXPECT_EQ(c.check(u), 1) << c.what; });
                EXPECT_EQ(log.substr(0, log.find('\n') + 1), who + c.first) << c.what;
            } else {
                ASSERT_FALSE(debugm_on());
                DesigProbe probe(u);
                EXPECT_EQ(c.check(u), 1) << c.what;
                EXPECT_EQ(probe.since(), 0) << c.what;
            }
        }
    }
}

}  // namespace
}  // namespace servicefast
