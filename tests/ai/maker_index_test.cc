// The search for a transport to defend looks only at the cells of the
// side's unit makers, from an index of them by side kept from one search
// to the next and gathered again only after a unit is made or changes side
// or type.  Here the sides of random games, on a flat and on a wrapping
// area narrower than the longest reach, take passes over their defenders,
// each asking for the transport it would go to defend.  Between the
// questions of a pass and between passes units move (their occupants with
// them), die, board and leave transports, change side and type, are made
// (also into the records of units that died), turn incomplete, are given
// to defend a transport or released, the sides' views change, and types
// begin or cease to make units.  Every
// answer with the index must be the plain walk's over every cell in reach.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/maker_index.h"
#include "core/tables.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/game_changes.h"
#include "tests/support/reference_walks.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace makerindex {
namespace {

// The changes made to a game between questions.
enum Change {
    MOVE, DIE, BOARD, LEAVE, SIDE, CAPTURE, RETYPE, MAKE, REUSE, CP, GUARD, VIEW, SEE_ALL,
    MAKERS, NCHANGES
};

const char *const change_names[NCHANGES] = {"move",   "die",  "board", "leave", "side",
                                            "capture", "retype", "make", "reuse", "cp",
                                            "guard",  "view", "see all", "makers"};

// The kinds of change the shared changer makes, by this test's numbers.
using pelko_test::game_change;
const game_change common_kinds[CP + 1] = {
    game_change::move,   game_change::die,    game_change::board, game_change::leave,
    game_change::side,   game_change::capture, game_change::retype, game_change::make,
    game_change::reuse,  game_change::cp};

class MakerIndexTest : public movetest::RulesTest, public pelko_test::game_changer {
  public:
    // A fresh game, flat or wrapping: bases and towns make units, the
    // sides know some cells and not others, and n units are made.
    void build(bool wrap, int n, uint32_t seed)
    {
        load("makers-field", wrap ? "((wrap true))" : nullptr);
        if (HasFatalFailure())
            return;
        final_init_world();
        ASSERT_EQ(area.xwrap != 0, wrap);
        utypes[utype("base")].zz_cm = 1;
        utypes[utype("town")].zz_cm = 1;
        rng.seed(seed);
        everyone.clear();
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            everyone.push_back(s);
            s->see_all = 0;
            if (s->terrain_view == nullptr)
                init_view(s);
            ASSERT_NE(s->terrain_view, nullptr);
            for (int i = 0; i < area.width * area.height; ++i)
                s->terrain_view[i] = chance(85) ? 1 : 0;
        }
        cells.clear();
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    cells.push_back({x, y});
        for (int i = 0; i < n; ++i)
            make_unit();
    }

    // A unit of a random type and side (makers and defenders more often
    // than the rest), aboard a unit that can take it or in a random cell.
    bool make_unit() override
    {
        static const char *const types[] = {"guard", "picket", "base", "town",
                                            "base",  "town",   "barge", "hut"};
        a_unit *u = create_unit(utype(types[below(8)]), 1);
        if (u == nullptr)
            return false;
        set_unit_side(u, any_side());
        if (u->plan == nullptr)
            init_unit_plan(u);
        put_new_unit(u);
        return true;
    }

    int change_kinds() const override { return NCHANGES; }
    bool change_kind(int kind) override { return change(static_cast<Change>(kind)); }

    // One change of the kind; false when the game offered nothing to
    // change that way this time.
    bool change(Change kind)
    {
        a_unit *u = any_in_play();
        if (u == nullptr)
            return false;
        int x = 0, y = 0;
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
        case CP:
            return game_changer::change(common_kinds[kind], u);
        case GUARD:
            // A unit aboard goes to defend its transport, or one elsewhere
            // gives up its goal.
            if (u->plan == nullptr)
                return false;
            if (u->transport != nullptr && chance(70)) {
                assign_to_defend_unit(u, u->transport);
                return true;
            }
            set_unit_main_goal(u->side, u, nullptr);
            return true;
        case VIEW: {
            a_side *side = any_side();
            any_cell(&x, &y);
            uint8_t &seen = side->terrain_view[cell_index(x, y)];
            seen = seen != 0 ? 0 : 1;
            return true;
        }
        case SEE_ALL: {
            a_side *side = any_side();
            side->see_all = side->see_all != 0 ? 0 : 1;
            return true;
        }
        case MAKERS: {
            // A type begins or ceases to make units.
            int16_t &makes = utypes[below(numutypes)].zz_cm;
            makes = makes != 0 ? 0 : 1;
            return true;
        }
        default:
            return false;
        }
    }

    // The unit's answer with the index and from the plain walk.
    void ask_both(a_unit *u, const std::string &where)
    {
        const uint64_t regroupings = unit_regroupings;
        a_unit *plain = pelko_test::plain_transport_to_defend(u);
        a_unit *fast = find_transport_to_defend(u);
        ASSERT_EQ(fast, plain) << where << " unit " << u->id << " at " << u->x << "," << u->y
                               << " found " << (fast != nullptr ? fast->id : 0) << " instead of "
                               << (plain != nullptr ? plain->id : 0);
        ASSERT_EQ(unit_regroupings, regroupings);
        if (plain == nullptr) {
            ++missed;
        } else {
            ++found;
            // Found across the wrap, where the columns' offsets pass the
            // edge of the area.
            const int r = u_ai_tactical_range(u->type);
            if (plain->x - u->x > r || u->x - plain->x > r)
                ++found_across;
        }
        if (regroupings == last_regroupings)
            ++index_kept;
        last_regroupings = regroupings;
    }

    int found = 0, missed = 0, found_across = 0, index_kept = 0;
    uint64_t last_regroupings = 0;
};

TEST_F(MakerIndexTest, AnswersAsThePlainWalkWhileTheGameChanges)
{
    struct Game {
        bool wrap;
        int units;
        uint32_t seed;
    };
    const Game games[] = {
        {false, 20, 31}, {false, 80, 32}, {false, 250, 33}, {true, 20, 34},
        {true, 80, 35},  {true, 250, 36}, {false, 40, 37},  {true, 40, 38},
    };
    for (const Game &g : games) {
        build(g.wrap, g.units, g.seed);
        if (HasFatalFailure())
            return;
        const std::string game = std::string(g.wrap ? "wrapping" : "flat") + " game " + std::to_string(g.seed);
        const int guard = utype("guard"), picket = utype("picket");
        // Each side asks for each of its defenders.
        play_passes(
            12, [&](const a_unit *u) { return u->type == guard || u->type == picket; },
            [&](a_unit *u, int pass) { ask_both(u, game + " pass " + std::to_string(pass)); });
        if (HasFatalFailure())
            return;
    }
    for (int kind = 0; kind < NCHANGES; ++kind)
        EXPECT_GT(changes_made(kind), 40) << change_names[kind];
    EXPECT_GT(found, 800);
    EXPECT_GT(missed, 100);
    EXPECT_GT(found_across, 50);
    // Most questions were answered from an index kept since the one before.
    EXPECT_GT(index_kept, (found + missed) / 2);
}

}  // namespace
}  // namespace makerindex
