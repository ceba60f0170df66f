// Chains of detonations: bases that go off when hit set each other off, one
// inside the other.  No more than max_detonation_depth run inside one
// another; one that would nest deeper does not happen, with one warning for
// the whole chain, and the units it spared go off later, less deep.
#include <algorithm>
#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

class DetonationChainTest : public CombatTest {
  public:
    // n bases of side 1 at one cell, each going off when another hits it.
    std::vector<a_unit *> bases(int n)
    {
        load_combat();
        const int base = utype("base");
        utypes[base].hp_max = 4000;
        pelko_test::set_table("terrain-capacity-x", base, ttype("plains"), 3000);
        pelko_test::set_table("detonate-on-hit", base, base, 100);
        pelko_test::set_table("detonation-damage-at", base, base, 1);
        std::vector<a_unit *> out;
        for (int i = 0; i < n; ++i)
            out.push_back(place(base, sides[1], x, y));
        headless::clear();
        return out;
    }
    static std::vector<std::string> depth_warnings()
    {
        std::vector<std::string> out;
        for (const std::string &w : warning_texts())
            if (w.find("nested") != std::string::npos)
                out.push_back(w);
        return out;
    }
    static constexpr int x = 10, y = 1;
};

// Up to the bound the chain runs whole, without a warning; one past it the
// deepest one waits for a shallower turn, and one warning tells of it.
// Either way every base goes off once, in the order of the stack, and each
// takes one point from every other.
TEST_F(DetonationChainTest, EveryBaseGoesOffWithinTheBound)
{
    for (int n : {max_detonation_depth, max_detonation_depth + 1, 500}) {
        SCOPED_TRACE(n);
        reset_engine();
        sides.clear();
        std::vector<a_unit *> all = bases(n);
        EXPECT_EQ(detonate_unit(all[0], x, y, 0), 1);
        EXPECT_EQ(detonation_depth(), 0);
        std::vector<std::string> want;
        if (n > max_detonation_depth)
            want.push_back("Detonations nested more than 256 deep; the deeper ones do not happen");
        EXPECT_EQ(depth_warnings(), want);
        std::vector<std::string> order, expected;
        for (const std::string &r : combat_reports())
            if (r.rfind("detonate", 0) == 0)
                order.push_back(r);
        int undone = 0, wrong_damage = 0;
        for (a_unit *b : all) {
            expected.push_back(report("detonate", b, nullptr));
            if ((b->flags & 1) == 0)
                ++undone;
            // Its own 2, then 1 from each of the others.
            if (b->hp - b->hp2 != 2 + (n - 1))
                ++wrong_damage;
        }
        EXPECT_EQ(order, expected);
        EXPECT_EQ(undone, 0);
        EXPECT_EQ(wrong_damage, 0);
    }
}

}  // namespace
}  // namespace movetest
