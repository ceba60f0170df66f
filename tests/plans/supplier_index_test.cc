// The resupply searches take the units that could supply a unit from an
// index of the units by side and type, kept from one search to the next
// and gathered again only after a unit is made or changes side or type.
// Here the sides of random games take passes over their units, each unit
// asking for a supplier's cell and whether it can be resupplied at all.
// Between the questions of a pass and between passes units move (their
// occupants with them), die, board and leave transports, change side and
// type, are made (also into the records of units that died), turn
// incomplete, and their stocks and the sides' trust change.  Every answer
// with the index must be the plain search's, which looks at every cell or
// unit in reach: the answer, the cell, the generator state and the draws.
#include <cstdint>
#include <vector>

#include "core/tables.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "plans/supplier_index.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/game_changes.h"
#include "tests/support/reference_walks.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace supplierindex {
namespace {

// What one question answered, and what it did to the generator.
struct Answer {
    int found = 0, x = -1, y = -1;
    int32_t state = 0;
    uint64_t draws = 0;
    const a_unit *scratch = nullptr;
};

// Asks from the generator state start.
template <typename Ask> Answer ask_from(int32_t start, Ask ask)
{
    Answer a;
    randstate = start;
    const uint64_t before = random_draws;
    a.found = ask(&a.x, &a.y);
    a.state = randstate;
    a.draws = random_draws - before;
    a.scratch = tmpunit;
    return a;
}

// The changes made to a game between questions.
enum Change {
    MOVE, DIE, BOARD, LEAVE, SIDE, CAPTURE, RETYPE, MAKE, REUSE, STOCKS, TRUST, CP, NCHANGES
};

const char *const change_names[NCHANGES] = {"move",   "die",    "board", "leave", "side",
                                            "capture", "retype", "make",  "reuse", "stocks",
                                            "trust",  "cp"};

// The kinds of change the shared changer makes, by this test's numbers.
using pelko_test::game_change;
const game_change common_kinds[REUSE + 1] = {
    game_change::move,   game_change::die,    game_change::board, game_change::leave,
    game_change::side,   game_change::capture, game_change::retype, game_change::make,
    game_change::reuse};

class SupplierIndexTest : public movetest::RulesTest, public pelko_test::game_changer {
  public:
    // A fresh game of the module: the sides trust each other at random,
    // and n units are made.
    void build(const char *module, int n, uint32_t seed)
    {
        load(module);
        final_init_world();
        rng.seed(seed);
        players.clear();
        everyone.clear();
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            everyone.push_back(s);
            if (s != indepside)
                players.push_back(s);
        }
        for (a_side *a : players)
            for (a_side *b : players)
                if (a != b)
                    set_trust(a, b, chance(40) ? 1 : 0);
        // Units are put only in the area's interior.
        cells.clear();
        for (int y = 1; y < area.height - 1; ++y)
            for (int x = 0; x < area.width; ++x)
                if (inside_area(x, y))
                    cells.push_back({x, y});
        for (int i = 0; i < n; ++i)
            make_unit();
    }

    void fill_stocks(a_unit *u)
    {
        for (int m = 0; m < nummtypes; ++m)
            u->supply[m] =
                static_cast<int16_t>(chance(30) ? 0 : below(um_storage_x(u->type, m) + 1));
    }

    // A unit of a random type and side, aboard a unit that can take it or
    // in a random cell.
    bool make_unit() override
    {
        a_unit *u = create_unit(below(numutypes), 1);
        if (u == nullptr)
            return false;
        set_unit_side(u, any_side());
        fill_stocks(u);
        put_new_unit(u);
        return true;
    }

    // The new type starts with its own stocks; some are given.
    void retyped(a_unit *u) override { fill_stocks(u); }

    int change_kinds() const override { return NCHANGES; }
    bool change_kind(int kind) override { return change(static_cast<Change>(kind)); }

    // One change of the kind; false when the game offered nothing to
    // change that way this time.
    bool change(Change kind)
    {
        a_unit *u = any_in_play();
        if (u == nullptr)
            return false;
        switch (kind) {
        case MOVE:
        case DIE:
        case BOARD:
        case LEAVE:
        case SIDE:
        case CAPTURE:
        case RETYPE:
        case MAKE:
        case REUSE:
            return game_changer::change(common_kinds[kind], u);
        case STOCKS:
            fill_stocks(u);
            return true;
        case TRUST: {
            a_side *a = pick(players), *b = pick(players);
            if (a == b)
                return false;
            set_trust(a, b, trusted_side(a, b) ? 0 : 1);
            return true;
        }
        case CP:
            return game_changer::change(game_change::cp, u);
        default:
            return false;
        }
    }

    // Both questions of the unit, for material m (-1 for every material
    // for the cell search), with the index and plainly.
    void ask_both(a_unit *u, int m, const char *where)
    {
        const int32_t start = 1 + below(1000000);
        const uint64_t regroupings = unit_regroupings;
        Answer fast = ask_from(start, [&](int *x, int *y) { return find_supply_site(u, m, x, y); });
        Answer plain = ask_from(start, [&](int *x, int *y) {
            return pelko_test::plain_find_supply_site(u, m, x, y);
        });
        ASSERT_EQ(fast.found, plain.found) << where << " unit " << u->id << " material " << m;
        EXPECT_EQ(fast.x, plain.x) << where << " unit " << u->id;
        EXPECT_EQ(fast.y, plain.y) << where << " unit " << u->id;
        EXPECT_EQ(fast.state, plain.state) << where << " unit " << u->id << " material " << m;
        EXPECT_EQ(fast.draws, plain.draws) << where << " unit " << u->id << " material " << m;
        EXPECT_EQ(fast.scratch, plain.scratch);
        ASSERT_EQ(unit_regroupings, regroupings);
        (fast.found ? found : (plain.draws > 1 ? missed_after_rings : missed_at_once)) += 1;
        if (m >= 0) {
            Answer fast_can =
                ask_from(start, [&](int *, int *) { return can_be_resupplied(u, m); });
            Answer plain_can = ask_from(start, [&](int *, int *) {
                return pelko_test::plain_can_be_resupplied(u, m);
            });
            ASSERT_EQ(fast_can.found, plain_can.found)
                << where << " unit " << u->id << " material " << m;
            EXPECT_EQ(fast_can.draws, plain_can.draws);
            (fast_can.found ? can : cannot) += 1;
        }
        if (regroupings == last_regroupings)
            ++index_kept;
        last_regroupings = regroupings;
    }

    std::vector<a_side *> players;
    int found = 0, missed_after_rings = 0, missed_at_once = 0, can = 0, cannot = 0;
    int index_kept = 0;
    uint64_t last_regroupings = 0;
};

struct Game {
    const char *module;
    int units;
    uint32_t seed;
};

TEST_F(SupplierIndexTest, AnswersAndDrawsAsThePlainSearchWhileTheGameChanges)
{
    const Game games[] = {
        {"fast-flat", 30, 11},   {"fast-flat", 250, 12},  {"fast-flat", 600, 13},
        {"fast-round", 30, 14},  {"fast-round", 250, 15}, {"fast-round", 600, 16},
        {"fast-flat", 120, 17},  {"fast-round", 120, 18}, {"fast-flat", 15, 19},
        {"fast-round", 15, 20},  {"fast-flat", 50, 21},   {"fast-round", 50, 22},
    };
    for (const Game &g : games) {
        build(g.module, g.units, g.seed);
        // Each side asks both questions for each of its units that holds
        // supplies, for every material and then for one.
        play_passes(
            12, [](const a_unit *u) { return u->supply != nullptr; },
            [&](a_unit *u, int pass) {
                const std::string where = std::string(g.module) + " pass " + std::to_string(pass);
                ask_both(u, -1, where.c_str());
                if (nummtypes > 0)
                    ask_both(u, below(nummtypes), where.c_str());
            });
        if (HasFatalFailure())
            return;
    }
    // Every kind of change was made many times, and the questions found
    // cells, searched every ring in vain, and gave up at once.
    for (int kind = 0; kind < NCHANGES; ++kind)
        EXPECT_GT(changes_made(kind), 40) << change_names[kind];
    EXPECT_GT(found, 500);
    EXPECT_GT(missed_after_rings, 500);
    EXPECT_GT(missed_at_once, 50);
    EXPECT_GT(can, 300);
    EXPECT_GT(cannot, 300);
    // Most questions were answered from an index kept since the one before.
    EXPECT_GT(index_kept, (found + missed_after_rings + missed_at_once) / 2);
}

// What an empty unit of a type could enter is worked out from the type
// tables once, and again after a form is read, since a form may change
// them (as a designer's may in the middle of a game).
TEST_F(SupplierIndexTest, FittingTypesFollowTablesReadFromForms)
{
    build("fast-flat", 0, 23);
    auto read = [](const char *text) {
        interp_form(nullptr, read_form_from_string(text, nullptr, nullptr,
                                                   static_cast<const char **>(nullptr)));
    };
    // Every pair against the tables; the number of pairs that fit.
    auto fitting = [&](const char *when) {
        int n = 0;
        for (int u = 0; u < numutypes; ++u)
            for (int t = 0; t < numutypes; ++t) {
                const bool fits = type_can_occupy_empty_type(u, t) != 0;
                EXPECT_EQ(fits_in_empty_type(u, t), fits) << when << ": " << u << " in " << t;
                n += fits ? 1 : 0;
            }
        return n;
    };
    ASSERT_GT(fitting("as loaded"), 0);
    read("(table unit-capacity-x (u* u* 0))");
    read("(table unit-size-as-occupant (u* u* 32767))");
    EXPECT_EQ(fitting("with no room anywhere"), 0);
    read("(table unit-size-as-occupant (u* u* 0))");
    EXPECT_GT(fitting("with occupants taking no room"), 0);
}

}  // namespace
}  // namespace supplierindex
