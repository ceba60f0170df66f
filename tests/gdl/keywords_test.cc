// The keyword table, the predefined constants and the static tables of
// actions, plans, tasks and goals with their name lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "read_fixture.h"

namespace {

using read_test::ReadTest;

// A search of the rows in order, as the table's own contract states it.
int linear_keyword_code(const char *name)
{
    // Walking to the row with the null name needs no row count and no sorted order, which makes
    // this an independent check on keyword_code.
    for (int i = 0; keywordtable[i].name != nullptr; ++i)
        if (strcmp(keywordtable[i].name, name) == 0)
            return keywordtable[i].code;
    // The same answer that keyword_code gives for an unknown name, so the two results can be
    // compared directly.
    return -1;
}

TEST(Keywords, EveryCodeRoundTripsAndTheTableEndsInANullRow)
{
    int rows = 0;
    // The rows are counted by their end marker and not taken from NUMKEYWORDS, so a constant that
    // has drifted from the table is noticed.
    while (keywordtable[rows].name != nullptr)
        ++rows;
    EXPECT_EQ(rows, NUMKEYWORDS);
    EXPECT_EQ(keywordtable[rows].name, nullptr);
    for (int code = 0; code < rows; ++code) {
        SCOPED_TRACE(code);
        // A code is the position of its row. A row added in the middle therefore shifts the codes
        // of all rows after it, and the named constants must move with them.
        EXPECT_EQ(keywordtable[code].code, code);
        EXPECT_STREQ(keyword_name(code), keywordtable[code].name);
        EXPECT_EQ(keyword_code(keyword_name(code)), code);
        // The linear search returns the first match, so if a name stood in two rows, the later one
        // would fail here.
        EXPECT_EQ(keyword_code(keyword_name(code)),
                  linear_keyword_code(keyword_name(code)));
    }
}

TEST(Keywords, NamesThatAreNoKeywordAnswerMinusOne)
{
    // Near misses for the most part: other letter case, a space at either end, a name cut short or
    // made longer, and the empty string. The match has to be exact over the whole name.
    const char *others[] = {"World", "WORLD", "world ", " world", "worl",
                            "world-sizes", "", "Supply", "u", "nil", "ifx"};
    for (const char *name : others) {
        SCOPED_TRACE(name);
        EXPECT_EQ(keyword_code(name), -1);
        EXPECT_EQ(linear_keyword_code(name), -1);
    }
}

TEST(Keywords, ByteOrderExceptTheThirteenRowsAfterSigners)
{
    // Apart from the rows from "supply" to "cpstash" every row sorts after
    // the one before it.  (Their positions are golden figures of the
    // vocabulary data test.)
    std::vector<int> ordered;
    // Leaves out the block from K_SUPPLY to K_CPSTASH; the rows on both sides of it are then
    // compared as one continuous run, including the step from \"signers\" to \"standing-order\".
    for (int code = 0; code < NUMKEYWORDS; ++code)
        if (code < K_SUPPLY || code > K_CPSTASH)
            ordered.push_back(code);
    // Starts at 1 because each name is compared with the one before it. The strict comparison also
    // rules out equal neighbours. In byte order \"#\" comes before \"/=\", then \"@\", then the
    // lower-case names.
    for (size_t i = 1; i < ordered.size(); ++i) {
        SCOPED_TRACE(keyword_name(ordered[i]));
        EXPECT_LT(strcmp(keyword_name(ordered[i - 1]),
                         keyword_name(ordered[i])), 0);
    }
    // The thirteen rows stand between "signers" and "standing-order";
    // all but "size" sort elsewhere.
    EXPECT_STREQ(keyword_name(K_SIGNERS), "signers");
    EXPECT_STREQ(keyword_name(K_STANDING_ORDER), "standing-order");
    // These two checks fix the block directly between its neighbours, so nothing else can slip in
    // between without failing here.
    EXPECT_EQ(K_SUPPLY, K_SIGNERS + 1);
    EXPECT_EQ(K_STANDING_ORDER, K_CPSTASH + 1);
    int out_of_place = 0;
    for (int code = K_SUPPLY; code <= K_CPSTASH; ++code) {
        // A row fits if its name sorts strictly between the two neighbours. \"size\" does, since z
        // follows g and i comes before t; \"supply\" does not, since u follows t.
        bool fits = strcmp(keyword_name(K_SIGNERS), keyword_name(code)) < 0
                    && strcmp(keyword_name(code), keyword_name(K_STANDING_ORDER)) < 0;
        if (!fits)
            ++out_of_place;
    }
    // Thirteen rows give a difference of 12 between the last and first codes, which is just the
    // number of rows left when \"size\" is taken away.
    EXPECT_EQ(out_of_place, K_CPSTASH - K_SUPPLY);
    // A lookup that relied on one sorted order over the whole table could go wrong inside this
    // block, so a name from it is looked up directly.
    EXPECT_EQ(keyword_code("size"), K_SIZE);
}

TEST(Keywords, NamedCodesMatchTheirRows)
{
    // A sample across the table, with both ends of the unsorted block. It ties the named constants
    // to the text of their rows, which the round trip over bare numbers does not do.
    struct case_t {
        int code;
        const char *name;
    } cases[] = {
        {K_HASH, "#"},           {K_NE, "/="},
        {K_AT, "@"},             {K_A_STAR, "a*"},
        {K_ADD, "add"},          {K_END_IF, "end-if"},
        {K_GAME_MODULE, "game-module"},
        {K_INDEPENDENT_UNITS, "independent-units"},
        {K_M_STAR, "m*"},        {K_SIGNERS, "signers"},
        {K_SUPPLY, "supply"},    {K_CPSTASH, "cpstash"},
        {K_STANDING_ORDER, "standing-order"},
        {K_T_STAR, "t*"},        {K_U_STAR, "u*"},
        {K_UNIT_TYPE, "unit-type"},
        {K_WORLD_SIZE, "world-size"},
        {K_REAL_TIME, "real-time"}, {K_Z, "z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(keyword_name(c.code), c.name);
    }
}

class PredefinedSymbols : public ReadTest {};

TEST_F(PredefinedSymbols, ConstantsAreBoundToTheirValuesAndFlagged)
{
    // Setting up again (the fixture unbound every other symbol) must leave
    // the type lists unbound; the constants keep their values.
    init_predefined_symbols();
    // Drops whatever the second setup may have reported, so that the count of 1 at the end belongs
    // to the refused setq alone.
    headless::clear();
    struct case_t {
        const char *name;
        int value;
    } numbers[] = {
        {"false", 0},       {"true", 1},         {"non-unit", -1},
        {"non-material", -1}, {"non-terrain", -1}, {"non-advance", -1},
        {"cell", 0},        {"border", 1},       {"connection", 2},
        {"coating", 3},     {"river-x", 10},     {"valley-x", 11},
        {"road-x", 12},     {"over-nothing", 0}, {"over-own", 1},
        {"over-border", 2}, {"over-all", 3},     {"win", 1},
        {"lose", -1},       {"draw", 0},
    };
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.name);
        a_symbol *entry = lookup_symbol(c.name);
        // Looking a symbol up can give null where interning would create it, so a missing constant
        // is caught here before the entry is used.
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(boundp(entry->symbol));
        a_obj *value = symbol_value(entry->symbol);
        ASSERT_TRUE(numberp(value));
        EXPECT_EQ(value->v.num, c.value);
        EXPECT_TRUE(constantp(entry->symbol));
    }
    // These symbols are bound to themselves, so evaluating one gives the symbol back.
    for (const char *name : {"and", "or", "not", "reset", "usual"}) {
        SCOPED_TRACE(name);
        a_symbol *entry = lookup_symbol(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(symbol_value(entry->symbol), entry->symbol);
        EXPECT_TRUE(constantp(entry->symbol));
    }
    // The type lists are interned but left to be bound on first use.
    for (const char *name : {"u*", "m*", "t*", "a*"}) {
        SCOPED_TRACE(name);
        a_symbol *entry = lookup_symbol(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(constantp(entry->symbol));
        // The value field is read directly and the symbol is not evaluated, because evaluation is
        // what produces the list, as the next test shows.
        EXPECT_EQ(entry->symbol->v.sym.value, lispunbound);
    }
    // A constant cannot be rebound.
    a_obj *sym = intern_symbol("true");
    // Rebinding a constant is refused with one report and leaves the old value of 1 in place.
    setq(sym, new_number(7));
    EXPECT_EQ(symbol_value(sym)->v.num, 1);
    EXPECT_EQ(headless::reports().size(), 1u);
}

TEST_F(PredefinedSymbols, EvaluatingTheTypeListsFollowsEachNewType)
{
    struct case_t {
        const char *list;
        const char *head;
        // The predicate for the kind of type, used to check that a list holds no types of another
        // kind.
        int (*typep)(a_obj *);
    } cases[] = {
        {"u*", "unit-type", utypep},
        {"m*", "material-type", mtypep},
        {"t*", "terrain-type", ttypep},
        {"a*", "advance-type", atypep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        a_obj *sym = intern_symbol(c.list);
        // With no types defined the list is empty, and this first evaluation must not fix it at
        // that: the lists evaluated after each definition below have to grow.
        EXPECT_EQ(eval(sym), lispnil);
        for (int n = 1; n <= 2; ++n) {
            // For the first row and n equal to 1 this builds \"(unit-type u-kind-1)\". The letter
            // from the list name keeps the names of the four kinds apart.
            std::string text = std::string("(") + c.head + " " + c.list[0]
                               + "-kind-" + std::to_string(n) + ")";
            interp_form(nullptr, form(text.c_str()));
            a_obj *types = eval(sym);
            ASSERT_EQ(length(types), n);
            int i = 0;
            for (a_obj *rest = types; rest != lispnil; rest = cdr(rest), ++i) {
                EXPECT_TRUE(c.typep(car(rest)));
                // The list runs in the order of the type indexes, starting at 0.
                EXPECT_EQ(car(rest)->v.typeindex, i);
            }
        }
    }
    EXPECT_TRUE(texts().empty());
}

TEST_F(PredefinedSymbols, SetupEmptiesSideDefaultsAndUnitSpecs)
{
    side_defaults = form("((name \"x\"))");
    unit_specs = form("((a b))");
    // The last spec points into the list of specs. Setup has to empty both together, or the tail
    // would go on pointing into a list that is no longer in use.
    last_unit_spec = unit_specs;
    default_unit_spec = form("(1 2)");
    // The address is remembered to show that a second setup keeps the existing buffer and does not
    // put another in its place.
    char *buf = readerrbuf;
    init_predefined_symbols();
    EXPECT_EQ(side_defaults, lispnil);
    EXPECT_EQ(unit_specs, lispnil);
    EXPECT_EQ(last_unit_spec, lispnil);
    EXPECT_EQ(default_unit_spec, lispnil);
    ASSERT_NE(readerrbuf, nullptr);
    EXPECT_EQ(readerrbuf, buf);
    // The constants keep their values when set up again.
    EXPECT_EQ(symbol_value(intern_symbol("lose"))->v.num, -1);
}

// The static tables, row for row.

TEST(StaticTables, ActionTypes)
{
    // One letter stands for one argument, so the length of the string is the number of arguments
    // the action takes.
    struct row {
        const char *name;
        const char *letters;
    } rows[] = {
        {"none", ""},          {"move", "xyz"},        {"enter", "U"},
        {"attack", "Un"},      {"overrun", "xyzn"},    {"fire-at", "Um"},
        {"fire-into", "xyzm"}, {"capture", "U"},       {"detonate", "xyz"},
        {"produce", "mn"},     {"extract", "xymn"},    {"transfer", "mnU"},
        {"develop", "u"},      {"toolup", "u"},        {"create-in", "uU"},
        {"create-at", "uxyz"}, {"build", "U"},         {"repair", "U"},
        {"disband", ""},       {"transfer-part", "nU"}, {"change-type", "u"},
        {"change-side", "S"},  {"alter-terrain", "xyt"},
        {"add-terrain", "xydt"}, {"remove-terrain", "xydt"},
    };
    // The count is taken from the rows above. It must equal NUMACTIONTYPES before the loop runs,
    // because the loop indexes both tables with the same number.
    constexpr int n = sizeof(rows) / sizeof(rows[0]);
    // Every row of the table has its entry here.
    ASSERT_EQ(n, NUMACTIONTYPES);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actiondefns[i].typecode, i);
        EXPECT_STREQ(actiondefns[i].name, rows[i].name);
        EXPECT_STREQ(actiondefns[i].argtypes, rows[i].letters);
        // An action has room for four arguments, as the assertion on args below states, so a
        // longer string would describe values that have no slot. \"xyzn\" and \"xydt\" use all
        // four.
        EXPECT_LE(strlen(actiondefns[i].argtypes), 4u);
        EXPECT_EQ(lookup_action_type(rows[i].name), i);
    }
    // The closing row has a null name and a code of -1, the same value that the lookup gives for
    // an unknown name.
    EXPECT_EQ(actiondefns[NUMACTIONTYPES].typecode, -1);
    EXPECT_EQ(actiondefns[NUMACTIONTYPES].name, nullptr);
    // Four arguments and three more words make seven, with no padding. Adding or resizing a field
    // stops the build here.
    static_assert(sizeof(a_action) == 7 * sizeof(int32_t));
    static_assert(std::is_same_v<decltype(a_action::args), int32_t[4]>);
}

TEST(StaticTables, TaskTypes)
{
    // Tasks have a second name for display, which need not follow from the first: \"hit-unit\" is
    // shown as \"Hit\". The lookup below goes by the first name.
    struct row {
        const char *name;
        const char *display;
        const char *letters;
    } rows[] = {
        {"none", "None", ""},           {"build", "Build", "uUnnxy"},
        {"capture", "Capture", "xyus"}, {"collect", "Collect", "mxy"},
        {"develop", "Develop", "un"},   {"disband", "Disband", ""},
        {"hit-pos", "Hit position", "xyz"}, {"hit-unit", "Hit", "xyus"},
        {"move-dir", "Move dir", "dn"}, {"move-to", "Move to", "xyznc"},
        {"occupy", "Occupy", "Uc"},     {"pickup", "Pickup", "Uc"},
        {"produce", "Produce", "mnn"},  {"repair", "Repair", ""},
        {"resupply", "Resupply", "mU"}, {"sentry", "Sentry", "n"},
    };
    constexpr int n = sizeof(rows) / sizeof(rows[0]);
    // Every row of the table has its entry here.
    ASSERT_EQ(n, NUMTASKTYPES);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(taskdefns[i].name, rows[i].name);
        EXPECT_STREQ(taskdefns[i].display_name, rows[i].display);
        EXPECT_STREQ(taskdefns[i].argtypes, rows[i].letters);
        EXPECT_EQ(lookup_task_type(rows[i].name), i);
    }
    EXPECT_EQ(taskdefns[NUMTASKTYPES].name, nullptr);
    EXPECT_EQ(taskdefns[NUMTASKTYPES].argtypes, nullptr);
    // Six slots are just enough for the longest row, \"uUnnxy\" of the build task, so a seventh
    // letter would need a larger array.
    static_assert(std::is_same_v<decltype(a_task::args), int32_t[6]>);
    static_assert(std::is_same_v<decltype(a_task::execnum), int16_t>);
}

TEST(StaticTables, GoalTypes)
{
    // The longest rows, \"unxyr\" and \"Uxydf\", take five of the six argument slots that the last
    // assertion allows.
    struct row {
        const char *name;
        const char *display;
        const char *letters;
    } rows[] = {
        {"no-goal", "No goal", ""},
        {"won-game", "Won game", ""},
        {"lost-game", "Lost game", ""},
        {"world-is-known", "World is known", ""},
        {"vicinity-is-known", "Vicinity is known", "xywh"},
        {"positions-known", "Positions known", "S"},
        {"cell-is-occupied", "Cell is occupied", "xy"},
        {"occupy", "Occupy", "U"},
        {"find-spot-to-build", "Find spot to build", "u"},
        {"vicinity-is-held", "Vicinity is held", "xywh"},
        {"has-unit-type", "Has unit type", "un"},
        {"has-unit-type-near", "Has unit type near", "unxyr"},
        {"has-material-type", "Has material type", "mn"},
        {"keep-formation", "Keep formation", "Uxydf"},
    };
    constexpr int n = sizeof(rows) / sizeof(rows[0]);
    // Every row of the table has its entry here.
    ASSERT_EQ(n, NUMGOALTYPES);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(goaldefns[i].name, rows[i].name);
        EXPECT_STREQ(goaldefns[i].display_name, rows[i].display);
        EXPECT_STREQ(goaldefns[i].argtypes, rows[i].letters);
        // For row 0 this also holds when the name is not found, since an unknown goal gives 0 as
        // well; the other rows do prove a match.
        EXPECT_EQ(lookup_goal_type(rows[i].name), i);
    }
    EXPECT_EQ(goaldefns[NUMGOALTYPES].name, nullptr);
    static_assert(std::is_same_v<decltype(a_goal::args), int32_t[6]>);
}

TEST(StaticTables, PlanTypes)
{
    // Plan types are plain strings with no argument letters, and their names are capitalised,
    // unlike those of actions, tasks and goals.
    const char *names[] = {"None", "Passive", "Defensive", "Exploratory",
                           "Offensive", "Colonizing", "Improving", "Random"};
    ASSERT_EQ(std::size(names), static_cast<size_t>(NUMPLANTYPES));
    for (int i = 0; i < NUMPLANTYPES; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(plantypenames[i], names[i]);
        EXPECT_EQ(lookup_plan_type(names[i]), i);
    }
    EXPECT_EQ(plantypenames[NUMPLANTYPES], nullptr);
    // These assertions pin the field types at compile time. A plan holds its last action and last
    // task by value, so a change in the size of either changes the plan too.
    static_assert(std::is_same_v<decltype(a_plan::creation_turn), int16_t>);
    static_assert(std::is_same_v<decltype(a_plan::last_action), a_action>);
    static_assert(std::is_same_v<decltype(a_plan::last_task), a_task>);
}

TEST(StaticTables, NamedCodesAreTheirRowsPositions)
{
    // One small struct serves four arrays, one for each table. The samples take the first and last
    // row of every table, where a constant that is off by one shows up.
    struct case_t {
        int code;
        const char *name;
    } actions[] = {{ACTION_NONE, "none"}, {ACTION_MOVE, "move"}, {ACTION_FIRE_AT, "fire-at"},
                   {ACTION_REMOVE_TERRAIN, "remove-terrain"}},
      tasks[] = {{TASK_NONE, "none"}, {TASK_HIT_POS, "hit-pos"}, {TASK_SENTRY, "sentry"}},
      goals[] = {{GOAL_NO_GOAL, "no-goal"}, {GOAL_KEEP_FORMATION, "keep-formation"}},
      plans[] = {{PLAN_NONE, "None"}, {PLAN_IMPROVING, "Improving"}, {PLAN_RANDOM, "Random"}};
    for (const case_t &c : actions)
        EXPECT_EQ(lookup_action_type(c.name), c.code) << c.name;
    for (const case_t &c : tasks)
        EXPECT_EQ(lookup_task_type(c.name), c.code) << c.name;
    for (const case_t &c : goals)
        EXPECT_EQ(lookup_goal_type(c.name), c.code) << c.name;
    for (const case_t &c : plans)
        EXPECT_EQ(lookup_plan_type(c.name), c.code) << c.name;
}

// Each top-level form has one row; only units need the types first.
TEST(StaticTables, FormRows)
{
    // Indexed by keyword code, to catch a form that is listed twice.
    std::vector<bool> seen(NUMKEYWORDS, false);
    for (int i = 0; i < NUMFORMS; ++i) {
        const a_formdefn &row = formdefns[i];
        // Both bounds must hold before the code is used as an index into seen and handed to
        // keyword_name, so a bad row ends the test.
        ASSERT_GE(row.code, 0);
        ASSERT_LT(row.code, NUMKEYWORDS);
        SCOPED_TRACE(keyword_name(row.code));
        EXPECT_FALSE(seen[row.code]);
        seen[row.code] = true;
        EXPECT_NE(row.read, nullptr);
        // This is why a unit form brings in the default game when there are no types yet, while
        // forms such as world or side do not.
        EXPECT_EQ(row.needs_types, row.code == K_UNIT);
        // The address is compared, so the lookup has to return the table's own row and not a copy.
        EXPECT_EQ(form_row(row.code), &row);
    }
    EXPECT_EQ(formdefns[NUMFORMS].read, nullptr);
    // One value below the range, one keyword that heads no form, and one just past the last code:
    // all three must give null and not a neighbouring row.
    for (int code : {-1, static_cast<int>(K_SIZE), NUMKEYWORDS})
        EXPECT_EQ(form_row(code), nullptr) << code;
    // A misspelt head would give -1 and then a null row, so this checks the keyword and its form
    // together. The conditional heads have rows like any other form.
    for (const char *head : {"unit-type", "table", "game-module", "if", "end-if", "print"})
        EXPECT_NE(form_row(keyword_code(head)), nullptr) << head;
}

TEST(StaticTables, StandardVariantRows)
{
    struct row {
        int code;
        const char *name;
        // The function that stores the variant's value. Comparing the pointer below shows that a
        // row is wired to the right setting without having to call it.
        void (*set)(int);
    } rows[] = {
        {K_WORLD_SEEN, "World Seen", set_g_terrain_seen},
        {K_SEE_ALL, "See All", set_g_see_all},
        {K_SEQUENTIAL, "Sequential Play", set_g_use_side_priority},
        {K_PEOPLE, "People", set_g_people},
        {K_ECONOMY, "Economy", set_g_economy},
        {K_SUPPLY, "Supply System", set_g_supply},
    };
    EXPECT_EQ(std::size(rows), static_cast<size_t>(NUMSTANDARDVARIANTS));
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const a_standard_variant *found = standard_variant_row(r.code);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, r.name);
        EXPECT_EQ(found->set, r.set);
        EXPECT_NE(found->help, nullptr);
    }
    EXPECT_EQ(standard_variants[NUMSTANDARDVARIANTS].name, nullptr);
    // World-size and real-time are keywords and valid variants, but their values are lists, so
    // they have no row with a setter for a single integer.
    for (int code : {-1, static_cast<int>(K_WORLD_SIZE), static_cast<int>(K_REAL_TIME)})
        EXPECT_EQ(standard_variant_row(code), nullptr) << code;
}

TEST(StaticTables, UnknownNamesGiveTheLookupsDefaults)
{
    // Goal and plan lookups fall back to their type 0, action and task
    // lookups to -1; all compare exactly.
    for (const char *name : {"frobnicate", "Move", "MOVE", "", "sentry "}) {
        // \"Move\" and \"sentry \" come close to real names, so neither letter case nor a trailing
        // space is forgiven.
        SCOPED_TRACE(name);
        EXPECT_EQ(lookup_action_type(name), -1);
        EXPECT_EQ(lookup_task_type(name), -1);
        // A caller cannot tell an unknown goal or plan from \"no-goal\" or \"None\" by the result,
        // whereas -1 from the other two lookups is no valid type.
        EXPECT_EQ(lookup_goal_type(name), 0);
        EXPECT_EQ(lookup_plan_type(name), 0);
    }
    EXPECT_EQ(lookup_plan_type("random"), 0);
    EXPECT_EQ(lookup_plan_type("Random"), 7);
    EXPECT_EQ(lookup_goal_type("Occupy"), 0);
    // Goal and plan names follow different spellings: \"occupy\" is row 7 of the goals in lower
    // case, while \"Random\" is row 7 of the plans with a capital.
    EXPECT_EQ(lookup_goal_type("occupy"), 7);
    // A name in another table is not found here.
    EXPECT_EQ(lookup_action_type("sentry"), -1);
    // Here an action name is given to the task lookup; the lines around it try task names on the
    // action and goal lookups.
    EXPECT_EQ(lookup_task_type("attack"), -1);
    EXPECT_EQ(lookup_goal_type("move-to"), 0);
}

}  // namespace
