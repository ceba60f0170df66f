// Writing sides: the property list, standing orders, view layers and unit
// views, each read back through the side forms of a fresh engine that was
// given the same types and area.  The save is framed here as the saved
// game frames it: (side N ...) with the properties, the side's view forms
// after it, and (independent-units ...) last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plans/plans.h"
#include "plans/task.h"
#include "tests/gdl/area_fixture.h"
#include "tests/support/view_layers.h"
#include "turns/run.h"
#include "world/score.h"
#include "world/unit.h"
#include "world/view.h"

namespace {

// The types, area, globals, doctrines and player the saving and the
// reading game share.
const char *const setup_text = R"(
(unit-type tank)
(unit-type ship)
(unit-type sub)
(unit-type fighter)
(unit-type |big gun|)
(material-type fuel)
(material-type ammo (treasury 1) (initial-treasury 40))
(advance-type metal)
(advance-type fire)
(terrain-type plain)
(terrain-type sea)
(terrain-type road (subtype 2))
(table terrain-storage-x (plain fuel 10))
(table see-material-always (plain fuel 0))
(set see-terrain-always 0)
(set see-weather-always 0)
(world 8)
(area 8 6)
(doctrine careful (repair-percent 80))
(doctrine 3)
(player 1 (name "ann"))
)";

// These are the indices the engine gives the types, in the order setup_text declares them, so the
// two lists must change together. Rows in the expected texts follow the same order: SHIP and
// FIGHTER set gives (0 1 0 1 0).
enum { TANK, SHIP, SUB, FIGHTER, BIG_GUN };
// The order decides how treasury lists read: (treasury 0 40) is no fuel and 40 ammo, the 40 being
// ammo's initial-treasury in setup_text.
enum { FUEL, AMMO };
// ROAD is the one type with a subtype in setup_text, and the tests use it for the aux terrain
// layers. A terrain view holds the type plus one, so a seen SEA is 2.
enum { PLAIN, SEA, ROAD };

// Every cell of a layer, "none" when there is none.
template <class T>
std::string layer_text(const T *layer)
{
    // A layer that was never made must not compare equal to a layer of zeros, since a save treats
    // the two differently.
    if (layer == nullptr)
        return "none";
    std::ostringstream out;
    // Cells go in storage order, so two dumps differ wherever one cell differs. The cast matters
    // for uint8_t layers, whose elements would otherwise be streamed as characters.
    for (int i = 0; i < area.width * area.height; ++i)
        out << static_cast<int>(layer[i]) << ',';
    return out.str();
}

// A null array prints as count copies of absent, so it compares equal to an array filled with that
// value. Null with count 5 and absent -1 gives "-1,-1,-1,-1,-1,". Pass a value the array cannot
// hold, as side_dump does with -9 for the counts, when a missing array has to show.
template <class T>
std::string numbers_text(const T *values, int count, int absent)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
        out << (values != nullptr ? static_cast<int64_t>(values[i]) : absent) << ',';
    return out.str();
}

// A null pointer gives "null" while the Lisp empty list prints as "nil", so a field never set and
// a field set to an empty list stay apart in a dump.
std::string printed(a_obj *value)
{
    if (value == nullptr)
        return "null";
    return pelko_test::stream_text([&](FILE *fp) { fprintlisp(fp, value); });
}

// Null and empty texts are the same to a save.
std::string text(const char *s) { return s != nullptr ? s : ""; }

// The number of arguments comes from the length of the type's argtypes string, capped at the six
// slots the loop may read. The type indexes taskdefns directly, so this must not be called on a
// task whose type was set to NUMTASKTYPES.
std::string task_text(const a_task *task)
{
    if (task == nullptr)
        return "no task";
    std::ostringstream out;
    out << task->type << ' ' << task->execnum << ' ' << task->retrynum;
    int nargs = static_cast<int>(strlen(taskdefns[task->type].argtypes));
    for (int i = 0; i < nargs && i < 6; ++i)
        out << ' ' << task->args[i];
    return out.str();
}

// Orders appear in list order, so a save that reorders them fails the comparison. Each starts with
// one digit per unit type: an order for SHIP and FIGHTER begins "[01010 ".
std::string orders_text(const a_side *s)
{
    std::ostringstream out;
    for (const a_standing_order *o = s->orders; o != nullptr; o = o->next) {
        out << '[';
        for (int u = 0; u < numutypes; ++u)
            out << (o->types[u] ? 1 : 0);
        out << ' ' << o->condtype << ' ' << o->a1 << ' ' << o->a2 << ' ' << o->a3 << ' '
            << task_text(o->task) << ']';
    }
    return out.str();
}

// Three states are kept apart: no table ("none"), a type without a row ("-") and a row of zeros
// ("0,0,0,0,0,"). Missing rows have to come back missing, not as zeros.
std::string stats_text(int32_t *const *rows)
{
    if (rows == nullptr)
        return "none";
    std::ostringstream out;
    for (int u = 0; u < numutypes; ++u)
        out << (rows[u] != nullptr ? numbers_text(rows[u], numutypes, 0) : "-") << ';';
    return out.str();
}

// Every unit view, cell by cell in column order.
std::string unit_views_text(a_side *s)
{
    // A side without a table gives "none" and a side whose table is empty gives an empty text,
    // because the save writes a form for the second and nothing for the first.
    if (s->unit_views == nullptr)
        return "none";
    std::ostringstream out;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            for (a_unit_view *v = unit_view_at(s, x, y); v != nullptr;
                 v = unit_view_next(s, x, y, v))
                out << '(' << v->type << ' ' << v->siden << ' '
                    << (v->name != nullptr ? "'" + std::string(v->name) + "'" : "-") << ' '
                    << v->size << ' ' << v->x << ' ' << v->y << ' ' << v->complete << ' '
                    << v->date << ' ' << v->id << ')';
    return out.str();
}

// What a save keeps of a side, one field per line.  Links a reading game
// resolves later (player, self unit, controller) are taken by number.
std::string side_dump(a_side *s)
{
    std::ostringstream out;
    for (const char *t : {s->name, s->long_name, s->short_name, s->noun, s->plural_noun,
                          s->adjective, s->color, s->emblem_name, s->sideclass})
        out << text(t) << '\n';
    // A missing array and an array of nulls are different states: the second is written as a list
    // of empty strings, so the dump must show which one came back.
    if (s->unit_namers == nullptr)
        out << "no namers\n";
    else
        for (int u = 0; u < numutypes; ++u)
            out << text(s->unit_namers[u]) << ';';
    out << '\n' << printed(s->units) << '\n' << printed(s->instructions) << '\n'
        << printed(s->ai_data) << '\n' << printed(s->ui_data) << '\n';
    out << s->ingame << ' ' << s->everingame << ' ' << s->priority << ' ' << s->status << ' '
        << s->turn_time_used << ' ' << s->total_time_used << ' ' << s->timeouts << ' '
        << s->timeouts_used << ' ' << s->finishedturn << ' ' << s->willingtodraw << ' '
        << s->advantage << ' ' << s->advantage_min << ' ' << s->advantage_max << '\n';
    // Before a save the side holds the pointer, after reading it holds the number, and either
    // route prints the same number. That lets a dump of the playing game be compared with one of a
    // game just read.
    out << "controller " << (s->controlled_by ? side_number(s->controlled_by) : s->controlled_by_id)
        << " self " << (s->self_unit ? s->self_unit->id : s->self_unit_id) << " player "
        << (s->player ? s->player->id : s->player_id) << '\n';
    out << "doctrine " << (s->default_doctrine ? s->default_doctrine->id : 0) << ':';
    // A null doctrines array prints nothing after the colon, so a side that has no array differs
    // from one whose types all use the default doctrine.
    for (int u = 0; s->doctrines != nullptr && u < numutypes; ++u)
        out << s->doctrines[u]->id << ',';
    // The third argument says which contents a missing array equals. For most it is 0, for the
    // already-seen arrays -1, and for the gain and loss counts -9, which would show at once if
    // those arrays were missing.
    out << '\n' << s->current_advance << ' ' << numbers_text(s->advances_done, numatypes, 0)
        << '\n'
        << numbers_text(s->treasury, nummtypes, 0) << '\n'
        << numbers_text(s->trusts, MAXSIDES + 1, 0) << '\n'
        << numbers_text(s->trades, MAXSIDES + 1, 0) << '\n'
        << numbers_text(s->start_with, numutypes, 0) << '\n'
        << numbers_text(s->next_numbers, numutypes, 0) << '\n'
        << numbers_text(s->tech, numutypes, 0) << '\n'
        << numbers_text(s->init_tech, numutypes, 0) << '\n'
        << numbers_text(s->already_seen, numutypes, -1) << '\n'
        << numbers_text(s->already_seen_independent, numutypes, -1) << '\n'
        << orders_text(s) << '\n'
        << numbers_text(s->gain_counts, numutypes * 4, -9) << '\n'
        << numbers_text(s->loss_counts, numutypes * 7, -9) << '\n'
        << stats_text(s->attack_stats) << '\n'
        << stats_text(s->hit_stats) << '\n';
    out << "terrain " << layer_text(s->terrain_view) << '\n'
        << "dates " << layer_text(s->terrain_view_dates) << '\n';
    // Each layer is printed with its type number, so values read into the layer of another type
    // show up as a difference.
    for (int t = 0; t < numttypes; ++t)
        out << "aux " << t << ' '
            << (s->aux_terrain_view ? layer_text(s->aux_terrain_view[t]) : "none") << '\n';
    for (int m = 0; m < nummtypes; ++m)
        out << "material " << m << ' '
            << (s->material_view ? layer_text(s->material_view[m]) : "none") << ' '
            << (s->material_view_dates ? layer_text(s->material_view_dates[m]) : "none") << '\n';
    for (const int16_t *l : {s->temperature_view, s->temperature_view_dates, s->cloud_view,
                             s->cloud_bottom_view, s->cloud_height_view, s->cloud_view_dates,
                             s->wind_view, s->wind_view_dates})
        out << "weather " << layer_text(l) << '\n';
    out << "views " << unit_views_text(s) << '\n';
    return out.str();
}

// Fixture for one pattern of test: make sides with make_sides, set fields directly, capture the
// text with properties_of, views_of or saved_sides, then reload it and compare. Anything to be
// compared has to be turned into text before reload, since reload tears down the engine that holds
// the sides.
class SideWrite : public area_test::AreaTest {
  protected:
    // A failed ASSERT here stops the test when the framework calls SetUp. When fresh_game calls it
    // within a test, the failure only ends SetUp: it is recorded, and the test goes on.
    void SetUp() override
    {
        AreaTest::SetUp();
        read_text_module("setup", setup_text);
        ASSERT_EQ(numutypes, 5);
        ASSERT_EQ(nummtypes, 2);
        ASSERT_EQ(numttypes, 3);
        // With the area as wide as the world, x wraps around. The getter test counts on this when
        // it reads x values outside 0 to 7.
        ASSERT_TRUE(area.xwrap);
        ASSERT_EQ(area.width, 8);
        ASSERT_EQ(area.height, 6);
        ASSERT_TRUE(texts().empty()) << texts().front();
    }

    // A fresh engine holding the same types, area and globals.
    void fresh_game()
    {
        // Sides are looked up again with side_n after this, and globals a test has set must be set
        // again, because both belong to the engine that was torn down. The fixture's own
        // self_units_ keeps its contents.
        TearDown();
        SetUp();
    }

    // Sides numbered as given, the independents first.
    static void make_sides(std::vector<int> numbers)
    {
        // {1, 3} becomes "(side 1)" and "(side 3)", each on its own line, so the numbers may have
        // gaps. The trusts test needs such a gap.
        std::string forms;
        for (int n : numbers)
            forms += "(side " + std::to_string(n) + ")\n";
        read_text_module("sides", forms.c_str());
    }

    // What body writes.
    static std::string captured(const std::function<void()> &body) { return written_by(body); }

    // Gives the bare property list without the (side N ...) around it, so the result cannot be
    // read back by itself. Use saved_sides for that.
    static std::string properties_of(a_side *side)
    {
        return captured([side] { write_side_properties(side); });
    }

    // With compress at 0 each cell of a layer is written by itself; with 1, equal neighbours in a
    // row become one counted run.
    static std::string views_of(a_side *side, int compress = 0)
    {
        return captured([side, compress] { write_side_views(side, compress); });
    }

    // Every side in the frame of a saved game.
    static std::string saved_sides(int compress = 0)
    {
        // The view forms follow the closed side form because each of them opens a (side N ...) of
        // its own. By the time one is read, the side and its properties are already there.
        return captured([compress] {
            for (a_side *s = sidelist; s != nullptr; s = s->next) {
                // The independents are in sidelist too, but are written under another head at the
                // end, so the loop passes over them.
                if (s == indepside)
                    continue;
                start_form("side");
                add_num_to_form(side_number(s));
                newline_form();
                space_form();
                write_side_properties(s);
                end_form();
                newline_form();
                write_side_views(s, compress);
            }
            start_form("independent-units");
            newline_form();
            space_form();
            write_side_properties(indepside);
            end_form();
            newline_form();
        });
    }

    // Reads a save into a fresh engine.
    void reload(const std::string &save)
    {
        // The reports are cleared after the setup text is read, so texts() afterwards holds only
        // what reading the save reported. A test that needs a global or a further doctrine in
        // place before the save is read cannot use this and does the steps by hand.
        fresh_game();
        headless::clear();
        read_text_module("save", save.c_str());
    }

    // The links the setup of a read game makes from the numbers read.
    void link_like_setup()
    {
        // Needed before dumps are compared or a read game is saved again, as reading leaves
        // numbers where the playing game had pointers. The index i follows sidelist, so a side's
        // slot in self_units_ is its place in the list and not its side number.
        int i = 0;
        for (a_side *s = sidelist; s != nullptr; s = s->next, ++i) {
            // Player numbers count from 0 here, so a negative one means no player. For the
            // controller and the self unit it is 0 that means none.
            if (s->player_id >= 0)
                s->player = find_player(s->player_id);
            if (s->controlled_by_id != 0)
                s->controlled_by = side_n(s->controlled_by_id);
            if (s->self_unit_id != 0) {
                // Only the id is filled in, which is all side_dump takes from a self unit.
                self_units_[i].id = s->self_unit_id;
                s->self_unit = &self_units_[i];
            }
        }
    }

    static std::vector<std::string> dumps()
    {
        // The independents are included, so an index into the result is a position in sidelist, as
        // the failure message of the comparison says.
        std::vector<std::string> out;
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            out.push_back(side_dump(s));
        return out;
    }

    static bool has(const std::string &text, const std::string &part)
    {
        return text.find(part) != std::string::npos;
    }

    // Arguments not given keep what create_task put there, and those beyond the sixth are dropped.
    static a_task *task_of(int type, std::vector<int> args)
    {
        a_task *task = create_task(type);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            task->args[i] = args[i];
        return task;
    }

    // The types are given by index and may be none at all. The order is returned so that a caller
    // can still change it once it is in the list, as the unknown-condition test does with its
    // task.
    static a_standing_order *add_order(a_side *side, std::vector<int> types, int cond, int a1,
                                       int a2, int a3, a_task *task)
    {
        a_standing_order *order = new_standing_order();
        for (int u : types)
            order->types[u] = 1;
        order->condtype = cond;
        order->a1 = a1;
        order->a2 = a2;
        order->a3 = a3;
        order->task = task;
        add_standing_order(side, order, 1);
        return order;
    }

    // Makes the arrays a new side does not have, such as start_with, unit_namers or a statistics
    // row. The count n is in elements, not bytes.
    template <class T>
    static T *array_of(int n, T fill)
    {
        T *a = static_cast<T *>(xmalloc(sizeof(T) * n));
        for (int i = 0; i < n; ++i)
            a[i] = fill;
        return a;
    }

    // Every view layer of the side filled with values that differ from
    // cell to cell and from layer to layer.
    static void fill_view_layers(a_side *s, int seed)
    {
        // These flags belong to the engine and not to the side, so they stay raised for later
        // calls until a fresh engine starts. The weather test checks that they are 0 again after a
        // reload.
        any_temp_variation = any_clouds = any_wind_variation = 1;
        init_view(s);
        // The loop below writes through every layer pointer without a null check, so all the
        // layers have to exist first.
        pelko_test::make_kept_view_layers(s);
        int n = area.width * area.height;
        for (int i = 0; i < n; ++i) {
            // As 7 and 29 share no factor, any 29 cells in a row get different values. With seed 1
            // the first cells are 13, 20, 27 and 5. Another seed shifts the start, so layers of
            // two sides filled with seeds 4 and 5 begin at 23 and 7 and cannot be mixed up
            // unnoticed.
            int v = (i * 7 + seed * 13) % 29;
            // The view holds type plus one, so with three terrain types the largest value is 3,
            // and v % 4 stays within that.
            s->terrain_view[i] = static_cast<uint8_t>(v % 4);
            s->terrain_view_dates[i] = static_cast<int16_t>(v * 3);
            s->aux_terrain_view[ROAD][i] = static_cast<uint8_t>(v % 64);
            s->material_view[FUEL][i] = static_cast<int16_t>(v * 100);
            s->material_view_dates[FUEL][i] = static_cast<int16_t>(v + 1);
            // Runs from -500 to 536, so the save is tested with values on both sides of zero and
            // beyond one byte.
            s->temperature_view[i] = static_cast<int16_t>(v * 37 - 500);
            s->temperature_view_dates[i] = static_cast<int16_t>(v + 2);
            s->cloud_view[i] = static_cast<int16_t>(v % 5);
            s->cloud_bottom_view[i] = static_cast<int16_t>(v * 11);
            s->cloud_height_view[i] = static_cast<int16_t>(v * 17);
            s->cloud_view_dates[i] = static_cast<int16_t>(v + 3);
            // Runs from -90 for v = 0 to 138 for v = 28, which puts negative numbers into the wind
            // layer too.
            s->wind_view[i] = static_cast<int16_t>(v * 8 + v % 6 - 90);
            s->wind_view_dates[i] = static_cast<int16_t>(v + 4);
        }
    }

    static a_unit_view *add_view(a_side *s, int type, int siden, const char *name, int x, int y,
                                 int id)
    {
        a_unit_view *v = create_bare_unit_view();
        v->type = static_cast<int16_t>(type);
        v->siden = static_cast<int16_t>(siden);
        // Just the pointer is kept, so the caller's text must live at least until the view has
        // been written.
        v->name = name;
        // Size, completeness and date all follow from the id, so expected texts can be worked out.
        // Id 107 gives size 107 % 3 + 1 = 3, complete 1 and date 53. The position is not set here
        // but comes from the cell passed to add_unit_view_raw.
        v->size = static_cast<int16_t>(id % 3 + 1);
        v->complete = static_cast<int16_t>(id % 2);
        v->date = static_cast<int16_t>(id / 2);
        v->id = id;
        add_unit_view_raw(s, v, x, y);
        return v;
    }

    // Units that exist only to be pointed at as self units. There is one slot for each place in
    // sidelist, the independents included.
    a_unit self_units_[MAXSIDES + 1] = {};
};

// ---- Whole sides ----

TEST_F(SideWrite, RichSidesReadBackFieldByFieldAndWriteTheSameText)
{
    // Both row formats must give the same game back, so the whole test runs once for each, with
    // sides made anew.
    for (int compress : {0, 1}) {
        SCOPED_TRACE(compress);
        fresh_game();
        make_sides({1, 2, 3});
        a_side *s1 = side_n(1), *s2 = side_n(2), *s3 = side_n(3);
        ASSERT_NE(s3, nullptr);
        // Holds both characters that need a backslash in a written string, the quote and the
        // backslash itself.
        s1->name = "Reds \"the\" \\ first";
        // The literal is split because a hex escape takes every hex digit that follows. Joined,
        // the "de" after \xb8 would become part of the escape.
        s1->long_name = "R\xc3\xb8" "de Hær";
        s1->short_name = "R";
        s1->noun = "Red";
        s1->plural_noun = "Reddies";
        s1->adjective = "reddish (very)";
        s1->color = "red,black";
        s1->emblem_name = "star";
        s1->sideclass = "human";
        s1->unit_namers = array_of<const char *>(numutypes, nullptr);
        s1->unit_namers[TANK] = "tank names";
        s1->unit_namers[FIGHTER] = "air \"aces\"";
        s1->units = form("(tank 3 (ship 2))");
        // Two levels of escaping meet here. After the compiler, the reader sees \"the\" and
        // back\\slash inside strings, and |odd sym|, a symbol with a blank in its name.
        s1->instructions = form("(\"Take \\\"the\\\" hill\" \"back\\\\slash\" |odd sym|)");
        s1->ai_data = form("((plan x) 3 \"s t\")");
        s1->ui_data = form("((zoom 2) 1)");
        s1->everingame = 1;
        s1->priority = 2;
        s1->turn_time_used = 30;
        s1->total_time_used = 400;
        s1->timeouts = 3;
        s1->timeouts_used = 1;
        s1->finishedturn = 1;
        s1->willingtodraw = 1;
        s1->advantage = 2;
        s1->advantage_min = 0;
        s1->advantage_max = 5;
        self_units_[0].id = 77;
        s1->self_unit = &self_units_[0];
        s1->player = find_player(1);
        ASSERT_NE(s1->player, nullptr);
        s1->default_doctrine = find_doctrine_by_name("careful");
        // The default has to be set first, because this fills the per-type array from it. Only
        // then can SUB be moved to doctrine 3, which makes it the one type off the default.
        init_doctrine(s1);
        s1->doctrines[SUB] = find_doctrine(3);
        s1->current_advance = 1;
        s1->advances_done[0] = 1;
        s1->treasury[FUEL] = 5;
        s1->trusts[1] = 1;
        s1->trusts[3] = 1;
        s1->trades[2] = 4;
        s1->start_with = array_of<int16_t>(numutypes, 0);
        s1->start_with[TANK] = 2;
        s1->next_numbers[SHIP] = 7;
        s1->tech[BIG_GUN] = 9;
        s1->init_tech[BIG_GUN] = 4;
        // The filler is the same -1 that side_dump prints for a missing array, so only the entry
        // for SUB tells the two apart.
        s1->already_seen = array_of<int16_t>(numutypes, -1);
        s1->already_seen[SUB] = 12;
        // The four orders cover each way of writing the types: a single one, all of them, some of
        // them and none. They also differ in condition and in the number of task arguments, from
        // none to five.
        add_order(s1, {TANK}, ORDER_COND_AT, 3, 4, 0, task_of(TASK_SENTRY, {3}));
        add_order(s1, {TANK, SHIP, SUB, FIGHTER, BIG_GUN}, 0, 0, 0, 0, task_of(TASK_DISBAND, {}));
        add_order(s1, {SHIP, BIG_GUN}, ORDER_COND_WITHIN, 2, 3, 4,
                  task_of(TASK_MOVE_TO, {5, 1, 0, 2, 1}));
        add_order(s1, {}, ORDER_COND_IN, 17, 0, 0, task_of(TASK_REPAIR, {}));
        // There are four gain counts to a unit type, so this is entry 6. The loss count below it
        // is entry 4 * 7 + 6 = 34, the last of 35, which would be lost if the list were one short.
        s1->gain_counts[SHIP * 4 + 2] = 6;
        s1->loss_counts[BIG_GUN * 7 + 6] = 8;
        // Only this row exists and the other types keep none, so the dump also checks that no rows
        // appear for them. The value set next needs more than 16 bits.
        s1->attack_stats[TANK] = array_of<int32_t>(numutypes, 0);
        s1->attack_stats[TANK][SUB] = 100000;
        s1->hit_stats[BIG_GUN] = array_of<int32_t>(numutypes, 2);
        fill_view_layers(s1, 1);
        add_view(s1, TANK, 2, "Fort (North) \"x\"", 3, 2, 11);
        // Shares its cell with the view above, so the order within a cell is tested, and has no
        // name at all. The next one has an empty name, which must come back as empty and not as
        // missing.
        add_view(s1, SHIP, 0, nullptr, 3, 2, 12);
        add_view(s1, BIG_GUN, 3, "", 7, 5, 13);
        add_view(s1, SUB, 2, "Sub\\marine", 0, 0, 14);
        // Out of the game after playing, lost, with an emptied treasury.
        s2->ingame = 0;
        s2->everingame = 1;
        s2->status = -1;
        // A side read without a treasury would start with 40 ammo, so this 0 survives only if it
        // is written.
        s2->treasury[AMMO] = 0;
        fill_view_layers(s2, 2);
        // In the game, not yet played, under the first side.
        s3->controlled_by = s1;
        s3->name = "Third";
        indepside->color = "grey";
        indepside->treasury[FUEL] = 9;

        std::string first = saved_sides(compress);
        // Taken before reload, which tears down the engine these sides live in.
        std::vector<std::string> before = dumps();
        reload(first);
        EXPECT_TRUE(texts().empty()) << texts().front();
        link_like_setup();
        std::vector<std::string> after = dumps();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "side list entry " << i;
        // Field by field equality covers just what side_dump prints. Saving the read game again
        // and getting the same text also covers whatever the writer looks at beyond that.
        EXPECT_EQ(saved_sides(compress), first);
    }
}

TEST_F(SideWrite, ANewSideWritesItsCountsAndNextNumbersOnly)
{
    make_sides({1});
    std::string props = properties_of(side_n(1));
    // The expected rows are built from the number of types: 5 * 4 = 20 zeros for the gains and 5 *
    // 7 = 35 for the losses.
    std::string zeros4, zeros7;
    for (int i = 0; i < numutypes * 4; ++i)
        zeros4 += " 0";
    for (int i = 0; i < numutypes * 7; ++i)
        zeros7 += " 0";
    // Parts that should be missing are given without a value or closing parenthesis, so the form
    // is caught whatever it holds. The opening parenthesis keeps "(active" from matching inside
    // "(ever-active".
    struct case_t {
        const char *part;
        bool present;
    } cases[] = {
        {"(gain-counts" , true},
        {"(loss-counts", true},
        {"(attack-stats)", true},
        {"(hit-stats)", true},
        {"(next-numbers 1 1 1 1 1)", true},
        {"(active", false},
        // It has not started a turn yet.
        {"(ever-active false)", true},
        {"(priority", false},
        {"(status", false},
        // Advantages are given by the setup; a side just made holds 0, which
        // is what reading a side without them gives.
        {"(advantage", false},
        // Each side starts with the initial amount of ammo.
        {"(treasury 0 40)", true},
        {"(trusts", false},
        {"(trades", false},
        {"(doctrines", false},
        {"(start-with", false},
        {"(tech", false},
        {"(already-seen", false},
        {"(standing-order", false},
        {"(scores", false},
        {"(units", false},
        {"(instructions", false},
        {"(ai-data", false},
        {"(ui-data", false},
        {"(unit-namers", false},
        {"(current-advance", false},
        {"(advances-done", false},
        {"(player", false},
        {"(self-unit", false},
        {"(controlled-by", false},
        {"(class", false},
        {"(long-name", false},
    };
    for (const case_t &c : cases)
        EXPECT_EQ(has(props, c.part), c.present) << c.part << " in\n" << props;
    // The closing parenthesis in the pattern fixes the length, as one zero more or fewer would not
    // match.
    EXPECT_TRUE(has(props, "(gain-counts" + zeros4 + ")")) << props;
    EXPECT_TRUE(has(props, "(loss-counts" + zeros7 + ")")) << props;
    // One property a line; after the first, which follows the form's
    // head, each is indented by two blanks.
    std::istringstream lines(props);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        EXPECT_EQ(line.rfind(count == 0 ? " (" : "  (", 0), 0u) << line;
        ++count;
    }
    // Without this the loop would pass on an empty text, having nothing to check.
    EXPECT_GT(count, 4);
}

TEST_F(SideWrite, TimesUsedAreLeftOutOfAStateDump)
{
    make_sides({1});
    a_side *s = side_n(1);
    s->turn_time_used = 12;
    s->total_time_used = 345;
    s->timeouts = 2;
    struct case_t {
        int state_sync;
        bool times;
    } cases[] = {{0, true}, {1, false}};
    for (const case_t &c : cases) {
        // The flag is global to the engine, so it is raised for this one write and lowered before
        // anything is checked.
        debugging_state_sync = c.state_sync;
        std::string props = properties_of(s);
        debugging_state_sync = 0;
        EXPECT_EQ(has(props, " (turn-time-used 12)\n"), c.times) << props;
        EXPECT_EQ(has(props, " (total-time-used 345)\n"), c.times) << props;
        // The number of timeouts is written in both cases. Only the two clock readings depend on
        // the flag.
        EXPECT_TRUE(has(props, " (timeouts 2)\n")) << props;
    }
}

TEST_F(SideWrite, LongTextsAreWrittenWhole)
{
    make_sides({1});
    a_side *s = side_n(1);
    std::string name;
    // Whole pieces of 13 characters are added until 5000 is reached, which gives 385 pieces or
    // 5005 characters. Quotes and backslashes are spread over the full length, so an escape may
    // fall wherever a buffer could end.
    while (name.size() < 5000)
        name += "Side \"(x)\" \\ ";
    std::string view_name(3000, 'v');
    // The special characters come after 3000 plain ones, so a text cut short or left unescaped
    // near its end is noticed.
    view_name += " (end) \"q\"";
    std::string namer(700, 'n');
    s->name = name.c_str();
    s->unit_namers = array_of<const char *>(numutypes, nullptr);
    s->unit_namers[SHIP] = namer.c_str();
    s->instructions = form(("(\"" + std::string(4000, 'i') + "\")").c_str());
    add_view(s, TANK, 1, view_name.c_str(), 4, 4, 9);
    // Printed now because the object itself belongs to the engine that reload tears down. The
    // std::string texts above are local to the test and can be compared directly afterwards.
    std::string instructions = printed(s->instructions);
    std::string save = saved_sides();
    reload(save);
    EXPECT_TRUE(texts().empty()) << texts().front();
    a_side *back = side_n(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text(back->name), name);
    EXPECT_EQ(text(back->unit_namers[SHIP]), namer);
    EXPECT_EQ(printed(back->instructions), instructions);
    a_unit_view *view = unit_view_with_id(back, 9);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view->name), view_name);
    EXPECT_EQ(saved_sides(), save);
}

TEST_F(SideWrite, StatisticsRowsStandOnLinesOfTheirOwn)
{
    make_sides({1});
    a_side *s = side_n(1);
    s->attack_stats[SHIP] = array_of<int32_t>(numutypes, 0);
    s->attack_stats[SHIP][TANK] = 5;
    s->attack_stats[BIG_GUN] = array_of<int32_t>(numutypes, 1);
    std::string props = properties_of(s);
    // Types without a row are passed over, so TANK, SUB and FIGHTER do not appear. The row's name
    // is written as a symbol, which puts bars around big gun because of the blank.
    EXPECT_TRUE(has(props, " (attack-stats\n   (ship 5 0 0 0 0)\n   (|big gun| 1 1 1 1 1))\n"))
        << props;
    // With no rows at all the form closes on its first line.
    EXPECT_TRUE(has(props, " (hit-stats)\n")) << props;
    std::string save = saved_sides();
    reload(save);
    a_side *back = side_n(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->attack_stats[TANK], nullptr);
    ASSERT_NE(back->attack_stats[SHIP], nullptr);
    EXPECT_EQ(back->attack_stats[SHIP][TANK], 5);
    ASSERT_NE(back->attack_stats[BIG_GUN], nullptr);
    EXPECT_EQ(back->attack_stats[BIG_GUN][SUB], 1);
}

// ---- Taking part in the game ----

TEST_F(SideWrite, ActivityIsWrittenSoThatItReadsBack)
{
    // The cases show the rule: (active false) stands only for a side out of the game, and
    // ever-active is left out only for a side that is out and never played. In the other three
    // cases it is written with its value.
    struct case_t {
        int ingame, everingame;
        const char *active;       // the text written, or null for none
        const char *ever_active;
    } cases[] = {
        // Out of the game after having played.
        {0, 1, "(active false)", "(ever-active true)"},
        // In the game, not yet started a turn.
        {1, 0, nullptr, "(ever-active false)"},
        // In the game and has played: a side read back has not.
        {1, 1, nullptr, "(ever-active true)"},
        // Out of the game without ever playing.
        {0, 0, "(active false)", nullptr},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(std::to_string(c.ingame) + " " + std::to_string(c.everingame));
        fresh_game();
        make_sides({1});
        side_n(1)->ingame = static_cast<int16_t>(c.ingame);
        side_n(1)->everingame = static_cast<int16_t>(c.everingame);
        std::string props = properties_of(side_n(1));
        EXPECT_EQ(has(props, "(active"), c.active != nullptr) << props;
        if (c.active != nullptr) {
            EXPECT_TRUE(has(props, c.active)) << props;
        }
        EXPECT_EQ(has(props, "(ever-active"), c.ever_active != nullptr) << props;
        if (c.ever_active != nullptr) {
            EXPECT_TRUE(has(props, c.ever_active)) << props;
        }
        // The text alone does not prove the rule. Each of the four combinations also has to come
        // back with both fields as they were.
        reload(saved_sides());
        ASSERT_NE(side_n(1), nullptr);
        EXPECT_EQ(side_n(1)->ingame, c.ingame);
        EXPECT_EQ(side_n(1)->everingame, c.everingame);
    }
}

// A side's emblem is its colour's unless its form took it away (a value
// that is not a string); the save keeps either, and a changed one.
TEST_F(SideWrite, AnEmblemTakenAwayReadsBackAway)
{
    // A missing emblem and an empty one are written alike and both read back as an empty string.
    // It has to be written at all because a side made by its form alone already has an emblem, as
    // the ASSERT below checks.
    struct case_t {
        const char *emblem;  // null: the form took it away
        const char *written;
        const char *read;
    } cases[] = {
        {nullptr, "(emblem-name \"\")", ""},
        {"", "(emblem-name \"\")", ""},
        {"star", "(emblem-name \"star\")", "star"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.written);
        fresh_game();
        make_sides({1});
        ASSERT_NE(side_n(1)->emblem_name, nullptr);
        side_n(1)->emblem_name = c.emblem;
        std::string props = properties_of(side_n(1));
        EXPECT_TRUE(has(props, c.written)) << props;
        reload(saved_sides());
        ASSERT_NE(side_n(1), nullptr);
        ASSERT_NE(side_n(1)->emblem_name, nullptr);
        EXPECT_STREQ(side_n(1)->emblem_name, c.read);
        // Null has become an empty string by now, and the text must still be the same, so a second
        // save does not drift from the first.
        EXPECT_EQ(properties_of(side_n(1)), props);
    }
}

// The independents are made with a name, nouns, an adjective and a colour;
// the save keeps one their form took away (a value that is not a string)
// or gave empty, and reads back with it as it was.
TEST_F(SideWrite, IndependentsTextsTakenAwayReadBackAway)
{
    // Unlike the emblem, these texts keep null and empty apart, as nil and \"\". The last case is
    // the value the independents start with, and it is written all the same.
    struct case_t {
        const char *text;  // null: the form took it away
        const char *written;
    } cases[] = {
        {nullptr, "(adjective nil)"},
        {"", "(adjective \"\")"},
        {"free", "(adjective \"free\")"},
        {"independent", "(adjective \"independent\")"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.written);
        fresh_game();
        make_sides({1});
        ASSERT_STREQ(indepside->adjective, "independent");
        indepside->adjective = c.text;
        indepside->name = c.text;
        std::string props = properties_of(indepside);
        EXPECT_TRUE(has(props, c.written)) << props;
        reload(saved_sides());
        if (c.text == nullptr) {
            EXPECT_EQ(indepside->adjective, nullptr);
            EXPECT_EQ(indepside->name, nullptr);
        } else {
            ASSERT_NE(indepside->adjective, nullptr);
            EXPECT_STREQ(indepside->adjective, c.text);
            ASSERT_NE(indepside->name, nullptr);
            EXPECT_STREQ(indepside->name, c.text);
        }
        // The noun was not touched, so it shows that taking one text away leaves the others at
        // their starting values.
        EXPECT_STREQ(indepside->noun, "Independent");
        EXPECT_EQ(properties_of(indepside), props);
    }
}

// ---- Lists per side number ----

TEST_F(SideWrite, TrustsAndTradesRunToTheHighestSideNumber)
{
    // The lists start at side number 0, the independents, and run to the highest number in use.
    // With sides 1 and 3 and trust in 3 that makes four entries, (trusts 0 0 0 1). Zeros after the
    // last trusted side are kept, and a list of zeros alone is left out.
    struct case_t {
        std::vector<int> sides;
        std::vector<int> trusted;  // by side 1
        int highest;
        const char *written;
    } cases[] = {
        {{1, 2, 3}, {1, 3}, 3, "(trusts 0 1 0 1)"},
        // With a gap in the numbers the list still reaches side 3.
        {{1, 3}, {3}, 3, "(trusts 0 0 0 1)"},
        {{1, 2, 3, 4, 5}, {2}, 5, "(trusts 0 0 1 0 0 0)"},
        {{1}, {}, 1, nullptr},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.highest);
        fresh_game();
        make_sides(c.sides);
        EXPECT_EQ(highest_side_number_in_use(), c.highest);
        a_side *s = side_n(1);
        for (int n : c.trusted) {
            s->trusts[n] = 1;
            // Trades are the side number plus 10, so an entry that lands one place off is seen
            // from its value.
            s->trades[n] = static_cast<int16_t>(n + 10);
        }
        std::string props = properties_of(s);
        if (c.written != nullptr) {
            EXPECT_TRUE(has(props, std::string(" ") + c.written + "\n")) << props;
        } else {
            EXPECT_FALSE(has(props, "(trusts")) << props;
        }
        EXPECT_EQ(has(props, "(trades"), !c.trusted.empty()) << props;
        reload(saved_sides());
        a_side *back = side_n(1);
        ASSERT_NE(back, nullptr);
        // Goes past the numbers that were written, up to MAXSIDES, because entries the save did
        // not mention must read back as 0.
        for (int n = 0; n <= MAXSIDES; ++n) {
            bool trusted = std::find(c.trusted.begin(), c.trusted.end(), n) != c.trusted.end();
            EXPECT_EQ(back->trusts[n], trusted ? 1 : 0) << n;
            EXPECT_EQ(back->trades[n], trusted ? n + 10 : 0) << n;
        }
    }
    // Only the independents: side number 0.
    fresh_game();
    EXPECT_EQ(highest_side_number_in_use(), 0);
}

// ---- Treasury ----

// Advantages read back whatever they are, 1 included; a new side's 0 is
// left out.
TEST_F(SideWrite, AdvantagesReadBackAtEveryValue)
{
    for (int value : {0, 1, 2, 100}) {
        SCOPED_TRACE(value);
        fresh_game();
        make_sides({1});
        a_side *s = side_n(1);
        ASSERT_EQ(s->advantage, 0);
        s->advantage = s->advantage_min = s->advantage_max = static_cast<int16_t>(value);
        std::string props = properties_of(s);
        // The blank after the word keeps the pattern from matching the forms for the minimum and
        // the maximum.
        EXPECT_EQ(has(props, "(advantage "), value != 0) << props;
        reload(saved_sides());
        a_side *back = side_n(1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->advantage, value);
        EXPECT_EQ(back->advantage_min, value);
        EXPECT_EQ(back->advantage_max, value);
    }
}

TEST_F(SideWrite, TreasuryIsLeftOutOnlyWhenEmptyAndNothingIsGivenAtTheStart)
{
    // Zeros may be left out only if a side read back would also start with zeros. An ordinary side
    // starts with 40 ammo, so its (treasury 0 0) is needed. The independents need theirs only when
    // the global lets them keep a treasury.
    struct case_t {
        const char *label;
        bool independents;
        int indep_treasury;  // the global
        int fuel, ammo;
        const char *written;  // or null
    } cases[] = {
        // A spent treasury: a side read back would start with 40 ammo.
        {"spent", false, 0, 0, 0, "(treasury 0 0)"},
        {"as given", false, 0, 0, 40, "(treasury 0 40)"},
        {"some fuel", false, 0, 5, 40, "(treasury 5 40)"},
        // The independents are given nothing unless they keep a treasury.
        {"independents empty", true, 0, 0, 0, nullptr},
        {"independents with fuel", true, 0, 3, 0, "(treasury 3 0)"},
        {"independents spent", true, 1, 0, 0, "(treasury 0 0)"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.label);
        fresh_game();
        set_g_indepside_has_treasury(c.indep_treasury);
        make_sides({1});
        a_side *s = c.independents ? indepside : side_n(1);
        s->treasury[FUEL] = c.fuel;
        s->treasury[AMMO] = c.ammo;
        std::string props = properties_of(s);
        if (c.written != nullptr) {
            EXPECT_TRUE(has(props, std::string(" ") + c.written + "\n")) << props;
        } else {
            EXPECT_FALSE(has(props, "(treasury")) << props;
        }
        std::string save = saved_sides();
        // Done by hand instead of with reload, because the global has to be set again between
        // starting the fresh engine and reading the save.
        fresh_game();
        set_g_indepside_has_treasury(c.indep_treasury);
        read_text_module("save", save.c_str());
        a_side *back = c.independents ? indepside : side_n(1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->treasury[FUEL], c.fuel);
        EXPECT_EQ(back->treasury[AMMO], c.ammo);
    }
}

// ---- Standing orders ----

TEST_F(SideWrite, StandingOrdersNameTheirTypesConditionsAndTasks)
{
    // One type is written by name, all types as u*, and any other set, the empty one included, as
    // a row of 0 and 1. The condition takes as many numbers as it uses: none for always, one for
    // in, two for @ and three for near. The task (sentry 0 0 3) is the execution count, the retry
    // count and then the argument.
    struct case_t {
        std::vector<int> types;
        int cond, a1, a2, a3;
        const char *written;
    } cases[] = {
        {{TANK}, ORDER_COND_AT, 10, 12, 0, "(standing-order tank (@ 10 12) (sentry 0 0 3))"},
        {{TANK, SHIP, SUB, FIGHTER, BIG_GUN}, 0, 0, 0, 0,
         "(standing-order u* (always) (sentry 0 0 3))"},
        {{SHIP, FIGHTER}, ORDER_COND_IN, 41, 0, 0,
         "(standing-order (0 1 0 1 0) (in 41) (sentry 0 0 3))"},
        {{BIG_GUN}, ORDER_COND_WITHIN, 1, 2, 3,
         "(standing-order |big gun| (near 1 2 3) (sentry 0 0 3))"},
        {{}, ORDER_COND_AT, 5, 5, 0, "(standing-order (0 0 0 0 0) (@ 5 5) (sentry 0 0 3))"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.written);
        fresh_game();
        make_sides({1});
        add_order(side_n(1), c.types, c.cond, c.a1, c.a2, c.a3, task_of(TASK_SENTRY, {3}));
        std::string props = properties_of(side_n(1));
        EXPECT_TRUE(has(props, std::string(" ") + c.written + "\n")) << props;
        std::string expected = orders_text(side_n(1));
        reload(saved_sides());
        EXPECT_TRUE(texts().empty()) << texts().front();
        ASSERT_NE(side_n(1), nullptr);
        EXPECT_EQ(orders_text(side_n(1)), expected);
    }
}

TEST_F(SideWrite, AnOrderWithAnUnknownConditionIsReportedAndLeftOut)
{
    make_sides({1});
    a_side *s = side_n(1);
    // Good and bad orders alternate, so the test shows that writing goes on after a bad one and
    // that the order of the good ones is kept.
    add_order(s, {TANK}, ORDER_COND_AT, 1, 1, 0, task_of(TASK_SENTRY, {2}));
    add_order(s, {SHIP}, 7, 1, 2, 3, task_of(TASK_SENTRY, {4}));
    add_order(s, {SUB}, ORDER_COND_IN, 9, 0, 0, task_of(TASK_DISBAND, {}));
    // An order whose task cannot be written would read back as a cancel.
    add_order(s, {FIGHTER}, ORDER_COND_IN, 10, 0, 0, task_of(TASK_DISBAND, {}))->task->type =
        NUMTASKTYPES;
    // From here on texts() holds only what writing reports, in the order the two bad orders stand
    // in the list.
    headless::clear();
    std::string props = properties_of(s);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Panic! Unknown standing order condition type 7",
                                        "Standing order without a usable task, leaving it out"}));
    EXPECT_FALSE(has(props, "fighter")) << props;
    EXPECT_TRUE(has(props, "(standing-order tank (@ 1 1) (sentry 0 0 2))")) << props;
    EXPECT_TRUE(has(props, "(standing-order sub (in 9) (disband 0 0))")) << props;
    EXPECT_FALSE(has(props, "ship")) << props;
    // The save is written before reload starts, so the same two reports appear again and are
    // cleared inside it. The check that follows therefore concerns reading alone.
    reload(saved_sides());
    EXPECT_TRUE(texts().empty()) << texts().front();
    a_side *back = side_n(1);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->orders, nullptr);
    EXPECT_EQ(back->orders->condtype, ORDER_COND_AT);
    ASSERT_NE(back->orders->next, nullptr);
    EXPECT_EQ(back->orders->next->condtype, ORDER_COND_IN);
    EXPECT_EQ(back->orders->next->a1, 9);
    EXPECT_EQ(back->orders->next->next, nullptr);
}

// ---- Doctrines and namers ----

TEST_F(SideWrite, OnlyTypesOffTheDefaultDoctrineAreListed)
{
    // A doctrine without a name is listed by its number, as in (sub 3), and one with a name by
    // that name, as in (fighter careful). Types on the default are not listed, and with none left
    // the whole form goes.
    struct case_t {
        int sub_doctrine;        // 0: the default
        const char *fighter;     // name of the fighter's doctrine, or null
        const char *written;     // or null
    } cases[] = {
        {3, nullptr, "(doctrines (sub 3))"},
        {3, "careful", "(doctrines (sub 3) (fighter careful))"},
        {0, nullptr, nullptr},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.sub_doctrine);
        fresh_game();
        read_text_module("more", "(doctrine plain-rules)");
        make_sides({1});
        a_side *s = side_n(1);
        // The default is a doctrine of this test's own, so that careful counts as off the default.
        s->default_doctrine = find_doctrine_by_name("plain-rules");
        init_doctrine(s);
        if (c.sub_doctrine != 0)
            s->doctrines[SUB] = find_doctrine(c.sub_doctrine);
        if (c.fighter != nullptr)
            s->doctrines[FIGHTER] = find_doctrine_by_name(c.fighter);
        std::string props = properties_of(s);
        if (c.written != nullptr) {
            EXPECT_TRUE(has(props, std::string(" ") + c.written + "\n")) << props;
        } else {
            EXPECT_FALSE(has(props, "(doctrines")) << props;
        }
        EXPECT_TRUE(has(props, "(default-doctrine " + std::to_string(s->default_doctrine->id) +
                                   ")"))
            << props;
        std::vector<int> ids;
        for (int u = 0; u < numutypes; ++u)
            ids.push_back(s->doctrines[u]->id);
        std::string save = saved_sides();
        fresh_game();
        // The save gives the default doctrine only as a number, so plain-rules must be defined
        // again, at the same place in the sequence, before the save is read. reload would leave no
        // room for this step.
        read_text_module("more", "(doctrine plain-rules)");
        read_text_module("save", save.c_str());
        a_side *back = side_n(1);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->default_doctrine, nullptr);
        // Without a list every type follows the default doctrine.
        for (int u = 0; u < numutypes; ++u)
            EXPECT_EQ(back->doctrines != nullptr ? back->doctrines[u]->id
                                                 : back->default_doctrine->id,
                      ids[u])
                << u;
        // The array is made only when a list was written. A side without one has to stay without
        // one.
        EXPECT_EQ(back->doctrines != nullptr, c.written != nullptr);
    }
}

TEST_F(SideWrite, UnitNamersKeepEmptyTypesEmpty)
{
    make_sides({1, 2});
    a_side *s = side_n(1);
    s->unit_namers = array_of<const char *>(numutypes, nullptr);
    s->unit_namers[SHIP] = "ports (old)";
    s->unit_namers[BIG_GUN] = "guns";
    s->unit_namers[SUB] = "";
    std::string props = properties_of(s);
    // The strings stand in type order, one for each type, so empty ones must be written to hold
    // the places. FIGHTER, never set, and SUB, set to an empty text, look the same here and both
    // read back as null.
    EXPECT_TRUE(has(props, " (unit-namers \"\" \"ports (old)\" \"\" \"\" \"guns\")\n")) << props;
    // A side whose array holds no namer at all still says so.
    side_n(2)->unit_namers = array_of<const char *>(numutypes, nullptr);
    EXPECT_TRUE(has(properties_of(side_n(2)), " (unit-namers \"\" \"\" \"\" \"\" \"\")\n"));
    reload(saved_sides());
    a_side *back = side_n(1);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->unit_namers, nullptr);
    // The empty ones hold none, so the type's own namer is used.
    for (int u : {TANK, SUB, FIGHTER})
        EXPECT_EQ(back->unit_namers[u], nullptr) << u;
    EXPECT_STREQ(back->unit_namers[SHIP], "ports (old)");
    EXPECT_STREQ(back->unit_namers[BIG_GUN], "guns");
}

TEST_F(SideWrite, ScoresAreWrittenWhileTheSideHasThem)
{
    make_sides({1, 2});
    // The length of each side's list comes from this global, so it must match the three entries
    // allocated below.
    numscores = 3;
    a_side *s = side_n(1);
    s->scores = array_of<int16_t>(3, 0);
    s->scores[0] = 5;
    s->scores[2] = -7;
    EXPECT_TRUE(has(properties_of(s), " (scores 5 0 -7)\n"));
    EXPECT_FALSE(has(properties_of(side_n(2)), "(scores"));
    std::string save = saved_sides();
    reload(save);
    // Reading leaves the numbers as a Lisp list in raw_scores and does not fill the scores array,
    // so that is where they are checked.
    EXPECT_EQ(printed(side_n(1)->raw_scores), "(5 0 -7)");
    EXPECT_EQ(printed(side_n(2)->raw_scores), "nil");
}

// ---- Views ----

TEST_F(SideWrite, UnitViewNamesAreEscapedStrings)
{
    make_sides({1, 2});
    a_side *s = side_n(1);
    // Each name would read back as something else if it were not written as a string: two words as
    // two symbols, 12 as a number, tank as a type's name. The empty one has to differ from the
    // view without a name added last.
    const char *const names[] = {"Fort (North) \"x\"", "two words", "back\\slash", "12", "",
                                 "tank", "\xc3\xa5s"};
    int id = 100;
    for (const char *name : names)
        add_view(s, TANK, 2, name, 2, 3, id++);
    add_view(s, SUB, 0, nullptr, 2, 3, id++);
    std::string views = views_of(s);
    EXPECT_TRUE(has(views, "\n(side 1 (unit-views\n  (tank 2 \"Fort (North) \\\"x\\\"\" "))
        << views;
    // After the type and side 0 come size 3, the cell 2 3, completeness 1, date 53 and id 107. A
    // view without a name has no text before the size, so the reader tells the two forms apart by
    // whether a string comes third.
    EXPECT_TRUE(has(views, "\n  (sub 0 3 2 3 1 53 107)\n")) << views;
    std::string expected = unit_views_text(s);
    reload(saved_sides());
    EXPECT_TRUE(texts().empty()) << texts().front();
    ASSERT_NE(side_n(1), nullptr);
    EXPECT_EQ(unit_views_text(side_n(1)), expected);
    a_unit_view *fort = unit_view_with_id(side_n(1), 100);
    ASSERT_NE(fort, nullptr);
    EXPECT_STREQ(fort->name, "Fort (North) \"x\"");
    EXPECT_EQ(fort->siden, 2);
    EXPECT_EQ(fort->x, 2);
    EXPECT_EQ(fort->y, 3);
}

TEST_F(SideWrite, UnitViewsGoCellByCellInColumnOrder)
{
    make_sides({1});
    a_side *s = side_n(1);
    // Cells chosen to share hash buckets and to come in a different order
    // than their columns.
    add_view(s, TANK, 1, nullptr, 5, 0, 1);
    add_view(s, SHIP, 1, nullptr, 0, 5, 2);
    add_view(s, SUB, 1, nullptr, 1, 4, 3);
    add_view(s, FIGHTER, 1, nullptr, 1, 2, 4);
    add_view(s, BIG_GUN, 1, nullptr, 0, 1, 5);
    std::string views = views_of(s);
    // The expected sequence is by x and then by y: (0,1), (0,5), (1,2), (1,4) and (5,0). The views
    // were added in another order, so neither the order of adding nor that of y first would pass.
    std::vector<size_t> at;
    for (const char *part : {"(|big gun| 1 ", "(ship 1 ", "(fighter 1 ", "(sub 1 ", "(tank 1 "})
        at.push_back(views.find(part));
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_NE(at[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << i;
        }
    }
    EXPECT_TRUE(has(views, "  ))\n")) << views;
}

TEST_F(SideWrite, SeeingEverythingOrAnEmptyTableDecideTheUnitViewsForm)
{
    make_sides({1, 2, 3});
    // A side that sees everything, holding a table.
    add_view(side_n(1), TANK, 1, nullptr, 1, 1, 1);
    side_n(1)->see_all = 1;
    // The side does hold a view in its table, so it is see_all that keeps the form out.
    EXPECT_FALSE(has(views_of(side_n(1)), "unit-views"));
    // A side whose table is empty.
    a_unit_view *v = add_view(side_n(2), TANK, 1, nullptr, 1, 1, 2);
    ASSERT_EQ(remove_unit_view(side_n(2), v), 1);
    // Removing the last view leaves the table itself, and the form is written with nothing in it.
    // This is what separates such a side from one that never had a table.
    EXPECT_EQ(views_of(side_n(2)), "\n(side 2 (unit-views\n  ))\n");
    // A side without a table.
    EXPECT_EQ(views_of(side_n(3)), "");
}

TEST_F(SideWrite, ViewLayerFormsAndTheirGlobals)
{
    make_sides({1});
    a_side *s = side_n(1);
    fill_view_layers(s, 3);
    // Seeing all terrain drops the terrain dates and the aux layers but keeps the terrain view.
    // Seeing all weather drops every temperature, cloud and wind form.
    struct case_t {
        int see_terrain_always, see_weather_always;
        std::vector<std::string> present, absent;
    } cases[] = {
        {0, 0,
         {"(side 1 (terrain-view\n", "(side 1 (terrain-view-dates\n",
          "(side 1 (aux-terrain-view road\n", "(side 1 (material-view fuel\n",
          "(side 1 (material-view-dates fuel\n", "(side 1 (temperature-view\n",
          "(side 1 (temperature-view-dates\n", "(side 1 (cloud-view\n",
          "(side 1 (cloud-bottom-view\n", "(side 1 (cloud-height-view\n",
          "(side 1 (cloud-view-dates\n", "(side 1 (wind-view\n", "(side 1 (wind-view-dates\n"},
         {"aux-terrain-view-dates", "material-view ammo", "aux-terrain-view plain"}},
        {1, 0,
         {"(side 1 (terrain-view\n", "(side 1 (material-view fuel\n", "(side 1 (wind-view\n"},
         {"terrain-view-dates", "aux-terrain-view"}},
        {0, 1,
         {"(side 1 (terrain-view\n", "(side 1 (terrain-view-dates\n",
          "(side 1 (aux-terrain-view road\n"},
         {"temperature", "cloud", "wind"}},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(std::to_string(c.see_terrain_always) + std::to_string(c.see_weather_always));
        // The layers of the side stay as they were filled, so what disappears from the text does
        // so because of the globals and not because a layer is missing.
        set_g_see_terrain_always(c.see_terrain_always);
        set_g_see_weather_always(c.see_weather_always);
        std::string views = views_of(s);
        for (const std::string &p : c.present)
            EXPECT_TRUE(has(views, "\n" + p)) << p << " in\n" << views;
        for (const std::string &p : c.absent)
            EXPECT_FALSE(has(views, p)) << p;
    }
    // Each layer form: the rows, one quoted line per area row, top first,
    // then two blanks and the closing parentheses.
    set_g_see_terrain_always(0);
    set_g_see_weather_always(0);
    std::string views = views_of(s);
    size_t start = views.find("(side 1 (aux-terrain-view road\n");
    ASSERT_NE(start, std::string::npos);
    std::istringstream lines(views.substr(start));
    std::string line;
    std::getline(lines, line);
    for (int y = area.height - 1; y >= 0; --y) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind("  \"", 0), 0u) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "  ))");
    // The compression flag reaches the rows: a layer of one value is one
    // run a row with it and one value a cell without.
    for (int i = 0; i < area.width * area.height; ++i)
        s->wind_view[i] = 5;
    EXPECT_TRUE(has(views_of(s, 1), "(side 1 (wind-view\n  \"8f\"\n")) << views_of(s, 1);
    EXPECT_TRUE(has(views_of(s, 0), "(side 1 (wind-view\n  \"ffffffff\"\n")) << views_of(s, 0);
}

TEST_F(SideWrite, EveryViewLayerReadsBackIntoItsOwnLayer)
{
    for (int compress : {0, 1}) {
        SCOPED_TRACE(compress);
        fresh_game();
        make_sides({1, 2});
        fill_view_layers(side_n(1), 4);
        fill_view_layers(side_n(2), 5);
        // A value below the layer bounds is clamped.
        side_n(2)->temperature_view[cell_index(1, 1)] = -32768;
        headless::clear();
        std::string save = saved_sides(compress);
        // One report in all: every other value lies within the bounds, and the clamped one is
        // counted once for its layer.
        EXPECT_EQ(texts(), std::vector<std::string>{"1 values not between -32767 and 32767"});
        // The save already holds the clamped value, so the source is set to match before the dump
        // that serves as the expected result is taken.
        side_n(2)->temperature_view[cell_index(1, 1)] = -32767;
        std::string expected1 = side_dump(side_n(1)), expected2 = side_dump(side_n(2));
        reload(save);
        ASSERT_NE(side_n(2), nullptr);
        EXPECT_EQ(side_dump(side_n(1)), expected1);
        EXPECT_EQ(side_dump(side_n(2)), expected2);
    }
}

TEST_F(SideWrite, WeatherViewsReadBackBeforeTheWeatherIsWorkedOut)
{
    make_sides({1});
    fill_view_layers(side_n(1), 6);
    a_side *s = side_n(1);
    std::string temps = layer_text(s->temperature_view);
    std::string clouds = layer_text(s->cloud_view) + layer_text(s->cloud_bottom_view) +
                         layer_text(s->cloud_height_view) + layer_text(s->cloud_view_dates);
    std::string winds = layer_text(s->wind_view) + layer_text(s->wind_view_dates);
    std::string save = saved_sides();
    reload(save);
    // The reading game has not worked out its weather yet.
    ASSERT_EQ(any_temp_variation, 0);
    ASSERT_EQ(any_clouds, 0);
    ASSERT_EQ(any_wind_variation, 0);
    a_side *back = side_n(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(layer_text(back->temperature_view), temps);
    EXPECT_EQ(layer_text(back->cloud_view) + layer_text(back->cloud_bottom_view) +
                  layer_text(back->cloud_height_view) + layer_text(back->cloud_view_dates),
              clouds);
    EXPECT_EQ(layer_text(back->wind_view) + layer_text(back->wind_view_dates), winds);
    // Under see-weather-always a weather view makes no layer.
    fresh_game();
    // Set between the fresh engine and the save, because the choice whether to make a layer falls
    // while the view forms are read.
    set_g_see_weather_always(1);
    read_text_module("save", save.c_str());
    EXPECT_EQ(side_n(1)->temperature_view, nullptr);
    EXPECT_EQ(side_n(1)->wind_view, nullptr);
}

// A layer a side keeps but never wrote is left out of the save; read back
// it is still not made, and the game saves to the same text again.
TEST_F(SideWrite, LayersNeverWrittenStayOutOfTheSaveAndReadBackTheSame)
{
    set_g_see_terrain_always(0);
    set_g_see_weather_always(0);
    any_temp_variation = any_clouds = any_wind_variation = 1;
    make_sides({1, 2});
    a_side *s1 = side_n(1), *s2 = side_n(2);
    init_view(s1);
    init_view(s2);
    // Side 1 sees a temperature and a fuel date at one cell; side 2 nothing.
    weather_view_for_writing(s1, &a_side::temperature_view)[cell_index(3, 2)] = -12;
    // The last argument picks the dates in place of the amounts. Only the dates layer for fuel
    // comes into being, and the amounts stay null both here and after reading.
    material_view_for_writing(s1, FUEL, true)[cell_index(3, 2)] = 7;
    s1->terrain_view[cell_index(3, 2)] = 2;
    for (a_side *s : {s1, s2}) {
        EXPECT_EQ(s->cloud_view, nullptr);
        EXPECT_EQ(s->wind_view, nullptr);
        ASSERT_NE(s->material_view, nullptr);
        EXPECT_EQ(s->material_view[FUEL], nullptr);
    }
    ASSERT_NE(s1->temperature_view_dates, nullptr);
    EXPECT_EQ(s2->temperature_view, nullptr);
    std::string first = saved_sides();
    // The terrain view and its dates are written for both sides, although side 2 has seen nothing.
    // The other layers appear only where one was made, so side 2 has none of them.
    struct case_t {
        const char *form;
        bool side1, side2;
    } cases[] = {
        {"(terrain-view\n", true, true},
        {"(terrain-view-dates\n", true, true},
        {"(temperature-view\n", true, false},
        {"(temperature-view-dates\n", true, false},
        {"(material-view-dates fuel\n", true, false},
        {"(material-view fuel\n", false, false},
        {"(cloud-view\n", false, false},
        {"(wind-view\n", false, false},
        {"(aux-terrain-view road\n", false, false},
    };
    for (const case_t &c : cases) {
        EXPECT_EQ(has(first, std::string("(side 1 ") + c.form), c.side1) << c.form;
        EXPECT_EQ(has(first, std::string("(side 2 ") + c.form), c.side2) << c.form;
    }
    reload(first);
    EXPECT_TRUE(texts().empty()) << texts().front();
    a_side *back1 = side_n(1), *back2 = side_n(2);
    ASSERT_NE(back2, nullptr);
    ASSERT_NE(back1->temperature_view, nullptr);
    EXPECT_EQ(back1->temperature_view[cell_index(3, 2)], -12);
    EXPECT_EQ(back1->material_view_dates[FUEL][cell_index(3, 2)], 7);
    EXPECT_EQ(back1->material_view[FUEL], nullptr);
    EXPECT_EQ(back1->cloud_view, nullptr);
    EXPECT_EQ(back2->temperature_view, nullptr);
    // Had reading made a layer that was not in the save, it would turn up as an additional form
    // here.
    EXPECT_EQ(saved_sides(), first);
    any_temp_variation = any_clouds = any_wind_variation = 0;
}

TEST_F(SideWrite, TheIndependentsNeverGetViews)
{
    // The independents are given both layers and a unit view, so the empty result comes from the
    // writer passing them over and not from there being nothing to write.
    fill_view_layers(indepside, 1);
    add_view(indepside, TANK, 1, nullptr, 1, 1, 1);
    EXPECT_EQ(views_of(indepside), "");
}

TEST_F(SideWrite, ViewGettersReadTheSideOrElseTheWorld)
{
    make_sides({1});
    a_side *s = side_n(1);
    allocate_area_terrain();
    allocate_area_aux_terrain(ROAD);
    allocate_area_material(FUEL);
    allocate_area_temperatures();
    allocate_area_clouds();
    allocate_area_cloud_bottoms();
    allocate_area_cloud_heights();
    allocate_area_winds();
    set_terrain_at(2, 1, SEA);
    set_aux_terrain_at(2, 1, ROAD, 9);
    set_material_at(2, 1, FUEL, 300);
    set_temperature_at(2, 1, -40);
    set_raw_cloud_at(2, 1, 3);
    set_raw_cloud_bottom_at(2, 1, 200);
    set_raw_cloud_height_at(2, 1, 900);
    set_raw_wind_at(2, 1, 27);
    // The getters take only x and y. The side, terrain type and material they read come from these
    // three globals, which must be set before any call.
    tmpside = s;
    tmpttype = ROAD;
    tmpmtype = FUEL;
    // Without a layer of the side the value comes from the world, with terrain shifted up by one.
    // The world has no dates, so the date getters give 0.
    struct case_t {
        const char *name;
        layer_getter getter;
        int world_value;  // at (2, 1) without the side's layer
    } cases[] = {
        {"terrain", fn_get_terrain_view, SEA + 1},
        {"terrain dates", fn_get_terrain_view_date, 0},
        {"aux", fn_get_aux_terrain_view, 9},
        {"material", fn_get_material_view, 300},
        {"material dates", fn_get_material_view_date, 0},
        {"temperature", fn_get_temp_view, -40},
        {"temperature dates", fn_get_temp_view_date, 0},
        {"cloud", fn_get_cloud_view, 3},
        {"cloud bottom", fn_get_cloud_bottom_view, 200},
        {"cloud height", fn_get_cloud_height_view, 900},
        {"cloud dates", fn_get_cloud_view_date, 0},
        {"wind", fn_get_wind_view, 27},
        {"wind dates", fn_get_wind_view_date, 0},
    };
    for (const case_t &c : cases)
        EXPECT_EQ(c.getter(2, 1), c.world_value) << c.name;
    // Outside the area the world's terrain reads as none, so the view as 1.
    EXPECT_EQ(fn_get_terrain_view(2, -1), 1);
    // With the side's layers: the side's values, x taken around the world.
    fill_view_layers(s, 7);
    s->terrain_view[cell_index(2, 1)] = 200;
    s->aux_terrain_view[ROAD][cell_index(2, 1)] = 250;
    s->material_view_dates[FUEL][cell_index(2, 1)] = 8;
    s->wind_view[cell_index(2, 1)] = -300;
    // Terrain and aux values pass through a signed byte, so 200 comes out as -56 and 250 as -6.
    // The wind value of -300 comes through whole, as its layer has 16-bit cells.
    EXPECT_EQ(fn_get_terrain_view(2, 1), 200 - 256);
    EXPECT_EQ(fn_get_terrain_view(2 + area.width, 1), 200 - 256);
    EXPECT_EQ(fn_get_aux_terrain_view(2 - area.width, 1), 250 - 256);
    EXPECT_EQ(fn_get_material_view_date(2, 1), 8);
    EXPECT_EQ(fn_get_wind_view(2, 1), -300);
    // Any number of turns around the world leads to the same cell: x = 2 + 3 * 8 = 26 is column 2.
    // There is no wrapping in y, and above or below the area each getter gives 0 once the layers
    // exist, the terrain one included.
    for (const case_t &c : cases) {
        EXPECT_EQ(c.getter(2, 1), c.getter(2 + 3 * area.width, 1)) << c.name;
        EXPECT_EQ(c.getter(2, area.height), 0) << c.name;
        EXPECT_EQ(c.getter(2, -1), 0) << c.name;
    }
    EXPECT_EQ(fn_get_temp_view(3, 4), s->temperature_view[cell_index(3, 4)]);
    EXPECT_EQ(fn_get_cloud_height_view(5, 0), s->cloud_height_view[cell_index(5, 0)]);
}

}  // namespace
