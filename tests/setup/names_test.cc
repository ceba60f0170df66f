// Namers and names: the list methods and the grammar with its forms, namers
// that reach themselves, unit names and serial numbers, and the names and
// colours of sides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "setup/init.h"
#include "setup/mknames.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/text.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

const char *const base_types = R"(
(unit-type infantry (namer "junky"))
(unit-type ship (namer "fleet"))
(unit-type wall (assign-number false) (namer "nosuch"))
(unit-type truck (namer "plain"))
(unit-type tent)
(terrain-type plains)
(namer fleet (in-order "Ark" "Bow"))
)";

class NamesTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fresh(modtest::fixture_lib());
    }
    void TearDown() override { reset_engine(); }

    // A new engine with the base types, reading modules from libdir (none
    // when empty), with nothing reported yet.
    static void fresh(const std::string &libdir)
    {
        modtest::init_engine(libdir);
        define(base_types);
        // The first side made is the independents.
        EXPECT_EQ(create_side(), indepside);
        headless::clear();
    }

    // Reads forms as a module of their own.
    static void define(const std::string &text)
    {
        static int count = 0;
        modtest::read_text(("names-" + std::to_string(++count)).c_str(), text);
    }

    static std::string run(const char *name)
    {
        a_obj *namer = modtest::value_of(name);
        EXPECT_NE(namer, nullptr) << name;
        return namer != nullptr ? run_namer(namer) : "";
    }

    static std::vector<std::string> reports() { return modtest::report_texts(); }

    static a_obj *form(const std::string &text) { return modtest::parse(text.c_str()); }

    static int type(const char *name) { return utype_from_name(name); }

    // A unit of the type on the side, not placed.
    static a_unit *unit_on(const char *typename_, a_side *side, int32_t id = 0)
    {
        a_unit *unit = id > 0 ? create_unit_with_id(type(typename_), 0, id)
                              : create_unit(type(typename_), 0);
        EXPECT_NE(unit, nullptr);
        set_unit_side(unit, side);
        return unit;
    }

    // A new side, named as a side made up for a player is; the draws of
    // the naming are counted.
    static a_side *made_up_side(uint64_t *draws = nullptr)
    {
        a_side *side = create_side();
        EXPECT_NE(side, nullptr);
        uint64_t before = random_draws;
        make_up_side_name(side);
        if (draws != nullptr)
            *draws = random_draws - before;
        return side;
    }

    static std::string text(const char *value) { return value != nullptr ? value : "(null)"; }
};

// ---- List methods ----

// Each list hands out its names once, then the default namer's or
// "?no more names?"; a malformed namer gives its signal text.  A random
// pick is one draw, also of the last name; nothing else draws.
TEST_F(NamesTest, ListsHandOutEachNameOnce)
{
    struct Case {
        const char *forms;
        std::vector<std::string> names;
        uint64_t draws;
    };
    const Case cases[] = {
        {R"((namer n (in-order "a" b)))", {"a", "b", "?no more names?", "?no more names?"}, 0},
        {R"((namer n (in-order "a")) (namer spare (in-order "x" "y")) (set default-namer "spare"))",
         {"a", "x", "y", "?no more names?"}, 0},
        {R"((namer n (random "only")))", {"only", "?no more names?"}, 1},
        {R"((namer n (junky "one" "two")))", {"one", "two", "?no more names?"}, 2},
        {R"((namer n (junky)) (namer spare (random "x")) (set default-namer "spare"))",
         {"x", "?no more names?"}, 1},
        {R"((namer n (in-order)) (set default-namer "nowhere"))", {"?no more names?"}, 0},
        {R"((namer n 5))", {"?format?", "?format?"}, 0},
        {R"((namer n ()))", {"?type?"}, 0},
        {R"((namer n ("in-order" "a")))", {"?type?"}, 0},
        {R"((namer n (sequence "a")))", {"?method?"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forms);
        fresh(modtest::fixture_lib());
        define(c.forms);
        uint64_t before = random_draws;
        for (const std::string &expected : c.names)
            EXPECT_EQ(run("n"), expected);
        EXPECT_EQ(random_draws - before, c.draws);
        EXPECT_EQ(reports(), std::vector<std::string>{});
    }
    // Something that is not a namer at all.
    EXPECT_STREQ(run_namer(new_number(3)), "?format?");
}

// A random list never hands out its last name while two or more remain;
// the others come first with equal chances.  "junky" lists are the same.
TEST_F(NamesTest, RandomListKeepsItsLastNameForLast)
{
    for (const char *method : {"random", "junky"}) {
        SCOPED_TRACE(method);
        int first_a = 0;
        for (int seed = 0; seed < 300; ++seed) {
            define(std::string("(namer n (") + method + " \"a\" \"b\" \"c\"))");
            init_xrandom(seed);
            std::string first = run("n"), second = run("n"), third = run("n");
            EXPECT_TRUE(first == "a" || first == "b") << seed << " " << first;
            EXPECT_NE(second, "c") << seed;
            EXPECT_EQ(third, "c") << seed;
            first_a += first == "a";
        }
        EXPECT_GT(first_a, 100);
        EXPECT_LT(first_a, 200);
    }
}

// ---- Grammars ----

TEST_F(NamesTest, GrammarForms)
{
    const std::string nested = R"((root ("0" ("1" ("2" ("3" ("4" ("5" "6"))))))))";
    struct Case {
        std::string grammar;
        std::string name;
        std::vector<std::string> warnings;
        int64_t draws;  // -1: not counted
    };
    const Case cases[] = {
        {R"((grammar root 5 (root ("ab" "cd"))))", "Abcd", {}, 0},
        // The depth limit: nothing at all at 0, the root's own name without
        // a rule; 5 when the depth is not a number.
        {R"((grammar root 0 (root "x")))", "", {}, 0},
        {"(grammar root 0)", "Root", {}, 0},
        {R"((grammar "text" 3))", "Text", {}, 0},
        {"(grammar)", "", {}, 0},
        {"(grammar root 2 " + nested + ")", "0", {}, 0},
        {"(grammar root deep " + nested + ")", "0123", {}, 0},
        {"(grammar root 7 " + nested + ")", "0123456", {}, 0},
        // Rules by symbol, the first of two for the same symbol; a symbol
        // without a rule is its own text.
        {R"((grammar root 5 (root (adj " " noun)) (adj "big") (noun cat) (adj "small")))", "Big cat",
         {}, 0},
        {R"((grammar root 5 (root (a (b "c") "d"))))", "Abcd", {}, 0},
        {R"((grammar root 5 (root ("x" (capitalize "abc") (capitalize "1b") "d"))))", "XAbc1bd", {},
         0},
        {R"((grammar root 5 (root ("a" (capitalize)))))", "A",
         {"`capitalize' form missing argument"}, 0},
        {R"((grammar root 5 (root (or 0 "no" 3 "yes"))))", "Yes", {}, 1},
        {R"((grammar root 5 (root ("a" (or)))))", "A", {"Sum of weights in weighted list `nil' is 0"},
         1},
        // Rejected texts are looked for only in what the try added; empty
        // texts and numbers reject nothing.
        {R"((grammar root 5 (root ("b" (reject "a" "b")))))", "Ba", {}, 0},
        {R"((grammar root 5 (root (reject "abc" "" 5 "z"))))", "Abc", {}, 0},
        {R"((grammar root 5 (root (reject (or "bad" "good") "a"))))", "Good", {}, -1},
        {R"((grammar root 5 (root (reject (or "xb" "xb") "b"))))", "Xb",
         {R"(Grammar rule `(reject (or "xb" "xb") "b")' still got rejects after 99 tries, accepting last try)"},
         100},
        {R"((grammar root 5 (root ("q" (reject)))))", "Q", {"`reject' form missing argument"}, 0},
        {R"((grammar root 5 (root ((x) "y"))))", "",
         {R"(Grammar rule `((x) "y")' does not begin with a symbol or string)"}, 0},
        {R"((grammar root 5 (root (5 "y"))))", "",
         {R"(Grammar rule `(5 "y")' does not begin with a symbol or string)"}, 0},
        {R"((grammar root 5 (root ("a" 7))))", "A", {"`7' is not a valid grammar rule"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grammar);
        define("(namer g " + c.grammar + ")");
        headless::clear();
        init_xrandom(7);
        uint64_t before = random_draws;
        EXPECT_EQ(run("g"), c.name);
        if (c.draws >= 0) {
            EXPECT_EQ(random_draws - before, static_cast<uint64_t>(c.draws));
        }
        EXPECT_EQ(reports(), c.warnings);
    }
}

// "or" follows its weights; "reject" tries again until its texts are gone.
TEST_F(NamesTest, OrWeightsAndRejectTriesOverManySeeds)
{
    define(R"((namer weighted (grammar root 5 (root (or 3 "a" "b")))))"
           R"((namer picky (grammar root 5 (root (reject (or "bad" "good" "fine") "a")))))");
    int a = 0;
    for (int seed = 0; seed < 400; ++seed) {
        init_xrandom(seed);
        a += run("weighted") == "A";
        std::string picked = run("picky");
        EXPECT_TRUE(picked == "Good" || picked == "Fine") << seed << " " << picked;
    }
    EXPECT_GT(a, 260);
    EXPECT_LT(a, 340);
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

// A namer reached again while it runs is not run again: a grammar takes
// its symbol's text, the default namer gives "?no more names?".  Each
// grammar builds its own text, so a nested one keeps the outer's; nothing
// stays marked as running, so a second run gives the same.  Values that
// are not namers count as no namer.
TEST_F(NamesTest, NamersThatReachThemselvesEndCleanly)
{
    struct Case {
        const char *forms;
        const char *namer;
        const char *name;
    };
    const Case cases[] = {
        {R"((namer selfish (grammar root 5 (root ("me-" selfish)))))", "selfish", "Me-selfish"},
        {R"((namer ping (grammar r 5 (r ("i" pong)))) (namer pong (grammar r 5 (r ("o" ping)))))",
         "ping", "IOping"},
        {R"((namer inner (grammar r 5 (r ("in" "ner"))))
            (namer outer (grammar r 5 (r ("out-" inner "-side")))))",
         "outer", "Out-Inner-side"},
        {R"((namer a (in-order)) (set default-namer "a"))", "a", "?no more names?"},
        {R"((namer a (in-order)) (namer b (in-order)) (set default-namer "b"))", "a",
         "?no more names?"},
        {R"((namer g (grammar r 5 (r ("g" lst)))) (namer lst (in-order)) (set default-namer "g"))",
         "lst", "Glst"},
        {R"((namer g (grammar r 5 (r ("g" lst)))) (namer lst (in-order)) (set default-namer "g"))",
         "g", "G?no more names?"},
        {R"((namer g (grammar r 5 (r ("x" plain)))))", "g", "Xplain"},
        {R"((namer a (in-order)) (set default-namer "plain"))", "a", "?no more names?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forms);
        fresh(modtest::fixture_lib());
        setq(intern_symbol("plain"), new_number(5));
        define(c.forms);
        EXPECT_EQ(run(c.namer), c.name);
        EXPECT_EQ(run(c.namer), c.name);
        EXPECT_EQ(reports(), std::vector<std::string>{});
    }
}

// A grammar name is cut at 499 characters, and "reject" sees the cut text.
// Rules that lead back to themselves without going deeper, or that grow
// without end, stop at the budget with one warning; the next name starts
// with the whole budget again.
TEST_F(NamesTest, LongNamesAndRunawayGrammarsStop)
{
    std::string as(300, 'a'), bs(300, 'b');
    define("(namer long (grammar r 5 (r (reject (\"" + as + "\" \"" + bs + "\" \"zz\") \"zz\"))))");
    std::string name = run("long");
    EXPECT_EQ(name, "A" + std::string(299, 'a') + std::string(199, 'b'));
    EXPECT_EQ(reports(), std::vector<std::string>{});

    define(R"((namer loop (grammar r 5 (r a) (a r)))
              (namer bushy (grammar r 60 (r ("" r r))))
              (namer deep (grammar r 100000 (r ("a" r))))
              (namer plain-name (grammar r 5 (r "fine"))))");
    for (const char *namer : {"loop", "bushy", "deep"}) {
        SCOPED_TRACE(namer);
        headless::clear();
        std::string text = run(namer);
        EXPECT_LE(text.size(), 499u);
        EXPECT_EQ(text.find_first_not_of("Aa"), std::string::npos) << text;
        std::vector<std::string> warnings = reports();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("nests too deep or runs too long"), std::string::npos)
            << warnings[0];
        headless::clear();
        EXPECT_EQ(run("plain-name"), "Fine");
        EXPECT_EQ(reports(), std::vector<std::string>{});
    }
}

// ---- Namer list ----

// Namers are listed in the order made, the last cell being the append
// point; init_namers forgets them, and the reset leaves none.
TEST_F(NamesTest, NamerListKeepsDefinitionOrder)
{
    size_t before = length(namerlist);
    define("(namer one (in-order)) (namer two (in-order)) (namer three (in-order))");
    ASSERT_EQ(static_cast<size_t>(length(namerlist)), before + 3);
    std::vector<std::string> names;
    for (a_obj *rest = namerlist; consp(rest); rest = cdr(rest))
        names.push_back(c_string(car(rest)->v.ptr.name));
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(car(lastnamer), modtest::value_of("three"));
    EXPECT_EQ(cdr(lastnamer), lispnil);

    init_namers();
    EXPECT_EQ(namerlist, lispnil);
    a_obj *made = make_namer(intern_symbol("four"), lispnil);
    ASSERT_TRUE(consp(namerlist));
    EXPECT_EQ(car(namerlist), made);
    EXPECT_EQ(cdr(namerlist), lispnil);
    reset_engine();
    EXPECT_EQ(namerlist, nullptr);
    EXPECT_EQ(lastnamer, nullptr);
}

// ---- Units ----

// A unit's namer is its side's "unit-namers" entry, else its type's.  A
// bound namer names it; "junky" makes a name of the side, the type and the
// number (the id for a side whose name has one letter); anything else,
// a symbol bound to something that is not a namer too, warns and leaves the
// unit unnamed.  A named unit keeps its name.
TEST_F(NamesTest, UnitNamesByMethod)
{
    setq(intern_symbol("plain"), new_number(5));
    std::vector<a_side *> sides = pelko_test::create_sides(3);
    sides[0]->name = "blue";
    sides[1]->name = "x";
    sides[2]->name = "green";
    fill_in_side(sides[2], form("((unit-namers (infantry fleet)))"), 0);
    headless::clear();
    struct Case {
        const char *type;
        int side;
        int32_t number;
        const char *name;  // null: no name
        const char *warning;
    };
    const Case cases[] = {
        {"infantry", 0, 7, "BL-inf-07", nullptr},
        {"infantry", 0, 123, "BL-inf-123", nullptr},
        {"ship", 0, 0, "Ark", nullptr},
        {"infantry", 2, 1, "Bow", nullptr},
        {"ship", 1, 0, "?no more names?", nullptr},
        {"infantry", 1, 4, "inf-", nullptr},  // then the id
        {"wall", 0, 0, nullptr, "No naming method `nosuch', ignoring"},
        {"truck", 0, 0, nullptr, "No naming method `plain', ignoring"},
        {"tent", 0, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.side));
        a_unit *unit = unit_on(c.type, sides[c.side]);
        set_unit_number(unit, c.number);
        make_up_unit_name(unit);
        std::string expected = text(c.name);
        if (expected == "inf-")
            expected += std::to_string(unit->id);
        EXPECT_EQ(text(unit->name), expected);
        EXPECT_EQ(reports(), c.warning ? std::vector<std::string>{c.warning}
                                       : std::vector<std::string>{});
        headless::clear();
    }
    EXPECT_EQ(unit_namer(nullptr), nullptr);
    EXPECT_EQ(propose_unit_name(nullptr), nullptr);

    // A named unit keeps its name and takes none from the namer.
    define(R"((namer fleet (in-order "Cog")))");
    a_unit *named = unit_on("ship", sides[0]);
    copy_unit_name(named, "Old");
    make_up_unit_name(named);
    EXPECT_EQ(text(named->name), "Old");
    a_unit *unnamed = unit_on("ship", sides[0]);
    make_up_unit_name(unnamed);
    EXPECT_EQ(text(unnamed->name), "Cog");
}

// Numbered types on a side take the side's next number, which then goes
// up (and stays at the top once there); a unit with a number keeps it;
// unnumbered types and the independents' units have 0.
TEST_F(NamesTest, UnitNumbers)
{
    std::vector<a_side *> sides = pelko_test::create_sides(2);
    int inf = type("infantry");
    EXPECT_EQ(sides[0]->next_numbers[inf], 1);
    sides[1]->next_numbers[inf] = 30;
    struct Case {
        const char *type;
        a_side *side;
        int32_t before;
        int32_t number;
        int next;
    };
    const Case cases[] = {
        {"infantry", sides[0], 0, 1, 2},
        {"infantry", sides[0], 0, 2, 3},
        {"infantry", sides[0], 5, 5, 3},
        {"wall", sides[0], 4, 0, 1},
        {"infantry", indepside, 3, 0, 1},
        {"infantry", sides[1], 0, 30, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(side_number(c.side)));
        a_unit *unit = unit_on(c.type, c.side);
        set_unit_number(unit, c.before);
        assign_unit_number(unit);
        EXPECT_EQ(unit->number, c.number);
        EXPECT_EQ(c.side->next_numbers[type(c.type)], c.next);
    }
    sides[1]->next_numbers[inf] = 32767;
    a_unit *top = unit_on("infantry", sides[1]), *over = unit_on("infantry", sides[1]);
    assign_unit_number(top);
    assign_unit_number(over);
    EXPECT_EQ(top->number, 32767);
    EXPECT_EQ(over->number, 32767);
    EXPECT_EQ(sides[1]->next_numbers[inf], 32767);
}

// The synthesis method numbers the units of each side in the order of
// their ids, and names them after, so junky names carry the numbers.
TEST_F(NamesTest, NamingUnitsRandomlyNumbersByIdThenNames)
{
    a_side *blue = pelko_test::create_sides(1)[0];
    blue->name = "blue";
    a_unit *u9 = unit_on("infantry", blue, 9), *u3 = unit_on("infantry", blue, 3);
    a_unit *tent = unit_on("tent", blue, 4), *u5 = unit_on("infantry", blue, 5);
    a_unit *wild = unit_on("infantry", indepside, 7);
    set_unit_number(wild, 2);
    EXPECT_EQ(name_units_randomly(0, 0), 1);
    EXPECT_EQ(u3->number, 1);
    EXPECT_EQ(u5->number, 2);
    EXPECT_EQ(u9->number, 3);
    EXPECT_EQ(text(u3->name), "BL-inf-01");
    EXPECT_EQ(text(u5->name), "BL-inf-02");
    EXPECT_EQ(text(u9->name), "BL-inf-03");
    EXPECT_EQ(tent->number, 1);
    EXPECT_EQ(tent->name, nullptr);
    EXPECT_EQ(wild->number, 0);
    std::vector<int> order;
    for (a_unit *unit = blue->unithead->next; unit != blue->unithead; unit = unit->next)
        order.push_back(unit->id);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 9}));
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

// ---- Sides ----

// Without a side library and with no namer bound to the side namer's name,
// sides are named by letter; the side names module is loaded all the same,
// under the main module.
TEST_F(NamesTest, SidesNamedByLetter)
{
    mainmodule = get_game_module("names-main");
    set_g_side_namer("nobody");
    uint64_t draws[3];
    std::vector<a_side *> sides = {made_up_side(&draws[0]), made_up_side(&draws[1]),
                                   made_up_side(&draws[2])};
    EXPECT_EQ(text(sides[2]->name), "C");
    EXPECT_EQ(text(sides[2]->noun), "Cian");
    EXPECT_EQ(text(sides[0]->name), "A");
    EXPECT_EQ(text(sides[0]->noun), "Aian");
    for (uint64_t n : draws)
        EXPECT_EQ(n, 0u);
    a_module *module = find_game_module("ng-sides");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->loaded);
    EXPECT_EQ(mainmodule->includes, module);
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

// The default side namer comes from the side names module: each side gets
// a different one of its names, the noun adding "ian", at one draw each.
TEST_F(NamesTest, SidesNamedFromTheSideNamesModule)
{
    std::string fixture = pelko_test::read_file(modtest::fixture_lib() + "/ng-sides.g");
    ASSERT_FALSE(fixture.empty());
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        uint64_t draws = 0;
        a_side *side = made_up_side(&draws);
        EXPECT_EQ(draws, 1u);
        std::string name = text(side->name);
        EXPECT_NE(fixture.find('"' + name + '"'), std::string::npos) << name;
        EXPECT_EQ(text(side->noun), name + "ian");
        for (const std::string &other : names)
            EXPECT_NE(name, other);
        names.push_back(name);
    }
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

// Entries of the side library are picked by weight; one whose names another
// side has is passed over; its other properties come along.
TEST_F(NamesTest, SideLibraryByWeight)
{
    const char *library =
        R"(((9 (name "Heavy") (noun "Heavian")) ((name "Light") (adjective "Lightish"))))";
    int heavy = 0;
    for (int seed = 0; seed < 200; ++seed) {
        fresh(modtest::fixture_lib());
        set_g_side_lib(form(library));
        init_xrandom(seed);
        a_side *first = made_up_side(), *second = made_up_side();
        bool first_heavy = text(first->name) == "Heavy";
        heavy += first_heavy;
        a_side *h = first_heavy ? first : second, *l = first_heavy ? second : first;
        ASSERT_EQ(text(h->name), "Heavy") << seed;
        EXPECT_EQ(text(h->noun), "Heavian");
        ASSERT_EQ(text(l->name), "Light") << seed;
        EXPECT_EQ(text(l->adjective), "Lightish");
    }
    EXPECT_GT(heavy, 160);
    EXPECT_LT(heavy, 196);
}

// An entry without names is taken with names from the side namer; when
// every entry is in use the picks run out (a hundred per side, one draw
// each) and the side namer names the side alone.
TEST_F(NamesTest, SideLibraryWithoutFreeNames)
{
    set_g_side_namer("nobody");
    set_g_side_lib(form("(((priority 3)))"));
    a_side *first = made_up_side();
    EXPECT_EQ(text(first->name), "A");
    EXPECT_EQ(first->priority, 3);

    fresh(modtest::fixture_lib());
    set_g_side_namer("nobody");
    set_g_side_lib(form(R"((((name "Red") (priority 4))))"));
    first = made_up_side();
    EXPECT_EQ(text(first->name), "Red");
    uint64_t draws = 0;
    a_side *second = made_up_side(&draws);
    EXPECT_EQ(draws, 200u);
    EXPECT_EQ(text(second->name), "B");
    EXPECT_NE(second->priority, 4);
}

// The side namer runs until a name is free, a hundred times per side at
// most; when none is, the side gets no name from it.
TEST_F(NamesTest, SideNamerTriesAHundredTimesPerSide)
{
    std::string list;
    for (int i = 0; i < 250; ++i)
        list += " \"Red\"";
    define("(namer reds (in-order" + list + " \"Blue\"))");
    set_g_side_namer("reds");
    a_side *red = create_side();
    red->name = "Red";
    a_side *second = made_up_side();
    EXPECT_EQ(second->name, nullptr);
    a_obj *method = reinterpret_cast<a_obj *>(pointer_data(modtest::value_of("reds")));
    EXPECT_EQ(length(method), 1 + 51);
    a_side *third = made_up_side();
    EXPECT_EQ(text(third->name), "Blue");
    EXPECT_EQ(text(third->noun), "Blueian");
}

// A side's name and noun are cut at 254 characters.
TEST_F(NamesTest, LongSideNamesAreCut)
{
    define("(namer long (in-order \"" + std::string(300, 'x') + "\" \"" + std::string(252, 'y')
           + "\"))");
    set_g_side_namer("long");
    a_side *first = made_up_side(), *second = made_up_side();
    EXPECT_EQ(text(first->name), std::string(254, 'x'));
    EXPECT_EQ(text(first->noun), std::string(254, 'x'));
    EXPECT_EQ(text(second->name), std::string(252, 'y'));
    EXPECT_EQ(text(second->noun), std::string(252, 'y') + "ia");
}

// The library's total weight is summed once and kept, also when the
// library changes, until init_namers forgets it.
TEST_F(NamesTest, SideLibraryTotalKeptUntilInitNamers)
{
    int stale_d = 0, fresh_d = 0;
    for (int seed = 0; seed < 200; ++seed) {
        for (bool forget : {false, true}) {
            fresh(modtest::fixture_lib());
            set_g_side_lib(form(R"(((1 (name "A")) (1 (name "B"))))"));
            init_xrandom(seed);
            made_up_side();
            set_g_side_lib(form(R"(((1 (name "C")) (99 (name "D"))))"));
            if (forget)
                init_namers();
            bool d = text(made_up_side()->name) == "D";
            (forget ? fresh_d : stale_d) += d;
        }
    }
    EXPECT_GT(stale_d, 60);
    EXPECT_LT(stale_d, 140);
    EXPECT_GT(fresh_d, 185);
}

// The independents take no name from the library or the namers, but a
// colour like any side.
TEST_F(NamesTest, IndependentsGetOnlyAColour)
{
    set_g_side_lib(form(R"((((name "Lib"))))"));
    set_g_side_color_lib(form(R"(("ochre"))"));
    a_side *side = made_up_side();
    EXPECT_EQ(text(side->name), "Lib");
    side->color = "green";
    const char *name = indepside->name;
    uint64_t before = random_draws;
    make_up_side_name(indepside);
    EXPECT_EQ(indepside->name, name);
    EXPECT_EQ(text(indepside->color), "ochre");
    EXPECT_EQ(random_draws - before, 1u);
}

// Colours come from the colour library for a side without one (or with
// the plain default), never one another side has; a list stands for its
// first item.
TEST_F(NamesTest, SideColours)
{
    struct Case {
        const char *library;
        const char *other;
        const char *before;
        const char *after;
        int64_t draws;  // -1: not counted
    };
    const Case cases[] = {
        {R"(("red" "blue"))", "red", nullptr, "blue", -1},
        {R"(("red" "blue"))", nullptr, "green", "green", 0},
        {R"(("red"))", nullptr, "black,black,white", "red", 1},
        {R"(("red"))", nullptr, "", "red", 1},
        {R"(((5 "gold,black")))", nullptr, nullptr, "gold,black", 1},
        {R"((("a,b" "c")))", nullptr, nullptr, "a,b", 1},
        {R"(("red"))", "red", nullptr, nullptr, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + text(c.before));
        for (int seed = 0; seed < 20; ++seed) {
            fresh(modtest::fixture_lib());
            set_g_side_namer("nobody");
            set_g_side_color_lib(form(c.library));
            a_side *other = create_side();
            other->color = c.other;
            a_side *side = create_side();
            side->color = c.before;
            init_xrandom(seed);
            uint64_t before = random_draws;
            make_up_side_name(side);
            EXPECT_EQ(text(side->color), text(c.after));
            if (c.draws >= 0) {
                EXPECT_EQ(random_draws - before, static_cast<uint64_t>(c.draws));
            }
        }
    }
}

// A text is in use when another side, the independents included, has it
// as a name, noun, plural noun, adjective or colour.
TEST_F(NamesTest, NameInUse)
{
    a_side *red = create_side(), *other = create_side();
    red->name = "Red";
    red->noun = "Redian";
    red->plural_noun = "Reds";
    red->adjective = "Reddish";
    red->color = "red,white";
    red->long_name = "Kingdom";
    indepside->name = "Wild";
    struct Case {
        a_side *side;
        const char *text;
        int in_use;
    };
    const Case cases[] = {
        {other, "Red", 1},     {other, "Redian", 1}, {other, "Reds", 1},     {other, "Reddish", 1},
        {other, "red,white", 1}, {other, "Wild", 1},  {red, "Red", 0},        {other, "red", 0},
        {other, "Kingdom", 0}, {other, "", 0},       {other, nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(name_in_use(c.side, c.text), c.in_use) << text(c.text);
}

}  // namespace
