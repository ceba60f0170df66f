// The game-wide generator, chances, dice and weighted choice.  Every copy of
// a networked game must draw alike, so how often each operation advances the
// state is checked as closely as the values.
#include "core/util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The test's own copy of the generator rule, so expected values do not come from the code under
// test. State 1 gives 8121 + 28411 = 36532. The product is taken in 64 bits because a state far
// outside 0..134455 would overflow 32.
int32_t step(int32_t state)
{
    return static_cast<int32_t>((static_cast<int64_t>(state) * 8121 + 28411) % 134456);
}

// How many generator steps lie between two states (-1: more than 50).
int steps_between(int32_t from, int32_t to)
{
    // States are compared before stepping, so equal states count as 0 steps. The rule passes
    // through all 134456 states before one repeats, so a count up to 50 has a single meaning.
    for (int n = 0; n <= 50; ++n) {
        if (from == to)
            return n;
        from = step(from);
    }
    return -1;
}

TEST(Random, SeedingAndFirstDraws)
{
    init_xrandom(1);
    EXPECT_EQ(randstate, 1);
    EXPECT_EQ(initrandstate, 1);
    // A draw scales the advanced state, not the seed: 100 * 36532 / 134456 is 27.
    EXPECT_EQ(xrandom(100), 27);
    EXPECT_EQ(randstate, 36532);

    // A seed of 100000 or more is cut to its remainder by 100000, and both variables keep the
    // reduced value. For a negative seed only the range is required.
    init_xrandom(123456);
    EXPECT_EQ(randstate, 23456);
    EXPECT_EQ(initrandstate, 23456);

    init_xrandom(-1);
    EXPECT_GE(randstate, 0);
    EXPECT_LT(randstate, 100000);
    EXPECT_EQ(initrandstate, randstate);
}

TEST(Random, DrawsStayInRangeWhateverTheState)
{
    init_xrandom(4242);
    for (int i = 0; i < 20000; ++i) {
        int big = xrandom(1000000);
        ASSERT_GE(big, 0);
        ASSERT_LT(big, 1000000);
        int small = xrandom(7);
        ASSERT_GE(small, 0);
        ASSERT_LT(small, 7);
    }
    // A state copied from outside (as from a peer) still draws in range.
    for (int32_t odd : {INT32_MAX, INT32_MIN, -1, 134456, 999999}) {
        // Assigned directly, so the reduction done by init_xrandom is bypassed. The next draw must
        // itself bring the state back into 0..134455, where a plain remainder of a negative state
        // could stay negative.
        randstate = odd;
        int r = xrandom(10);
        EXPECT_GE(r, 0) << odd;
        EXPECT_LT(r, 10) << odd;
        EXPECT_GE(randstate, 0);
        EXPECT_LT(randstate, 134456);
    }
}

TEST(Random, LargeRangesUseAWideProduct)
{
    init_xrandom(99999);
    int32_t before = randstate;
    int r = xrandom(1000000);
    int32_t after = step(before);
    // State 99999 steps to 6050, and 1000000 * 6050 no longer fits 32 bits. The wide quotient is
    // 44996; a product cut to 32 bits would give another number.
    EXPECT_EQ(r, static_cast<int>(1000000LL * after / 134456));
}

// One row of the table below: the call is run once, and draws is the exact number of generator
// steps it must take.
struct DrawCase {
    std::string name;
    std::function<void()> call;
    int draws;
};

TEST(Random, EachOperationAdvancesTheStateAFixedNumberOfTimes)
{
    // The arrays are static so that lambdas without captures can use them; the dice value is an
    // ordinary local and has to be copied in with [=].
    static const int none[] = {0, 0};
    static const int even[] = {1, 1};
    static const int mixed[] = {-5, 3};
    int two_d6_plus1 = make_dice(2, 6, 1);
    // The rows sit on the edges. Chances of 0 or less and of 100 or more are settled without a
    // draw. 16383 and 32768 lie just outside the dice values, so they roll as plain numbers. Dice
    // of size 0 still cost one draw each.
    std::vector<DrawCase> cases = {
        {"xrandom(1)", [] { xrandom(1); }, 1},
        {"xrandom(0)", [] { xrandom(0); }, 1},
        {"xrandom(1000000)", [] { xrandom(1000000); }, 1},
        {"probability(0)", [] { probability(0); }, 0},
        {"probability(-5)", [] { probability(-5); }, 0},
        {"probability(100)", [] { probability(100); }, 0},
        {"probability(250)", [] { probability(250); }, 0},
        {"probability(50)", [] { probability(50); }, 1},
        {"prob_fraction(250)", [] { prob_fraction(250); }, 1},
        {"prob_fraction(300)", [] { prob_fraction(300); }, 0},
        {"prob_fraction(-250)", [] { prob_fraction(-250); }, 0},
        {"roll_dice(5)", [] { roll_dice(5); }, 0},
        {"roll_dice(-3)", [] { roll_dice(-3); }, 0},
        {"roll_dice(16383)", [] { roll_dice(16383); }, 0},
        {"roll_dice(32768)", [] { roll_dice(32768); }, 0},
        {"roll_dice(2d6+1)", [=] { roll_dice(two_d6_plus1); }, 2},
        {"roll_dice(0d6)", [] { roll_dice(make_dice(0, 6, 3)); }, 0},
        {"roll_dice(3d0)", [] { roll_dice(make_dice(3, 0, 0)); }, 3},
        {"roll_dice(7d15+127)", [] { roll_dice(32767); }, 7},
        {"multiply_dice", [=] { multiply_dice(two_d6_plus1, 50); }, 0},
        {"select_by_weight(0,0)", [] { select_by_weight(none, 2); }, 0},
        {"select_by_weight(1,1)", [] { select_by_weight(even, 2); }, 1},
        {"select_by_weight(-5,3)", [] { select_by_weight(mixed, 2); }, 1},
        {"isqrt", [] { isqrt(1000); }, 0},
    };
    for (const DrawCase &c : cases) {
        // Each case starts from the same seed, so the order of the rows does not matter.
        init_xrandom(777);
        int32_t before = randstate;
        c.call();
        EXPECT_EQ(steps_between(before, randstate), c.draws) << c.name;
    }
}

TEST(Random, ProbabilityAndFractionFollowTheDraw)
{
    init_xrandom(31);
    for (int i = 0; i < 200; ++i) {
        // Worked out before the call, because the call itself moves randstate.
        int32_t next = step(randstate);
        bool expected = 100LL * next / 134456 < 30;
        ASSERT_EQ(probability(30), expected ? 1 : 0);
    }
    // 250 hundredths means 2, plus 1 more on a 50 percent chance. 300 has no fraction to draw for,
    // and -250 is simply cut toward zero.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(prob_fraction(250));
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
    EXPECT_EQ(prob_fraction(300), 3);
    EXPECT_EQ(prob_fraction(-250), -2);
}

// A chance is met only by a draw below it: seeds whose first draw equals
// the chance fail it and pass the chance one above.
TEST(Random, ADrawEqualToTheChanceFails)
{
    struct Case {
        int seed;
        int first_draw;
    } cases[] = {{1, 27}, {63, 1}, {38, 50}, {13, 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        init_xrandom(c.seed);
        ASSERT_EQ(xrandom(100), c.first_draw);
        init_xrandom(c.seed);
        EXPECT_EQ(probability(c.first_draw), 0);
        init_xrandom(c.seed);
        // For the seed that draws 99 this asks for a chance of 100, which succeeds without
        // drawing.
        EXPECT_EQ(probability(c.first_draw + 1), 1);
        // The fraction of an amount in hundredths follows the same draw.
        init_xrandom(c.seed);
        EXPECT_EQ(prob_fraction(200 + c.first_draw), 2);
        init_xrandom(c.seed);
        // With a first draw of 27 the amount is 228: the fraction 28 is above the draw, so 2
        // becomes 3. With 227 above, the draw equals the fraction and 2 stays.
        EXPECT_EQ(prob_fraction(201 + c.first_draw), 3);
    }
}

TEST(Dice, RollingSumsTheAddendAndOneDrawPerDie)
{
    // Dice are packed as 16384 + count * 2048 + size * 128 + addend, here 16384 + 4096 + 768 + 1 =
    // 21249.
    int dice = make_dice(2, 6, 1);
    EXPECT_EQ(dice, 21249);
    init_xrandom(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The two dice use two successive states, predicted before the roll moves randstate.
        int32_t s1 = step(randstate);
        int32_t s2 = step(s1);
        int expected = 1 + static_cast<int>(6LL * s1 / 134456) +
                       static_cast<int>(6LL * s2 / 134456);
        int got = roll_dice(dice);
        ASSERT_EQ(got, expected);
        seen.insert(got);
    }
    // Each die counts from 0 to size - 1, so 2d6+1 runs from 1 to 11, not from 3 to 13.
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 11);
    EXPECT_EQ(roll_dice(5), 5);
    EXPECT_EQ(roll_dice(-3), -3);
    EXPECT_EQ(roll_dice(40000), 40000);
}

TEST(Dice, EveryDiceValueDecodesAndEncodesUnchanged)
{
    // Walks the whole dice range, so every combination of the three fields is checked.
    for (int v = 16384; v <= 32767; ++v) {
        ASSERT_TRUE(is_dice(v));
        ASSERT_EQ(make_dice(dice_count(v), dice_size(v), dice_addend(v)), v);
    }
    // 65535 has the 16384 bit set and is still no dice value: the upper bound counts too.
    for (int v : {-1, 0, 16383, 32768, 65535, INT_MAX, INT_MIN})
        EXPECT_FALSE(is_dice(v)) << v;
}

TEST(Dice, EncoderClampsEachPart)
{
    // Count is held to 0..7, size to 0..15 and addend to 0..127. Without the limit a part would
    // spill into its neighbour: a count of 8 with nothing else already gives 32768, which is no
    // dice value.
    struct {
        int n, s, a, expect_n, expect_s, expect_a;
    } cases[] = {
        {8, 6, 0, 7, 6, 0},     {-2, 6, 1, 0, 6, 1},  {2, 16, 0, 2, 15, 0},
        {2, -1, 0, 2, 0, 0},    {1, 4, 128, 1, 4, 127}, {1, 4, -3, 1, 4, 0},
        {7, 15, 127, 7, 15, 127},
    };
    for (const auto &c : cases) {
        int v = make_dice(c.n, c.s, c.a);
        EXPECT_TRUE(is_dice(v));
        EXPECT_EQ(dice_count(v), c.expect_n) << c.n;
        EXPECT_EQ(dice_size(v), c.expect_s) << c.s;
        EXPECT_EQ(dice_addend(v), c.expect_a) << c.a;
    }
}

TEST(Dice, MultiplyScalesPlainNumbersOrSizeAndAddend)
{
    EXPECT_EQ(multiply_dice(10, 150), 15);
    // -350 / 100 is cut toward zero, so the result is -3 and not -4.
    EXPECT_EQ(multiply_dice(-7, 50), -3);
    EXPECT_EQ(multiply_dice(21248, 50), 20864);             // 2d6 -> 2d3
    // The count of dice never scales. The size would become 20 and stops at 15; in the next case
    // the addend would become 200 and stops at 127.
    EXPECT_EQ(multiply_dice(make_dice(2, 10, 0), 200), make_dice(2, 15, 0));
    EXPECT_EQ(multiply_dice(make_dice(1, 4, 100), 200), make_dice(1, 8, 127));
    // A negative percentage makes size and addend negative, and both are held at 0.
    EXPECT_EQ(multiply_dice(make_dice(3, 8, 10), -50), make_dice(3, 0, 0));
    EXPECT_EQ(multiply_dice(make_dice(3, 8, 10), 100), make_dice(3, 8, 10));
}

TEST(Weights, SelectsTheFirstIndexWhoseRunningTotalExceedsTheDraw)
{
    const int none[] = {0, -2};
    init_xrandom(9);
    int32_t before = randstate;
    // With no positive weight there is nothing to choose: the answer is -1 and the state stays
    // where it was.
    EXPECT_EQ(select_by_weight(none, 2), -1);
    EXPECT_EQ(randstate, before);

    const int even[] = {1, 1};
    std::set<int> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(select_by_weight(even, 2));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    // A negative weight counts as 0 and does not lower the total, so index 1 holds all of it.
    const int mixed[] = {-5, 3};
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(select_by_weight(mixed, 2), 1);

    const int weights[] = {3, 0, -1, 5, 2};
    for (int i = 0; i < 500; ++i) {
        // The positive weights add up to 10, with running totals 3, 3, 3, 8, 10. Draws 0 to 2 pick
        // index 0, 3 to 7 pick index 3, and 8 or 9 pick index 4; indexes 1 and 2 can't be picked.
        int r = static_cast<int>(10LL * step(randstate) / 134456);
        int expected = r < 3 ? 0 : r < 8 ? 3 : 4;
        ASSERT_EQ(select_by_weight(weights, 5), expected);
    }
}

TEST(Isqrt, FourStepRule)
{
    // The last row pins the rule rather than the true root: 4194303 is one less than 2048 squared,
    // yet the result is 2048, not 2047.
    struct {
        int n, root;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2},
                 {15, 3}, {16, 4}, {1000000, 1000}, {4194303, 2048}};
    for (const auto &c : cases)
        EXPECT_EQ(isqrt(c.n), c.root) << c.n;
    // Up to 4000000 the result must equal the true root rounded down.
    for (int n = 0; n <= 4000000; ++n) {
        int exact = static_cast<int>(std::sqrt(static_cast<double>(n)));
        ASSERT_EQ(isqrt(n), exact) << n;
    }
    // The true root of INT_MAX, rounded down, is 46340; here the result only has to reach it.
    EXPECT_GT(isqrt(INT_MAX), 46339);
}

}  // namespace
