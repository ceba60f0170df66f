// Strength estimates of the general machine player: every side's units and
// points, alone and with its allies, from real units, from views and from
// a restored state; the chance of resigning; the saved state and a side
// that joins later.
#include <algorithm>
#include <string>
#include <vector>

#include "gdl/write.h"
#include "tests/ai/mplayer_support.h"
#include "tests/support/tempdir.h"

namespace movetest {
namespace {

class StrengthTest : public MplayerTest {
  protected:
    // The crowd of fifteen sides, the first two allied; the first has the
    // strategy.
    void crowd()
    {
        load("mplayer-crowd");
        first = side_n(1);
        second = side_n(2);
        third = side_n(3);
        create_strategy(first);
        strategy = side_strategy(first);
        ASSERT_NE(strategy, nullptr);
        trooper = utype("trooper");
        town = utype("town");
    }
    void units(int type, a_side *side, int n, int y)
    {
        for (int i = 0; i < n; ++i)
            made.push_back(place(type, side, 8 + i, y));
    }
    // The saved form as the side's ai-data.
    static void give_ai_data(a_side *side, const char *text)
    {
        a_obj *form = read_form_from_string(text, nullptr, nullptr,
                                            static_cast<const char **>(nullptr));
        side->ai_data = replace_at_key(lispnil, "mplayer", form);
    }
    static std::string printed(a_obj *form)
    {
        FILE *fp = tmpfile();
        fprintlisp(fp, form);
        fflush(fp);
        rewind(fp);
        std::string out;
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, fp)) > 0)
            out.append(buf, got);
        fclose(fp);
        return out;
    }
    a_side *first = nullptr, *second = nullptr, *third = nullptr;
    int trooper = 0, town = 0;
    std::vector<a_unit *> made;
};

TEST_F(StrengthTest, EstimatesAloneAndAlliedFromRealUnitsAndViews)
{
    crowd();
    units(trooper, first, 2, 5);
    a_unit *unfinished = place(trooper, first, 12, 5);
    unfinished->cp = 0;  // incomplete units are not counted
    units(town, second, 1, 7);
    units(trooper, third, 3, 9);
    units(town, third, 1, 11);
    std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { estimate_strengths(first); });
    EXPECT_EQ(strategy->initial_done, 1);
    struct Row {
        int side, troopers, towns, points, altroopers, altowns, alpoints;
    };
    for (const Row &r : std::vector<Row>{{1, 2, 0, 4, 2, 1, 14},
                                         {2, 0, 1, 10, 2, 1, 14},
                                         {3, 3, 1, 16, 3, 1, 16},
                                         {4, 0, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(r.side);
        EXPECT_EQ(strategy->strengths[r.side][trooper], r.troopers);
        EXPECT_EQ(strategy->strengths[r.side][town], r.towns);
        EXPECT_EQ(strategy->points[r.side], r.points);
        EXPECT_EQ(strategy->alstrengths[r.side][trooper], r.altroopers);
        EXPECT_EQ(strategy->alstrengths[r.side][town], r.altowns);
        EXPECT_EQ(strategy->alpoints[r.side], r.alpoints);
        // The first estimate is also the initial one.
        EXPECT_EQ(strategy->strengths0[r.side][trooper], r.troopers);
        EXPECT_EQ(strategy->points0[r.side], r.points);
        EXPECT_EQ(strategy->alpoints0[r.side], r.alpoints);
    }
    EXPECT_NE(debug.find("est init streng of "), std::string::npos);
    EXPECT_NE(debug.find(":  2 0 (4 points)\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("est curr allied of "), std::string::npos);

    // Later the other sides are known only by the views of them.
    kill_unit(made[3], 0);  // the third side loses its first trooper
    explored(first);
    ASSERT_NE(add_unit_view(first, made[4]), nullptr);
    estimate_strengths(first);
    EXPECT_EQ(strategy->strengths[3][trooper], 1);
    EXPECT_EQ(strategy->strengths[3][town], 0);
    EXPECT_EQ(strategy->points[3], 2);
    EXPECT_EQ(strategy->strengths0[3][trooper], 3);  // the start is kept
    EXPECT_EQ(strategy->points0[3], 16);
    // A side that sees all counts the real units again.
    first->see_all = 1;
    estimate_strengths(first);
    EXPECT_EQ(strategy->strengths[3][trooper], 2);
    EXPECT_EQ(strategy->strengths[3][town], 1);
}

// The chance of resigning from current and initial allied points.
TEST_F(StrengthTest, ResignationChance)
{
    crowd();
    struct Case {
        const char *what;
        int32_t own, enemy, own0, enemy0;
        bool see_all;
        int gameclass;
        int chance;
    };
    for (const Case &c : std::vector<Case>{
             {"even", 100, 100, 100, 100, false, gc_standard, 0},
             {"five to one", 100, 500, 100, 100, false, gc_standard, 60},
             {"capped", 100, 1000, 100, 100, false, gc_standard, 90},
             {"enemy grew from the start", 100, 500, 100, 200, false, gc_standard, 10},
             {"sees all", 100, 500, 100, 100, true, gc_standard, 0},
             {"sees all, crushed", 100, 2000, 100, 100, true, gc_standard, 40},
             {"time game", 100, 900, 100, 100, false, gc_time, 20},
             {"no own points at the start", 100, 500, 0, 100, false, gc_standard, 50},
             {"no own points at the start, close", 100, 300, 0, 100, false, gc_standard, 0},
             {"enemy had no points", 100, 500, 100, 0, false, gc_standard, 60},
             {"no own points", 0, 500, 100, 100, false, gc_standard, 0},
             {"huge enemy", 1, 2147483647, 1, 1, false, gc_standard, 90},
             {"huge start", 1000, 2147483647, 1, 2147483647, false, gc_standard, 0},
         }) {
        SCOPED_TRACE(c.what);
        std::fill_n(strategy->alpoints, MAXSIDES + 1, 0);
        std::fill_n(strategy->alpoints0, MAXSIDES + 1, 0);
        strategy->alpoints[1] = c.own;
        strategy->alpoints0[1] = c.own0;
        strategy->alpoints[3] = c.enemy;
        strategy->alpoints0[3] = c.enemy0;
        // The ally's points never count against the side.
        strategy->alpoints[2] = 1000000;
        first->see_all = c.see_all ? 1 : 0;
        game_class = c.gameclass;
        EXPECT_EQ(resignation_chance(first), c.chance);
    }
    game_class = gc_none;
}

TEST_F(StrengthTest, ResignationIsConsideredFromTurnTen)
{
    crowd();
    units(trooper, first, 1, 5);
    units(town, third, 9, 9);
    estimate_strengths(first);
    strategy->alpoints0[3] = strategy->alpoints0[1];  // an even start
    first->see_all = 1;
    struct Case {
        int turn;
        int designers;
        uint64_t draws;
    };
    for (const Case &c : std::vector<Case>{{9, 0, 0}, {10, 0, 1}, {30, 0, 1}, {10, 1, 0}}) {
        set_g_turn(c.turn);
        numdesigners = c.designers;
        const uint64_t before = random_draws;
        const bool was_in = first->ingame != 0;
        review_trust_and_resignation(first);
        // A resignation is announced with one draw per other side.
        const uint64_t announced = was_in && first->ingame == 0 ? numtotsides - 1 : 0;
        EXPECT_EQ(random_draws - before, c.draws + announced) << c.turn << " " << c.designers;
    }
    numdesigners = 0;
    // Machine players that may not resign never draw for it.
    set_g_ai_may_resign(0);
    set_g_turn(20);
    const uint64_t before = random_draws;
    review_trust_and_resignation(first);
    EXPECT_EQ(random_draws, before);
}

// A seed under which the next probability(90) comes true.
uint32_t seed_for_ninety()
{
    for (uint32_t seed = 1;; ++seed) {
        init_xrandom(seed);
        if (probability(90))
            return seed;
    }
}

// What the review does once the balance has turned: the side offers a draw
// or takes the offer back, and resigns, or only recommends both to the
// person at its display when its machine player may not decide.
TEST_F(StrengthTest, ResignationAndDrawTakeEffect)
{
    struct Case {
        const char *what;
        bool display, may_resign;
        bool even;          // an even balance again, after an offer to draw
        int willing;        // willingtodraw afterwards
        bool resigned;
        std::vector<std::string> own_notices;  // $ stands for the other side
    };
    const std::vector<Case> cases{
        {"machine alone", false, false, false, 1, true, {}},
        {"display, the machine may not resign", true, false, false, 0, false,
         {"Your AI mplayer recommends being willing to draw.",
          "Your AI mplayer recommends resignation"}},
        {"display, the machine may resign", true, true, false, 1, true,
         {"$ is willing to declare the game a draw.", "Your AI resigns!"}},
        {"balance even again", false, false, true, 0, false, {}},
        {"balance even again, display", true, false, true, 1, false,
         {"Your AI mplayer recommends not being willing to draw."}},
    };
    const uint32_t seed = seed_for_ninety();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        start();
        place(utype("trooper"), reds, 8, 20);
        for (int i = 0; i < 9; ++i)
            place(utype("town"), blues, 10 + i, 30);
        reds->see_all = 1;
        estimate_strengths(reds);
        // An even start, or one where the enemy was as strong as now.
        strategy->alpoints0[2] = c.even ? strategy->alpoints[2] : strategy->alpoints0[1];
        if (c.even)
            set_willing_to_draw(reds, 1);
        if (c.display)
            pelko_test::give_display(reds);
        pelko_test::give_display(blues);
        reds->ai_may_resign = c.may_resign ? 1 : 0;
        set_g_turn(12);
        headless::clear();
        init_xrandom(seed);
        review_trust_and_resignation(reds);
        EXPECT_EQ(reds->willingtodraw, c.willing);
        EXPECT_EQ(reds->ingame == 0, c.resigned);
        std::vector<std::string> want;
        for (std::string text : c.own_notices) {
            if (text[0] == '$')
                text = std::string(side_name(reds)) + text.substr(1);
            want.push_back(text);
        }
        EXPECT_EQ(pelko_test::undated_notice_texts_of(reds), want);
        // The other side hears of a resignation only.
        const std::vector<std::string> others = pelko_test::undated_notice_texts_of(blues);
        int resigns = 0;
        for (const char *word : {"wimpy", "cowardly"}) {
            std::string title = short_side_title_with_adjective(reds, word);
            std::string text = capitalize(title.data()) + std::string(" is giving up!");
            resigns += static_cast<int>(std::count(others.begin(), others.end(), text));
        }
        EXPECT_EQ(resigns, c.resigned ? 1 : 0);
    }
}

// A side with an ally gives its units to the ally as it resigns.
TEST_F(StrengthTest, ResignationGivesTheAssetsToTheAlly)
{
    crowd();
    ASSERT_TRUE(allied_side(first, second));
    units(trooper, first, 1, 5);
    units(town, third, 9, 9);
    first->see_all = 1;
    estimate_strengths(first);
    strategy->alpoints0[3] = strategy->alpoints0[1];
    pelko_test::give_display(first);
    first->ai_may_resign = 1;
    set_g_turn(10);
    headless::clear();
    init_xrandom(seed_for_ninety());
    review_trust_and_resignation(first);
    EXPECT_EQ(first->ingame, 0);
    EXPECT_EQ(first->willingtodraw, 1);
    EXPECT_EQ(made.front()->side, second);
    EXPECT_EQ(pelko_test::undated_notice_texts_of(first),
              (std::vector<std::string>{
                  std::string(side_name(first)) + " is willing to declare the game a draw.",
                  std::string("Your AI resigns, giving its assets to ") + short_side_title(second)
                      + "!"}));
}

TEST_F(StrengthTest, SavedFormAndRestore)
{
    crowd();
    units(trooper, first, 2, 5);
    units(town, third, 1, 9);
    estimate_strengths(first);
    a_obj *form = mplayer_save_state(first);
    const std::string text = printed(form);
    EXPECT_EQ(text.find("((points0 0 4 0 10 0 0 0 0 0 0 0 0 0 0 0 0) (alpoints0 0 4 4 10"), 0u)
        << text;
    EXPECT_NE(text.find("(strengths0 (0 (0 0)) (1 (2 0)) (2 (0 0)) (3 (0 1)) (4 (0 0))"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(alstrengths0 (0 (0 0)) (1 (2 0)) (2 (2 0)) (3 (0 1))"),
              std::string::npos)
        << text;
    // Built once: the same object again.
    EXPECT_EQ(mplayer_save_state(first), form);

    // A new record for the same side reads the start back from the ai-data
    // and counts the other sides by its views from then on.
    first->ai_data = replace_at_key(lispnil, "mplayer", form);
    units(town, third, 4, 11);
    create_strategy(first);
    strategy = side_strategy(first);
    EXPECT_EQ(mplayer_restore_state(first), 1);
    estimate_strengths(first);
    EXPECT_EQ(strategy->points0[3], 10);
    EXPECT_EQ(strategy->strengths0[3][town], 1);
    EXPECT_EQ(strategy->alstrengths0[2][trooper], 2);
    EXPECT_EQ(strategy->strengths[3][town], 0);  // no views
    // Without the entry the start is estimated anew from the real units.
    first->ai_data = lispnil;
    create_strategy(first);
    strategy = side_strategy(first);
    EXPECT_EQ(mplayer_restore_state(first), 0);
    estimate_strengths(first);
    EXPECT_EQ(strategy->strengths0[3][town], 5);
    EXPECT_EQ(strategy->points0[3], 50);
}

// The start's estimates go out with a saved game and come back with it:
// a resumed player compares with the true start, not with what it finds.
TEST_F(StrengthTest, SavedGameKeepsTheStart)
{
    crowd();
    units(trooper, first, 2, 5);
    units(town, third, 3, 9);
    estimate_strengths(first);
    first->ai_data = replace_at_key(first->ai_data, "mplayer", mplayer_save_state(first));
    pelko_test::TempDir dir;
    ASSERT_EQ(write_entire_game_state(dir.file("resumed.g").c_str()), 1);
    TearDown();
    modtest::init_engine(dir.path());
    a_module *m = modtest::load_main_module("resumed");
    ASSERT_TRUE(m->loaded);
    check_game_validity();  // puts the units back into their cells
    first = side_n(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(find_at_key(first->ai_data, "mplayer"), lispnil);
    // Two of the third side's towns are gone by now.
    int gone = 0;
    for (a_unit *unit = unitlist; unit != nullptr && gone < 2; unit = unit->unitlist_next)
        if (unit->side == side_n(3) && unit->type == town && alive(unit)) {
            kill_unit(unit, 0);
            ++gone;
        }
    ASSERT_EQ(gone, 2);
    create_strategy(first);
    strategy = side_strategy(first);
    first->see_all = 1;
    estimate_strengths(first);
    EXPECT_EQ(strategy->strengths0[3][town], 3);
    EXPECT_EQ(strategy->points0[3], 30);
    EXPECT_EQ(strategy->points0[1], 4);
    EXPECT_EQ(strategy->alpoints0[2], 4);
    EXPECT_EQ(strategy->strengths[3][town], 1);
    EXPECT_EQ(strategy->points[3], 10);
}

// A crafted saved state: lists far longer than the sides and types,
// values that are not numbers, and entries missing.
TEST_F(StrengthTest, CraftedSavedStateStaysInBounds)
{
    crowd();
    std::string longlist;
    for (int i = 0; i < 400; ++i)
        longlist += " " + std::to_string(1000 + i);
    std::string rows;
    for (int i = 0; i < 40; ++i)
        rows += " (" + std::to_string(i) + " (7 8" + longlist + "))";
    const std::string text = "((points0" + longlist + ") (alpoints0 5 \"text\" sym (1 2))"
                             + " (strengths0" + rows + ") (alstrengths0 (0 (a \"b\")) 17 (1))"
                             + " (unknown 1 2 3) not-a-list)";
    give_ai_data(first, text.c_str());
    warnings_logged = 0;
    headless::clear();
    EXPECT_EQ(mplayer_restore_state(first), 1);
    EXPECT_EQ(warning_texts().size(), 1u);
    // The sides in the list in order, side 0 first.
    EXPECT_EQ(strategy->points0[0], 1000);
    EXPECT_EQ(strategy->points0[15], 1015);
    EXPECT_EQ(strategy->alpoints0[0], 5);
    EXPECT_EQ(strategy->alpoints0[1], 0);
    EXPECT_EQ(strategy->alpoints0[2], 0);
    EXPECT_EQ(strategy->alpoints0[3], 0);
    EXPECT_EQ(strategy->alpoints0[4], 0);  // missing
    EXPECT_EQ(strategy->strengths0[0][trooper], 7);
    EXPECT_EQ(strategy->strengths0[15][town], 8);
    EXPECT_EQ(strategy->alstrengths0[0][trooper], 0);
    EXPECT_EQ(strategy->alstrengths0[1][trooper], 0);
    EXPECT_EQ(strategy->alstrengths0[2][town], 0);

    // Nothing under the key, or no key at all: nothing restored.
    give_ai_data(first, "((unknown 1))");
    EXPECT_EQ(mplayer_restore_state(first), 0);
    give_ai_data(first, "17");
    EXPECT_EQ(mplayer_restore_state(first), 0);
    first->ai_data = lispnil;
    EXPECT_EQ(mplayer_restore_state(first), 0);
}

TEST_F(StrengthTest, ASideThatJoinsGetsItsStart)
{
    crowd();
    first->see_all = 1;
    units(trooper, third, 1, 5);
    estimate_strengths(first);
    a_obj *before = mplayer_save_state(first);
    ASSERT_NE(before, lispnil);
    a_side *late = side_n(4);
    units(town, late, 2, 9);
    units(trooper, third, 2, 11);  // the third side grew meanwhile
    mplayer_react_to_new_side(first, late);
    EXPECT_EQ(strategy->strengths0[4][town], 2);
    EXPECT_EQ(strategy->points0[4], 20);
    EXPECT_EQ(strategy->alpoints0[4], 20);
    EXPECT_EQ(strategy->strengths0[3][trooper], 1);  // others keep their start
    EXPECT_EQ(strategy->strengths[3][trooper], 3);
    const std::string text = printed(mplayer_save_state(first));
    EXPECT_NE(text.find("(4 (0 2))"), std::string::npos) << text;
    // The pending side was let go: a later estimate leaves the start alone.
    units(town, late, 1, 13);
    estimate_strengths(first);
    EXPECT_EQ(strategy->strengths0[4][town], 2);
}

}  // namespace
}  // namespace movetest
