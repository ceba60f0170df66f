// Tests of the scorekeepers and the end of the game: making and numbering
// keepers, starting scores, the form language and its tests, point values,
// the built-in last-side and last-alliance rules, winning, losing and
// drawing, the after-event pass and the score file record.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/world/vision_fixture.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Turns source text into the form object that keeper bodies, conditions and raw scores are made
// of. The last null is cast so that the argument has one definite pointer type, which a bare
// nullptr would leave open.
a_obj *form(const char *text)
{
    return read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr));
}

// The types of the events logged since the head, oldest first, with their
// first two parameters.
std::vector<std::vector<int>> logged()
{
    // The history list is circular and history itself is its head, so the walk starts at the
    // head's next and stops on returning to it. Log starts and unit hand-overs are left out, so
    // that tests can compare the exact sequence of wins, losses and withdrawals however many units
    // changed side.
    std::vector<std::vector<int>> out;
    for (a_histevent *e = history->next; e != history; e = e->next)
        if (e->type != H_LOG_STARTED && e->type != H_UNIT_ACQUIRED)
            out.push_back({e->type, e->data[0], e->data[1]});
    return out;
}

// Fixture for the scoring tests. A test calls begin, places its units, makes keepers, and then
// calls init_scores, which hands out the score columns and sets the phase flags; the check
// functions come after that. Tests that write unit fields directly must call revalue before the
// next check, because a side's point total is cached.
class ScoreTest : public vision_test::VisionTest {
  protected:
    // Builds a game with nsides numbered sides besides the independents, who are sides[0], so
    // begin(3) gives four entries in sides. The unit types are looked up and town is marked before
    // the game starts. Keepers are emptied here, so a test makes its own afterwards, and the final
    // clear drops the display calls and reports produced by the setup.
    void begin(int nsides = 3)
    {
        foot = utype("foot");
        town = utype("town");
        utypes[town].advanced = 1;
        start(nsides);
        views_for_all();
        init_history();
        start_history();
        init_scorekeepers();
        headless::clear();
    }

    // Makes a keeper at the end of the list, so call order decides ids: the first is 1, the next
    // 2. A null when leaves the condition nil, which init_scores treats like after-turn. Without
    // an initial value the keeper gets no score column, and add and set in its body then only
    // warn.
    a_scorekeeper *keeper(const char *when, const char *body, int initial = NO_INITIAL_SCORE)
    {
        a_scorekeeper *k = create_scorekeeper();
        k->when = when != nullptr ? form(when) : lispnil;
        k->body = form(body);
        k->initial = initial;
        return k;
    }

    // Forgets the cached point values.
    static void revalue()
    {
        // Changing hp or a unit's own point value does not refresh the stored total of its side.
        // Clearing the flag on the sides in the list makes the next query sum the units again;
        // without it a side whose last unit was just killed by the test would still appear to have
        // points.
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            s->point_value_valid = 0;
    }

    std::vector<int> statuses()
    {
        // Packs outcome and presence into one number per side, independents first: 1 is still
        // playing with no outcome, 10 has won and left, -10 has lost and left, 0 is out with
        // neither. A side with status 1 that is still in the game would show as 11.
        std::vector<int> out;
        for (a_side *s : sides)
            out.push_back(s->status * 10 + s->ingame);
        return out;
    }

    int foot = -1, town = -1;
};

TEST_F(ScoreTest, KeepersAreMadeInOrderWithTheirDefaults)
{
    begin();
    a_scorekeeper *a = create_scorekeeper();
    a_scorekeeper *b = create_scorekeeper();
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(nextskid, 3);
    EXPECT_EQ(numscorekeepers, 2);
    EXPECT_EQ(scorekeepers, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(last_scorekeeper, b);
    for (a_obj *field : {a->when, a->applies_to, a->known_to, a->trigger, a->body, a->notes})
        EXPECT_EQ(field, lispnil);
    // A mask of -1 has all bits set, so a new keeper is not restricted to particular sides until a
    // test narrows whomask with side_bit.
    EXPECT_EQ(a->whomask, -1);
    EXPECT_EQ(a->initial, -10001);
    EXPECT_EQ(a->triggered, 0);
    EXPECT_EQ(a->scorenum, -1);
    EXPECT_EQ(find_scorekeeper(2), b);
    EXPECT_EQ(find_scorekeeper(3), nullptr);
    // The flag is raised by hand so that the expectation below can tell clearing it from its never
    // having been set. Numbering restarts as well, which is why the next keeper is number 1 again.
    any_post_event_scores = 1;
    init_scorekeepers();
    EXPECT_EQ(scorekeepers, nullptr);
    EXPECT_EQ(numscorekeepers, 0);
    EXPECT_EQ(nextskid, 1);
    EXPECT_EQ(any_post_event_scores, 0);
    EXPECT_EQ(create_scorekeeper()->id, 1);
}

TEST_F(ScoreTest, StartingScoresAndPhaseFlags)
{
    begin();
    struct Case {
        const char *when;
        int pre, post, action, event, specific;
    };
    // The expected flags follow the columns pre, post, action, event, specific. A missing
    // condition counts as after-turn, an unknown symbol raises no flag, and a list with an
    // argument such as (after-action 5) raises the turn-specific flag in addition to that of its
    // phase.
    const std::vector<Case> cases = {
        {nullptr, 0, 1, 0, 0, 0},
        {"after-turn", 0, 1, 0, 0, 0},
        {"before-turn", 1, 0, 0, 0, 0},
        {"after-action", 0, 0, 1, 0, 0},
        {"after-event", 0, 0, 0, 1, 0},
        {"(after-event)", 0, 0, 0, 1, 0},
        {"(after-action 5)", 0, 0, 1, 0, 1},
        {"sometime", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Drops the keeper of the previous case, so that the flags found after init_scores come
        // from this case's condition alone. The keepers here have no initial score, hence no score
        // columns and a null scores array.
        init_scorekeepers();
        keeper(c.when, "(add 1)");
        init_scores();
        EXPECT_EQ(std::vector<int>({any_pre_turn_scores, any_post_turn_scores,
                                    any_post_action_scores, any_post_event_scores,
                                    any_turn_specific_scores}),
                  std::vector<int>({c.pre, c.post, c.action, c.event, c.specific}))
            << (c.when ? c.when : "nil");
        EXPECT_EQ(numscores, 0);
        EXPECT_EQ(sides[1]->scores, nullptr);
    }
    // The independents are counted too: four sides less the one taken out leaves 3.
    sides[2]->ingame = 0;
    init_scores();
    EXPECT_EQ(numsidesingame, 3);
}

TEST_F(ScoreTest, ScoresComeBackFromRawScores)
{
    begin();
    a_scorekeeper *k1 = keeper(nullptr, "(add 1)", 0);
    keeper(nullptr, "last-side-wins");
    a_scorekeeper *k3 = keeper(nullptr, "(add 1)", 3);
    a_scorekeeper *k4 = keeper(nullptr, "(add 1)", 4);
    // Raw scores fill the columns from the left, and columns they do not reach take the keeper's
    // initial value. The second keeper has no initial score and so no column, which makes the
    // columns k1, k3, k4 with initial values 0, 3, 4; (7 9) therefore becomes 7, 9, 4.
    sides[1]->raw_scores = form("(7 9)");
    sides[2]->raw_scores = form("(\"x\" 5)");
    sides[3]->raw_scores = form("(1 2 3 4 5)");
    init_scores();
    EXPECT_EQ(numscores, 3);
    EXPECT_EQ(k1->scorenum, 0);
    EXPECT_EQ(k3->scorenum, 1);
    EXPECT_EQ(k4->scorenum, 2);
    EXPECT_EQ(std::vector<int16_t>(sides[1]->scores, sides[1]->scores + 3),
              (std::vector<int16_t>{7, 9, 4}));
    // The string in first place ends the reading: the 5 behind it is not used, and the side gets
    // the initial values 0, 3, 4 as if it had no raw scores.
    EXPECT_EQ(std::vector<int16_t>(sides[2]->scores, sides[2]->scores + 3),
              (std::vector<int16_t>{0, 3, 4}));
    // Values beyond the third column are dropped, so 4 and 5 do not appear.
    EXPECT_EQ(std::vector<int16_t>(sides[3]->scores, sides[3]->scores + 3),
              (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<int16_t>(sides[0]->scores, sides[0]->scores + 3),
              (std::vector<int16_t>{0, 3, 4}));
}

TEST_F(ScoreTest, AfterTurnKeeperAddsForTheSidesInTheGameAndItsMask)
{
    begin();
    a_scorekeeper *k = keeper("after-turn", "(add 2)", 0);
    // The mask leaves out the independents, while side 3 is in the mask but taken out of the game
    // below. The two reasons for being passed over are thus tested apart: sides[0] and sides[3]
    // both stay at 0 while sides 1 and 2 gain 2 a turn.
    k->whomask = side_bit(1) | side_bit(2) | side_bit(3);
    keeper("after-action", "(add 100)", 0);
    init_scores();
    sides[3]->ingame = 0;
    std::vector<std::vector<int>> seen;
    for (int turn = 0; turn < 3; ++turn) {
        check_post_turn_scores();
        std::vector<int> row;
        for (a_side *s : sides)
            row.push_back(s->scores[0]);
        seen.push_back(row);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 2, 2, 0}, {0, 4, 4, 0}, {0, 6, 6, 0}}));
    // Column 1 belongs to the after-action keeper, which a post-turn check must not run; one stray
    // run would show as 100.
    EXPECT_EQ(sides[1]->scores[1], 0);
    std::string out = debug_output([] { check_post_turn_scores(); });
    EXPECT_NE(out.find("Checking post-turn scorekeeper 1\n"), std::string::npos);
    EXPECT_NE(out.find("sk 1 not applicable to " + std::string(side_desig(sides[0]))),
              std::string::npos)
        << out;
}

TEST_F(ScoreTest, AddAndSetOnAKeeperWithoutAScore)
{
    begin();
    a_scorekeeper *numeric = keeper(nullptr, "(add 1)", 0);
    a_scorekeeper *plain = keeper(nullptr, "(set 5)");
    init_scores();
    struct Case {
        const char *body;
        const char *warning;
    };
    // The keeper is number 2 because the numeric one was made first. A refused add or set
    // evaluates to 0 and must leave column 0 alone, since that column belongs to the other keeper.
    for (const Case &c : std::vector<Case>{{"(set 5)", "Use of `set' in non-numeric scorekeeper 2"},
                                           {"(add 2)", "Use of `add' in non-numeric scorekeeper 2"},
                                           {"(add)", "Use of `add' in non-numeric scorekeeper 2"}}) {
        headless::clear();
        EXPECT_EQ(eval_sk_form(sides[1], plain, form(c.body)), 0);
        EXPECT_EQ(report_texts(), std::vector<std::string>{c.warning});
        for (a_side *s : sides)
            EXPECT_EQ(s->scores[0], 0);
    }
    // On a numeric keeper: add grows by its value or by 1, set replaces;
    // both answer the new score, held to 16 bits.
    EXPECT_EQ(eval_sk_form(sides[1], numeric, form("(add 3)")), 3);
    EXPECT_EQ(eval_sk_form(sides[1], numeric, form("(add)")), 4);
    // The steps share one score and run in order, starting from the 4 left above, so inserting or
    // moving a step changes the results of those after it.
    struct Step {
        const char *body;
        int score;
    } steps[] = {
        {"(set 32767)", 32767},        {"(add 1)", 32767},
        {"(add 2147483647)", 32767},   {"(add -1)", 32766},
        {"(set 32768)", 32767},        {"(set -2147483648)", -32768},
        {"(add -2147483648)", -32768}, {"(add -1)", -32768},
        {"(add 65536)", 32767},        {"(set 2147483647)", 32767},
        {"(set -1)", -1},              {"(add 2147483647)", 32767},
        {"(set -32769)", -32768},      {"(add 32767)", -1},
    };
    // Sums are clamped, not wrapped: -32768 plus 65536 is 32768, one above the limit, and gives
    // 32767. The steps with 2147483647 and -2147483648 start from scores where a 32-bit sum would
    // itself overflow, for example 32767 + 2147483647, so the sum has to be formed without that
    // overflow before it is clamped.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.body);
        EXPECT_EQ(eval_sk_form(sides[1], numeric, form(step.body)), step.score);
        EXPECT_EQ(sides[1]->scores[0], step.score);
    }
    EXPECT_EQ(sides[2]->scores[0], 0);
}

// Which operand is evaluated first shows in a score that both change:
// a is (add 1), b is (set 10).
TEST_F(ScoreTest, ComparisonsEvaluateTheirOperandsInTheirOrder)
{
    begin();
    a_scorekeeper *k = keeper(nullptr, "0", 0);
    init_scores();
    struct Case {
        const char *op;
        int holds;
        int score;  // 11 when b ran first, 10 when a did
    };
    // With b first the score becomes 10 and a then returns 11, so the operands are a = 11 and b =
    // 10: = and < fail, while /=, > and >= hold. With a first they are a = 1 and b = 10 and the
    // score ends at 10, which is the <= case. Exchanging the operand order in any of them changes
    // the final score.
    const std::vector<Case> cases = {
        {"=", 0, 11}, {"/=", 1, 11}, {"<", 0, 11}, {"<=", 1, 10}, {">", 1, 11}, {">=", 1, 11},
    };
    for (const Case &c : cases) {
        sides[1]->scores[0] = 0;
        std::string test = std::string("(") + c.op + " (add 1) (set 10))";
        EXPECT_EQ(eval_sk_test(sides[1], k, form(test.c_str())), c.holds) << c.op;
        EXPECT_EQ(sides[1]->scores[0], c.score) << c.op;
    }
    // Equal values.
    struct Plain {
        const char *test;
        int holds;
    };
    // The two rows with a single operand show that a missing second operand counts as 0: (= 1)
    // compares 1 with 0 and fails, (= 0) holds.
    for (const Plain &p : std::vector<Plain>{{"(= 3 3)", 1}, {"(/= 3 3)", 0}, {"(< 3 3)", 0},
                                             {"(<= 3 3)", 1}, {"(> 3 3)", 0}, {"(>= 3 3)", 1},
                                             {"(< 2 3)", 1}, {"(> 2 3)", 0}, {"(= 1)", 0},
                                             {"(= 0)", 1}})
        EXPECT_EQ(eval_sk_test(sides[1], k, form(p.test)), p.holds) << p.test;
}

TEST_F(ScoreTest, AndOrNotTakeBodyForms)
{
    begin();
    a_scorekeeper *k = keeper(nullptr, "0", 0);
    init_scores();
    struct Case {
        const char *test;
        int holds;
        int score;
        std::vector<std::string> warnings;
    };
    // The score shows how far evaluation went. In (and 0 (add 1)) it stays 0 because the zero
    // stops the walk, and in (or 0 (add 1) (add 1)) it ends at 1 because the first nonzero value
    // does. In (not (add 2)) the operand runs, returns 2 and so makes the test fail. A bare number
    // such as 7 fails without a report.
    const std::vector<Case> cases = {
        {"(and 1 (add 1) 2)", 1, 1, {}},
        {"(and 0 (add 1))", 0, 0, {}},
        {"(and (set 0) (add 1))", 0, 0, {}},
        {"(or 0 (add 1) (add 1))", 1, 1, {}},
        {"(or 0 (set 0))", 0, 0, {}},
        {"(not 0)", 1, 0, {}},
        {"(not (add 2))", 0, 2, {}},
        // A comparison inside is a body form with an unknown head.
        {"(and (> 2 1))", 0, 0, {"unknown form type `>' in scorekeeper 1"}},
        {"(or (< 1 2) 0)", 0, 0, {"unknown form type `<' in scorekeeper 1"}},
        {"(xor 1 2)", 0, 0, {"not a proper test"}},
        {"(3 1 2)", 0, 0, {"not a proper test"}},
        {"7", 0, 0, {}},
    };
    for (const Case &c : cases) {
        sides[1]->scores[0] = 0;
        headless::clear();
        EXPECT_EQ(eval_sk_test(sides[1], k, form(c.test)), c.holds) << c.test;
        EXPECT_EQ(sides[1]->scores[0], c.score) << c.test;
        EXPECT_EQ(report_texts(), c.warnings) << c.test;
    }
    // A symbol is evaluated and the test fails.
    setq(intern_symbol("sk-flag"), new_number(1));
    EXPECT_EQ(eval_sk_test(sides[1], k, form("sk-flag")), 0);
}

TEST_F(ScoreTest, BodyForms)
{
    begin();
    a_unit *a = place(foot, sides[1], CX, CY);
    place(foot, sides[1], CX + 1, CY);
    // The loose unit belongs to side 1 but must not enter the sums below, which is why (sum) is 2
    // and not 3.
    loose_unit(foot, sides[1]);  // not in play
    utypes[foot].point_value = 7;
    a->extras = static_cast<a_unit_extras *>(xmalloc(sizeof(a_unit_extras)));
    // Gives the first unit a value of its own that replaces the 7 of its type, so (sum
    // point-value) is 2 + 7 = 9 where the type value alone would give 14.
    a->extras->point_value = 2;
    a_scorekeeper *k = keeper(nullptr, "0", 0);
    init_scores();
    struct Case {
        const char *body;
        int value;
        int score;
        std::vector<std::string> warnings;
    };
    // A plain sum, or one with an argument that is not a symbol, counts units; an unknown property
    // gives 0. The if and cond forms return 0 even when their branch changes the score. The cond
    // runs just the first clause that holds: (set 2) then (add 3) leaves 5, and the later clause
    // with (set 9) is not reached although its test also holds.
    const std::vector<Case> cases = {
        {"42", 42, 0, {}},
        {"(sum)", 2, 0, {}},
        {"(sum point-value)", 9, 0, {}},
        {"(sum hit-points)", 0, 0, {}},
        {"(sum \"x\")", 2, 0, {}},
        {"(set (sum point-value))", 9, 9, {}},
        {"(if (> (sum) 1) (set 5))", 0, 5, {}},
        {"(if (> (sum) 2) (set 5))", 0, 0, {}},
        {"(if (> (sum point-value) 8) (set 1))", 0, 1, {}},
        {"(if (> (sum point-value) 9) (set 1))", 0, 0, {}},
        {"(cond ((= 1 0) (set 1)) ((= 1 1) (set 2) (add 3)) ((= 1 1) (set 9)))", 0, 5, {}},
        {"(frobnicate 1)", 0, 0, {"unknown form type `frobnicate' in scorekeeper 1"}},
    };
    for (const Case &c : cases) {
        sides[1]->scores[0] = 0;
        headless::clear();
        EXPECT_EQ(eval_sk_form(sides[1], k, form(c.body)), c.value) << c.body;
        EXPECT_EQ(sides[1]->scores[0], c.score) << c.body;
        EXPECT_EQ(report_texts(), c.warnings) << c.body;
    }
    // Malformed bodies are syntax errors of the scorekeeper body.
    for (const char *bad : {"unbound-thing", "\"text\"", "(1 2)"}) {
        // Cleared per body so that the count of exactly one report belongs to this body alone.
        headless::clear();
        EXPECT_EQ(eval_sk_form(sides[1], k, form(bad)), 0) << bad;
        ASSERT_EQ(headless::reports().size(), 1u) << bad;
        EXPECT_NE(headless::reports()[0].text.find("scorekeeper body"), std::string::npos) << bad;
    }
    // A bound symbol is quietly 0.
    setq(intern_symbol("sk-bound"), new_number(4));
    headless::clear();
    EXPECT_EQ(eval_sk_form(sides[1], k, form("sk-bound")), 0);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(ScoreTest, PointValues)
{
    begin();
    utypes[foot].point_value = 5;
    utypes[town].point_value = 20;
    utypes[town].cp = 10;
    a_unit *f = place(foot, sides[1], CX, CY);
    a_unit *t = place(town, sides[1], CX + 1, CY);
    EXPECT_EQ(point_value(f), 5);
    t->cp = 4;  // started, not finished
    // The town needs 10 cp and has 4, so it is worth nothing yet; at 10 it is worth the full 20,
    // with no share in between.
    EXPECT_EQ(point_value(t), 0);
    t->cp = 10;
    EXPECT_EQ(point_value(t), 20);
    f->extras = static_cast<a_unit_extras *>(xmalloc(sizeof(a_unit_extras)));
    f->extras->point_value = -1;
    // A negative value in the extras means no value of its own and falls back to the 5 of the
    // type, whereas 0, tested next, is a real value and makes the unit worthless.
    EXPECT_EQ(point_value(f), 5);
    f->extras->point_value = 0;
    EXPECT_EQ(point_value(f), 0);
    f->extras->point_value = 3;
    // The foot unit's own 3 plus the finished town's 20. This call also fills the cache, which the
    // next expectation relies on.
    EXPECT_EQ(side_point_value(sides[1]), 23);
    // Cached until invalidated.
    f->extras->point_value = 4;
    EXPECT_EQ(side_point_value(sides[1]), 23);
    revalue();
    EXPECT_EQ(side_point_value(sides[1]), 24);
    // A unit waiting to appear counts; a dead or incomplete one does not.
    a_unit *w = loose_unit(foot, sides[1]);
    // A cp of -1 does not count as unfinished, although it is below what the type needs. The unit
    // adds 5 to the 24 from before, giving 29; the other unit has the same cp but no hp and adds
    // nothing.
    w->cp = -1;
    a_unit *gone = loose_unit(foot, sides[1]);
    gone->cp = -1;
    gone->hp = 0;
    revalue();
    EXPECT_EQ(side_point_value(sides[1]), 29);

    place(foot, sides[2], CX, CY + 2);
    place(foot, sides[3], CX + 2, CY + 2);
    // Trust is given in one direction only. It brings side 2's 5 points into side 1's alliance
    // total, 29 + 5 = 34, but leaves side 2's total at its own 5. Side 3 has a unit as well but no
    // trust with anyone, so it does not count towards either.
    set_trust(sides[2], sides[1], 1);
    revalue();
    EXPECT_EQ(alliance_point_value(sides[1]), 34);
    EXPECT_EQ(alliance_point_value(sides[2]), 5);
    EXPECT_EQ(has_allies(sides[1]), 1);
    EXPECT_EQ(has_allies(sides[2]), 0);
    // A side that has left the game no longer counts as an ally, so side 1 falls back to its own
    // 29. The trust itself is not withdrawn here.
    sides[2]->ingame = 0;
    EXPECT_EQ(alliance_point_value(sides[1]), 29);
    EXPECT_EQ(has_allies(sides[1]), 0);
}

TEST_F(ScoreTest, LastSideWinsWithThreeSides)
{
    begin(3);
    place(foot, sides[1], CX, CY);
    a_unit *two = place(foot, sides[2], CX + 2, CY);
    keeper(nullptr, "last-side-wins");
    init_scores();
    EXPECT_EQ(numsidesingame, 4);
    // The second parameter of the logged loss is 1, the number of the keeper that caused it. Two
    // sides still have points, so the game is not decided and nobody's turn is ended.
    check_post_turn_scores();
    // Side 3 had no points and lost at once; the independents do not take part.
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 1, -10}));
    EXPECT_EQ(game_decided, 0);
    EXPECT_EQ(logged(), (std::vector<std::vector<int>>{{H_SIDE_LOST, 3, 1}}));
    for (a_side *s : sides)
        EXPECT_EQ(s->finishedturn, 0);

    // The unit is killed behind the engine's back, so the cached total must be dropped before the
    // check. Side 2 then loses, and the loss is logged before the win of side 1, the remaining
    // side with points.
    two->hp = 0;
    revalue();
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{1, 10, -10, -10}));
    EXPECT_EQ(game_decided, 1);
    EXPECT_EQ(logged(), (std::vector<std::vector<int>>{
                            {H_SIDE_LOST, 3, 1}, {H_SIDE_LOST, 2, 1}, {H_SIDE_WON, 1, 1}}));
    // The sides still in the game when it was decided finished their turn.
    EXPECT_EQ(sides[0]->finishedturn, 1);
    EXPECT_EQ(sides[1]->finishedturn, 1);
    EXPECT_EQ(sides[2]->finishedturn, 0);
    EXPECT_EQ(sides[3]->finishedturn, 0);
}

TEST_F(ScoreTest, BuiltInRulesNeedTwoSidesAtTheStart)
{
    begin(1);
    keeper(nullptr, "last-side-wins");
    keeper(nullptr, "last-alliance-wins");
    // Taking the independents out leaves one side at the start. Side 1 has no units and would lose
    // for lack of points if the rules ran, so its unchanged status shows that both keepers stay
    // idle.
    sides[0]->ingame = 0;
    init_scores();
    EXPECT_EQ(numsidesingame, 1);
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(logged().empty());
}

TEST_F(ScoreTest, IndependentsTakePartWhenPlayed)
{
    begin(2);
    place(foot, sides[1], CX, CY);
    place(foot, sides[2], CX + 2, CY);
    // Markers of a machine player and a display on another copy.
    static a_remote_ai remote_ai{};
    static a_remote_ui remote_ui{};
    // The machine player is set before init_scores and the first check. The independents have no
    // units here, so their point total alone would make them lose.
    sides[0]->remote_ai = &remote_ai;
    keeper(nullptr, "last-side-wins");
    init_scores();
    check_post_turn_scores();
    // Independents with a machine player take part, but without a display
    // of their own they never lose.
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 1}));
    sides[0]->ui = nullptr;
    // The display on the other copy is enough for the independents to lose like any other side;
    // sides 1 and 2 both still have points, so the game goes on.
    sides[0]->remote_ui = &remote_ui;
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{-10, 1, 1}));
}

TEST_F(ScoreTest, LastAllianceWins)
{
    begin(3);
    place(foot, sides[1], CX, CY);
    place(foot, sides[2], CX + 2, CY);
    a_unit *three = place(foot, sides[3], CX, CY + 2);
    // Trust is set both ways, because the rule asks for it in each direction before it lets sides
    // win together; the next test covers the one-way case.
    set_trust(sides[1], sides[2], 1);
    set_trust(sides[2], sides[1], 1);
    keeper(nullptr, "last-alliance-wins");
    init_scores();
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(game_decided, 0);

    three->hp = 0;
    revalue();
    // With side 3 gone, the sides that remain with points trust each other and win together,
    // logged in side order after the loss.
    check_post_turn_scores();
    EXPECT_EQ(game_decided, 1);
    EXPECT_EQ(statuses(), (std::vector<int>{1, 10, 10, -10}));
    EXPECT_EQ(logged(), (std::vector<std::vector<int>>{
                            {H_SIDE_LOST, 3, 1}, {H_SIDE_WON, 1, 1}, {H_SIDE_WON, 2, 1}}));
}

TEST_F(ScoreTest, AnAllianceWithoutTrustBothWaysIsNotDecided)
{
    begin(3);
    a_unit *one = place(foot, sides[1], CX, CY);
    place(foot, sides[3], CX, CY + 2);
    // Side 2 has no units of its own but trusts side 1, whose points count
    // for its alliance; side 3, the last with a total, trusts no one.
    set_trust(sides[2], sides[1], 1);
    keeper(nullptr, "last-alliance-wins");
    init_scores();
    // Side 2 is not beaten although it has no units, since side 1's points stand behind it, and
    // there is no shared win because side 1 does not trust it back.
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(game_decided, 0);
    // Once side 1's units are gone side 2's total is 0 too.
    one->hp = 0;
    revalue();
    check_post_turn_scores();
    // Sides 1 and 2 fall in the same check, which leaves side 3 alone with points, and a single
    // side needs nobody's trust to win.
    EXPECT_EQ(statuses(), (std::vector<int>{1, -10, -10, 10}));
    EXPECT_EQ(game_decided, 1);
}

TEST_F(ScoreTest, WinningAndDrawing)
{
    begin(3);
    headless::clear();
    // The second argument is the number of the keeper responsible; it ends up as the second
    // parameter of the logged event.
    side_wins(sides[2], 4);
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 10, 1}));
    a_histevent *won = history->prev;
    EXPECT_EQ(won->type, H_SIDE_WON);
    EXPECT_EQ(won->observers, ALLSIDES);
    EXPECT_EQ(won->data[0], 2);
    EXPECT_EQ(won->data[1], 4);
    // Everyone's display hears that side 2 left the game.
    int told = 0;
    // The count is 4 because the independents' display is told too, as is the winner's own.
    for (const auto &c : headless::calls())
        told += c.name == "update_side_display" && c.other == sides[2];
    EXPECT_EQ(told, 4);

    // Side 1 is still playing, so a draw must overwrite the old status with 0. Side 2 has already
    // left as a winner and must keep its 10, without a withdrawal being logged for it.
    sides[1]->status = 1;  // a status left from before counts for nothing
    all_sides_draw();
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 10, 0}));
    EXPECT_EQ(logged(), (std::vector<std::vector<int>>{{H_SIDE_WON, 2, 4},
                                                       {H_SIDE_WITHDREW, 0, 0},
                                                       {H_SIDE_WITHDREW, 1, 0},
                                                       {H_SIDE_WITHDREW, 3, 0}}));
}

TEST_F(ScoreTest, LosingToAWinnerHandsEverythingOver)
{
    begin(2);
    // The people and control layers have to exist before the test sets cells in them below.
    allocate_area_people_sides();
    allocate_area_control_sides();
    a_unit *a = place(foot, sides[1], CX, CY);
    a_unit *b = place(town, sides[1], CX + 1, CY);
    a_unit *loose = loose_unit(foot, sides[1]);
    a_unit *other = place(foot, sides[2], CX, CY + 3);
    set_people_side_at(CX, CY, 1);
    set_control_side_at(CX + 2, CY, 1);
    set_people_side_at(CX + 3, CY, 1);
    set_control_side_at(CX + 3, CY, 1);
    set_people_side_at(CX, CY + 1, 2);
    // The cells in row 0 and in the last row check that the hand-over walks the whole area; a walk
    // limited to the interior rows would leave them with the loser.
    set_control_side_at(CX + 1, 0, 1);  // on the edge row
    set_people_side_at(CX + 1, area.height - 1, 1);  // and the other edge row
    // Gives side 1 real coverage before it loses. Otherwise the count of covered cells at the end
    // would be 0 whether or not the loss cleared it.
    calc_coverage(sides[1]);
    // A side that sees everything shows every look.
    sides[0]->see_all = 1;
    headless::clear();
    side_loses(sides[1], sides[2], 6);
    // Units out of play change hands as well as placed ones, and the unit that was already side
    // 2's stays there.
    for (a_unit *u : {a, b, loose, other})
        EXPECT_EQ(u->side, sides[2]) << u->id;
    EXPECT_EQ(people_side_at(CX, CY), 2);
    EXPECT_EQ(control_side_at(CX + 2, CY), 2);
    EXPECT_EQ(people_side_at(CX + 3, CY), 2);
    EXPECT_EQ(control_side_at(CX + 3, CY), 2);
    EXPECT_EQ(people_side_at(CX, CY + 1), 2);
    // The outer ring of the area goes over too.
    EXPECT_EQ(control_side_at(CX + 1, 0), 2);
    EXPECT_EQ(people_side_at(CX + 1, area.height - 1), 2);
    // Every changed cell is looked at, those of the outer ring included.
    const int changed[][2] = {{CX + 2, CY}, {CX + 1, 0}, {CX + 1, area.height - 1}};
    // Searches the recorded display calls for one naming this cell, whichever side's display it
    // was for.
    for (const auto &cell : changed) {
        bool seen = false;
        for (const auto &c : headless::calls())
            seen |= c.name == "update_cell_display" && c.args[0] == cell[0] && c.args[1] == cell[1];
        EXPECT_TRUE(seen) << cell[0] << "," << cell[1];
    }
    int covered = 0;
    for (int i = 0; i < area.width * area.height; ++i)
        covered += sides[1]->coverage[i] != 0;
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(statuses(), (std::vector<int>{1, -10, 1}));
    EXPECT_EQ(logged(), (std::vector<std::vector<int>>{{H_SIDE_LOST, 1, 6}}));
    // The units went over as acquired by the winner.
    int acquired = 0;
    // Acquisitions are counted straight from the list because logged leaves them out. Three units
    // change side but two events are expected, matching the two that stood in the area.
    for (a_histevent *e = history->next; e != history; e = e->next)
        acquired += e->type == H_UNIT_ACQUIRED && e->data[1] == 2;
    EXPECT_EQ(acquired, 2);
}

TEST_F(ScoreTest, ASideThatSeesAllKeepsItsCoverage)
{
    begin(2);
    place(foot, sides[1], CX, CY);
    sides[1]->see_all = 1;
    calc_coverage(sides[1]);
    // Taken as a copy, since the loss could write to the side's own array and a pointer would then
    // compare the array with itself.
    std::vector<int16_t> before(sides[1]->coverage,
                                sides[1]->coverage + area.width * area.height);
    side_loses(sides[1], sides[2], 0);
    EXPECT_EQ(std::vector<int16_t>(sides[1]->coverage,
                                   sides[1]->coverage + area.width * area.height),
              before);
}

TEST_F(ScoreTest, LosingWithoutAWinner)
{
    begin(2);
    a_unit *f = place(foot, sides[1], CX, CY);
    a_unit *t = place(town, sides[1], CX + 1, CY);
    a_unit *lt = loose_unit(town, sides[1]);
    side_loses(sides[1], nullptr, 0);
    // Without a winner the units are split by type: the foot unit stays with the beaten side,
    // while both towns, the loose one included, go to the independents.
    EXPECT_EQ(f->side, sides[1]);
    EXPECT_EQ(t->side, indepside);
    EXPECT_EQ(lt->side, indepside);

    // With the independents out of the game nothing goes to them.
    a_unit *t2 = place(town, sides[2], CX, CY + 2);
    // The independents are taken out after the first loss, so their entry in statuses becomes 0.
    // Side 2 still loses, but its town has nowhere to go and stays.
    indepside->ingame = 0;
    side_loses(sides[2], nullptr, 0);
    EXPECT_EQ(t2->side, sides[2]);
    EXPECT_EQ(statuses(), (std::vector<int>{0, -10, -10}));
}

TEST_F(ScoreTest, WhoALosingSideLosesTo)
{
    begin(3);
    struct Case {
        const char *what;
        // The numbers are indexes into sides. A winner of -1 passes a null winner and a controller
        // of -1 sets none; owner 0 is the independents, who get the unit when no valid heir is
        // found because it is a town.
        int loser, winner, controller, controller_in_game;
        int owner;  // of the loser's unit afterwards
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"to self", 1, 1, -1, 0, 0, {"losing to self, ignoring side"}},
        {"to a side out of the game", 1, 2, -1, 0, 0,
         {"losing to side not in game, ignoring side"}},
        {"to its controller", 1, -1, 3, 1, 3, {}},
        {"controller out of the game", 1, -1, 3, 0, 0, {}},
        {"controller before the named winner", 1, 2, 3, 1, 3, {}},
    };
    for (const Case &c : cases) {
        // A loss changes units, statuses and the log, so each case rebuilds the whole game; sides
        // and unit pointers from the previous round must not be used after this.
        SetUp();
        begin(3);
        a_unit *unit = place(town, sides[c.loser], CX, CY);
        // The case is recognised by its description, so rewording that text in the table silently
        // stops side 2 from being taken out, and the expected warning no longer appears.
        if (c.what == std::string("to a side out of the game"))
            sides[2]->ingame = 0;
        if (c.controller >= 0) {
            sides[c.loser]->controlled_by = sides[c.controller];
            sides[c.controller]->ingame = static_cast<int16_t>(c.controller_in_game);
        }
        headless::clear();
        side_loses(sides[c.loser], c.winner >= 0 ? sides[c.winner] : nullptr, 0);
        EXPECT_EQ(report_texts(), c.warnings) << c.what;
        EXPECT_EQ(unit->side, sides[c.owner]) << c.what;
        // A rejected winner does not cancel the loss: the side still leaves as beaten, and just
        // the destination of its units changes. A controller in the game is preferred to the named
        // winner, so in the last case the unit goes to 3 and not to 2.
        EXPECT_EQ(sides[c.loser]->status, -1) << c.what;
    }
    // Nothing for a side out of the game, or for independents without a
    // display.
    sides[2]->ingame = 0;
    sides[2]->status = 0;
    side_loses(sides[2], nullptr, 0);
    EXPECT_EQ(sides[2]->status, 0);
    side_loses(indepside, nullptr, 0);
    EXPECT_EQ(indepside->status, 0);
    EXPECT_EQ(indepside->ingame, 1);
}

TEST_F(ScoreTest, LoseAndWinFormsAndTheRerunAfterALoss)
{
    begin(2);
    place(foot, sides[2], CX, CY);
    // Side 1 loses by its own keeper; while the after-turn keepers run
    // again the "win" of the second keeper is held back.
    a_scorekeeper *loser = keeper(nullptr, "(if (= (sum) 0) (lose))");
    // Each keeper is bound to one side by its mask. Without it the first keeper would also apply
    // to other sides that have no units.
    loser->whomask = side_bit(1);
    a_scorekeeper *counter = keeper(nullptr, "(add 1)", 0);
    counter->whomask = side_bit(2);
    a_scorekeeper *ender = keeper("after-action", "(win)");
    ender->whomask = side_bit(2);
    init_scores();
    any_post_action_scores = 1;
    check_post_turn_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{1, -10, 1}));
    // The counter ran in the rerun during the loss and then once more.
    EXPECT_EQ(sides[2]->scores[0], 2);
    // The mark that a loss is in progress must be down again once the check returns, because a win
    // is held back while it is up; the post-action check below depends on that.
    EXPECT_EQ(in_side_loses, 0);
    check_post_action_scores();
    EXPECT_EQ(statuses(), (std::vector<int>{1, -10, 10}));
    // "end" makes everyone still playing draw.
    a_scorekeeper *end = keeper(nullptr, "(end)");
    // The body is evaluated directly, without another pass over the keepers. The independents are
    // the last still playing and drop to 0, while the earlier loss and win keep their statuses.
    eval_sk_form(sides[0], end, end->body);
    EXPECT_EQ(statuses(), (std::vector<int>{0, -10, 10}));
}

TEST_F(ScoreTest, TriggeredKeepersRunOnlyWhileTriggered)
{
    begin(1);
    a_scorekeeper *k = keeper("after-action", "(add 1)", 0);
    // A keeper with a trigger form stays idle until its triggered mark is set. The test sets the
    // mark itself, so the form's content plays no part.
    k->trigger = form("(something)");
    init_scores();
    check_post_action_scores();
    EXPECT_EQ(sides[1]->scores[0], 0);
    k->triggered = 1;
    check_post_action_scores();
    EXPECT_EQ(sides[1]->scores[0], 1);
    std::string out = debug_output([] { check_post_action_scores(); });
    EXPECT_NE(out.find("Checking post-action scorekeepers\n"), std::string::npos);
}

// A run pass checks the after-event keepers while an event asked for them.
TEST_F(ScoreTest, AfterEventKeeperRunsOncePerPassThatSawEvents)
{
    begin(1);
    a_scorekeeper *k = keeper("after-event", "(add 1)", 0);
    k->whomask = side_bit(1);
    init_scores();
    gameinited = 1;
    // Stands in for one pass of the run loop, with the check guarded by the request flag. Without
    // the guard the keeper would add a point even in passes without events.
    auto pass = [] {
        if (need_post_event_scores)
            check_post_event_scores();
    };
    // Several events before a pass cause a single run: 2 events add 1, the two empty passes add
    // nothing, then 1 event and 5 events add 1 each, giving 1, 1, 1, 2, 3, 3.
    std::vector<int> events_per_pass = {2, 0, 0, 1, 5, 0};
    std::vector<int> seen;
    for (int n : events_per_pass) {
        for (int i = 0; i < n; ++i)
            record_event(H_GAME_SAVED, ALLSIDES);
        pass();
        seen.push_back(sides[1]->scores[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2, 3, 3}));
    EXPECT_EQ(need_post_event_scores, 0);
    // An event recorded while the keepers run asks for the next pass.
    k->body = form("(if (< (add 1) 100) (win))");
    record_event(H_GAME_SAVED, ALLSIDES);
    pass();
    EXPECT_EQ(sides[1]->status, 1);
    // The score goes from 3 to 4, the test holds, and the win records an event of its own in the
    // middle of the check. The flag must therefore be lowered before the keepers run; lowering it
    // afterwards would lose this request.
    EXPECT_EQ(need_post_event_scores, 1);
}

TEST_F(ScoreTest, ShouldTryToWin)
{
    begin(2);
    EXPECT_EQ(should_try_to_win(sides[1]), 0);
    a_scorekeeper *k = keeper(nullptr, "(add 1)");
    // One keeper that applies to the side is enough, whatever its body does; a side outside the
    // mask has nothing to play for, and neither has one that left the game.
    k->whomask = side_bit(2);
    EXPECT_EQ(should_try_to_win(sides[1]), 0);
    EXPECT_EQ(should_try_to_win(sides[2]), 1);
    sides[2]->ingame = 0;
    EXPECT_EQ(should_try_to_win(sides[2]), 0);
}

TEST_F(ScoreTest, TheResetForgetsKeepersAndFlags)
{
    begin(1);
    keeper("after-event", "(add 1)", 0);
    init_scores();
    // Both marks are set by hand so that the reset has something to clear. Left standing, they
    // would carry a decided game or a loss in progress into the next one.
    game_decided = 1;
    in_side_loses = 1;
    reset_engine();
    EXPECT_EQ(scorekeepers, nullptr);
    EXPECT_EQ(last_scorekeeper, nullptr);
    EXPECT_EQ(numscorekeepers, 0);
    EXPECT_EQ(nextskid, 1);
    EXPECT_EQ(numscores, 0);
    EXPECT_EQ(any_post_event_scores, 0);
    EXPECT_EQ(numsidesingame, 0);
    EXPECT_EQ(game_decided, 0);
    EXPECT_EQ(in_side_loses, 0);
}

// Adds a private directory for the score file and players for the sides. A side appears in the
// record only if it was ever in the game and has a player, so tests set everingame as well as
// calling player_for.
class ScoreFileTest : public ScoreTest {
  protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Points the score file at the test's own directory, replacing any value already in the
        // environment. It must be set before record_into_scorefile is called, or the record would
        // not land where scores_text reads it.
        setenv("PELKO_HOME", dir.path().c_str(), 1);
    }

    // Links player and side in both directions. The default advantage of 1 leaves no mark in the
    // record, so tests pass another value only when they want to see one.
    a_player *player_for(a_side *side, const char *name, int advantage = 1)
    {
        a_player *p = add_player();
        p->name = name;
        p->initial_advantage = static_cast<int16_t>(advantage);
        side->player = p;
        p->side = side;
        return p;
    }

    std::string scores_text(const char *name = "PelkoScores.txt")
    {
        return pelko_test::read_file(dir.file(name));
    }

    // The environment change made in SetUp outlives the test object, while these members live from
    // before SetUp until after TearDown. Members are destroyed in reverse order, so the directory
    // goes first and the kept settings last.
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
};

TEST_F(ScoreFileTest, RecordOfAFinishedGame)
{
    begin(3);
    a_module *module = get_game_module("my game");
    module->version = copy_game_text("1.0 \"beta\"");
    static a_variant variants[5] = {};
    variants[0].id = intern_symbol("see-all");
    variants[0].intvalue = 1;
    variants[1].id = intern_symbol("world-size");
    variants[2].id = intern_symbol("night time");
    variants[2].hasintvalue = 1;
    variants[2].intvalue = 3;
    variants[3].id = intern_symbol("real-time");
    variants[4].id = lispnil;
    // The module holds a pointer to the array, not a copy made here, so the array is static to
    // outlive the test body. Its last entry has a nil id, which marks the end of the list.
    module->variants = variants;
    mainmodule = module;
    set_g_rt_for_game(100);
    set_g_rt_per_side(20);
    set_g_rt_per_turn(5);
    set_g_turn(12);
    for (a_side *s : sides)
        s->everingame = 1;
    player_for(sides[1], "Ann (the first)", 2);
    player_for(sides[2], "Bob");
    a_player *third = player_for(sides[3], "");
    third->ai_type_name = "mplayer";
    keeper("before-turn", "(add 1)", 0);
    keeper(nullptr, "last-side-wins");
    keeper("before-turn", "(add 1)", 5);
    init_scores();
    // Changes one of two columns: the record shows 3 for Ann and the initial 0 for the others,
    // next to the 5 from the third keeper. The second keeper has no column and leaves no gap.
    sides[1]->scores[0] = 3;
    side_wins(sides[1], 1);
    side_loses(sides[2], nullptr, 1);
    record_into_scorefile();
    // Known variants are written as numbers and the other one by name, with bars because of the
    // space. The real-time entry takes 100 20 5 from the game settings, not from the variant. The
    // third player is listed under its ai_type_name, and the independents, who have no player, are
    // missing.
    std::string want =
        "(g |my game| (ve \"1.0 \\\"beta\\\"\") (v (2 1) (11 12 10 0) (|night time| 3) "
        "(12 100 20 5)) (t 12)\n"
        " (s (|Ann (the first)| won (a 2) (sc 3 5)) (Bob lost (sc 0 5)) (mplayer drew (sc 0 5))))\n";
    EXPECT_EQ(scores_text(), want);
    // A second game is appended.
    record_into_scorefile();
    EXPECT_EQ(scores_text(), want + want);
}

TEST_F(ScoreFileTest, PlainRecordsAndTheOriginalModule)
{
    begin(2);
    a_module *module = get_game_module("saved");
    // When an original module is named, the record uses that name and that module's variants, so
    // the loaded module's own name does not appear. The variant list ends at its first entry, and
    // so no variant part is written.
    module->original_module = copy_game_text("classic");
    module->version = copy_game_text("");
    static a_variant none[1] = {};
    none[0].id = lispnil;
    module->original_variants = none;
    mainmodule = module;
    set_g_turn(3);
    sides[1]->everingame = 1;
    sides[2]->everingame = 1;
    player_for(sides[1], "Ann", 1);
    player_for(sides[2], "Bob", 1);
    // The independents get a player with a differing advantage but no everingame mark, so neither
    // the name nor the advantage may show up in the record.
    a_player *never = player_for(sides[0], "Ghost", 3);
    (void)never;  // the independents were never in the game
    record_into_scorefile();
    EXPECT_EQ(scores_text(), "(g classic (t 3)\n (s (Ann drew) (Bob drew)))\n");
}

TEST_F(ScoreFileTest, OnlyAPlainScoreFileName)
{
    begin(1);
    mainmodule = get_game_module("g");
    sides[1]->everingame = 1;
    player_for(sides[1], "Ann");
    struct Case {
        const char *name;
        const char *file;
        bool warned;
    };
    // A name holding a slash or a backslash, or starting with a dot, is refused: the record goes
    // to the default file and one warning is given. The backslash is refused on systems where it
    // is no separator too, so the same names work everywhere.
    const std::vector<Case> cases = {
        {"myscores", "myscores", false},
        {"../escape", "PelkoScores.txt", true},
        {"a/b", "PelkoScores.txt", true},
        {"a\\b", "PelkoScores.txt", true},
        {".hidden", "PelkoScores.txt", true},
        {"", "PelkoScores.txt", false},
    };
    for (const Case &c : cases) {
        // Records are appended and several cases share the default file, so it has to be removed
        // before each one for the exact comparison to hold. Removing a file that does not exist is
        // not an error.
        std::filesystem::remove(dir.file(c.file));
        set_g_scorefile_name(copy_game_text(c.name));
        headless::clear();
        record_into_scorefile();
        EXPECT_EQ(scores_text(c.file), "(g g (t 0)\n (s (Ann drew)))\n") << c.name;
        std::vector<std::string> want;
        if (c.warned)
            want.push_back(std::string("scorefile-name \"") + c.name
                           + "\" is not a plain file name, using PelkoScores.txt");
        EXPECT_EQ(report_texts(), want) << c.name;
    }
    // A file that cannot be opened costs the record only.
    std::filesystem::remove(dir.file("PelkoScores.txt"));
    // A directory of that name takes the file's place, so opening it for writing fails, and the
    // one report expected below is the whole effect.
    std::filesystem::create_directory(dir.file("PelkoScores.txt"));
    set_g_scorefile_name(copy_game_text(""));
    headless::clear();
    record_into_scorefile();
    EXPECT_EQ(report_texts(), std::vector<std::string>{
                                  "PelkoScores.txt cannot be opened for writing, will not record score"});
}

TEST_F(ScoreFileTest, ScoresAfterSomeTurns)
{
    begin(2);
    mainmodule = get_game_module("g");
    for (a_side *s : sides)
        s->everingame = 1;
    player_for(sides[1], "A");
    player_for(sides[2], "B");
    keeper(nullptr, "(add 2)", 0);
    init_scores();
    // Calling the check directly does not advance the turn counter: three runs of (add 2) bring
    // the score to 6 while the record still says (t 0).
    for (int turn = 0; turn < 3; ++turn)
        check_post_turn_scores();
    record_into_scorefile();
    EXPECT_EQ(scores_text(), "(g g (t 0)\n (s (A drew (sc 6)) (B drew (sc 6))))\n");
}

TEST_F(ScoreFileTest, AdvantagesAreListedOnlyWhenTheyDiffer)
{
    begin(3);
    mainmodule = get_game_module("g");
    for (a_side *s : sides)
        s->everingame = 1;
    player_for(sides[1], "A", 1);
    player_for(sides[2], "B", 1);
    player_for(sides[3], "C", 1);
    record_into_scorefile();
    // Changed between two records in the same file. Equal advantages of 1 leave no trace in the
    // first; in the second just B, now at 2, gets an entry, and the players still at 1 are written
    // as before.
    sides[2]->player->initial_advantage = 2;
    record_into_scorefile();
    EXPECT_EQ(scores_text(),
              "(g g (t 0)\n (s (A drew) (B drew) (C drew)))\n"
              "(g g (t 0)\n (s (A drew) (B drew (a 2)) (C drew)))\n");
}

}  // namespace
