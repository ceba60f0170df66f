// The combat game: the movement game with combat tables added, and small
// helpers of the combat tests.
#ifndef PELKO_TESTS_RULES_COMBAT_FIXTURE_H
#define PELKO_TESTS_RULES_COMBAT_FIXTURE_H

#include <string>
#include <vector>

#include "rules/combat.h"
#include "tests/rules/rules_fixture.h"

namespace movetest {

class CombatTest : public RulesTest {
  public:
    void load_combat() { load("combat"); }

    // The reports of combat the front end recorded, as "kind: id id".
    static std::vector<std::string> combat_reports()
    {
        std::vector<std::string> out;
        for (const auto &n : headless::notices())
            if (n.text.rfind("Combat ", 0) == 0 || n.text.rfind("combat ", 0) == 0)
                out.push_back(n.text.substr(7));
        return out;
    }
    static std::string report(const char *kind, const a_unit *u, const a_unit *o)
    {
        return std::string(kind) + ": " + std::to_string(u->id) + " "
               + std::to_string(o != nullptr ? o->id : 0);
    }
    // The names of the movies scheduled, in order.
    static std::vector<std::string> movies()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls())
            if (c.name == "schedule_movie")
                out.push_back(std::to_string(c.side != nullptr ? side_number(c.side) : -1) + " "
                              + c.text);
        return out;
    }
    // Every unit alive has no pending damage.
    static bool nothing_pending()
    {
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            if (alive(u) && u->hp2 != u->hp)
                return false;
        return true;
    }
    // The number of draws between two states of the generator.
    static int draws_between(int32_t from, int32_t to)
    {
        int32_t saved = randstate;
        randstate = from;
        int n = 0;
        while (randstate != to && n < 100000) {
            xrandom(2);
            ++n;
        }
        randstate = saved;
        return n;
    }
};

}  // namespace movetest

#endif
