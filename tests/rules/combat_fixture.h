// The combat game: the movement game with combat tables added, and small
// helpers of the combat tests, which read the combat reports as the
// independents, seeing everything, are told them.
#ifndef PELKO_TESTS_RULES_COMBAT_FIXTURE_H
#define PELKO_TESTS_RULES_COMBAT_FIXTURE_H

#include <cctype>
#include <string>
#include <vector>

#include "rules/combat.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/world_build.h"
#include "world/side.h"

namespace movetest {

class CombatTest : public RulesTest {
  public:
    void load_combat() { load("combat"); }

    // Loads as RulesTest does; then every unit is named after its id and
    // the independents watch every combat (see combat_reports).
    void load(const char *module = "base", const char *settings = nullptr)
    {
        RulesTest::load(module, settings);
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            name_after_id(u);
        indepside->see_all = 1;
        headless::set_active(indepside, true);
    }
    // A new unit as RulesTest places it, named after its id.
    static a_unit *place(int type, a_side *side, int x, int y)
    {
        a_unit *u = RulesTest::place(type, side, x, y);
        name_after_id(u);
        return u;
    }

    // The combat sentences the independents were told, each as its kind
    // and the ids of the units it shows in the kind's order of first and
    // second unit: "hit: 3 7", "escape: 7".  A unit's handle carries its id
    // in its name, or in "dead #id".
    static std::vector<std::string> combat_reports()
    {
        std::vector<std::string> out;
        for (const std::string &text : pelko_test::undated_notice_texts_of(indepside)) {
            const Sentence *s = sentence_of(text);
            if (s == nullptr)
                continue;
            std::vector<std::string> ids = ids_in(text);
            if (s->shows == "ba" && ids.size() == 2)
                std::swap(ids[0], ids[1]);
            std::string line = std::string(s->kind) + ":";
            for (const std::string &id : ids)
                line += " " + id;
            out.push_back(line);
        }
        return out;
    }
    // The report of the kind between u and o as combat_reports reads it.
    static std::string report(const char *kind, const a_unit *u, const a_unit *o)
    {
        std::string line = std::string(kind) + ":";
        for (const Sentence &s : sentences())
            if (s.kind == std::string(kind)) {
                if (s.shows.find('a') != std::string::npos)
                    line += " " + std::to_string(u->id);
                if (s.shows.find('b') != std::string::npos)
                    line += " " + std::to_string(o != nullptr ? o->id : 0);
            }
        return line;
    }
    // The names of the movies scheduled, in order.  The independents only
    // watch: what they are shown is left out, here and in cell_calls.
    static std::vector<std::string> movies()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls())
            if (c.name == "schedule_movie" && c.side != indepside)
                out.push_back(std::to_string(c.side != nullptr ? side_number(c.side) : -1) + " "
                              + c.text);
        return out;
    }
    static std::vector<std::string> cell_calls(const char *name = "update_cell_display")
    {
        std::vector<std::string> out;
        for (const std::string &call : RulesTest::cell_calls(name))
            if (call.rfind("0 ", 0) != 0)
                out.push_back(call);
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

  private:
    // A combat sentence: its kind, a piece of text only it has, and which
    // units it shows in its order ("ab" first then second, "ba" second then
    // first, "a" or "b" one of them).
    struct Sentence {
        const char *kind, *words;
        std::string shows;
    };
    static const std::vector<Sentence> &sentences()
    {
        static const std::vector<Sentence> all = {
            {"resist/slaughter", " resists capture; ", "ba"},
            {"resist", " resists capture by ", "ba"},
            {"destroy-occupant", " - and destroys occupant ", "b"},
            {"hit-occupant", " - and hits occupant ", "b"},
            {"destroy", " destroys ", "ab"},
            {"hit", " hits ", "ab"},
            {"miss", " misses ", "ab"},
            {"capture", " captures ", "ab"},
            {"liberate", " liberates ", "ab"},
            {"escape", " escapes!", "b"},
            {"retreat", " retreats!", "b"},
            {"detonate", " detonates!", "a"},
        };
        return all;
    }
    static const Sentence *sentence_of(const std::string &text)
    {
        for (const Sentence &s : sentences())
            if (text.find(s.words) != std::string::npos)
                return &s;
        return nullptr;
    }
    // The numbers after each "#" of the text, in order.
    static std::vector<std::string> ids_in(const std::string &text)
    {
        std::vector<std::string> out;
        for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
            size_t end = at + 1;
            while (end < text.size() && isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            if (end > at + 1)
                out.push_back(text.substr(at + 1, end - at - 1));
        }
        return out;
    }
    static void name_after_id(a_unit *u)
    {
        if (u != nullptr && u->name == nullptr)
            u->name = copy_game_text(("#" + std::to_string(u->id)).c_str());
    }
};

}  // namespace movetest

#endif
