// What unit types and units can do: the type predicates, building with the
// sides' build vectors, disbanding, extraction and loading, the choice of an
// unfinished unit to work on, build sites with their notices, and operating
// ranges.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gdl/read.h"
#include "headless/frontend.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "tests/world/unit_lookup_fixture.h"
#include "text/nlang.h"
#include "world/view.h"

namespace world_test {
namespace {

// Base fixture for the tests below. The order of calls matters: make_types adds the types, a test
// may then add materials or set stats such as cp, and start_world closes the types, lays out the
// area and creates the two sides. Tables and most stats are also changed later, while the world is
// running, because the questions asked here read them afresh unless a test says otherwise.
class CapTest : public UnitsTest {
  protected:
    // Unit types: a builder, a product and a spare; one cell terrain.
    void make_types()
    {
        builder = add_utype("factory", "f");
        product = add_utype("tank", "t");
        spare = add_utype("jeep", "j");
        plains = add_ttype("plains");
        // Room for several units in one cell. The test of carrier chains alone leaves eight units
        // standing in (7,5): a carrier and an unfinished tank from each of its four rounds.
        ttypes[plains].capacity = 16;
    }
    // Closes the types, starts the units and a hexagon of 20 x 12.
    void start_world(bool wrapping = false)
    {
        // Types have to be complete before this call, which is why make_types is a step of its own
        // and tests add their materials between the two.
        start_units();
        if (wrapping)
            wrap_area(20, 12);
        else
            hex_area(20, 12);
        allocate_area_terrain();
        side1 = create_side();
        side2 = create_side();
        // Only the second side is checked here. ASSERT macros can be used only in functions
        // returning void, so start_world leaves its results in the fixture's fields.
        ASSERT_NE(side2, nullptr);
        // Every side may build every type.
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            for (int t = 0; t < numutypes; ++t)
                set_vector(side->canbuild, t, 1);
    }
    // Makes a unit and puts it straight into a cell. Since it returns a value it must use EXPECT
    // and not ASSERT: a refused entry is reported as a failure, but the unit is handed back all
    // the same.
    a_unit *place(int type, a_side *side, int x, int y)
    {
        a_unit *unit = make_unit(type, side);
        EXPECT_EQ(enter_cell(unit, x, y), 1);
        return unit;
    }
    // Gives the side a fresh coverage layer with the same value in every cell, freeing the one it
    // had. The area must already have its size. The returned pointer is the side's own layer, so
    // callers may write single cells through it but must not free it, and it is stale after the
    // next call for that side.
    static int16_t *new_side_layer(a_side *side, int16_t value)
    {
        int n = area.width * area.height;
        free(side->coverage);
        side->coverage = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * n));
        for (int i = 0; i < n; ++i)
            side->coverage[i] = value;
        return side->coverage;
    }
    // Takes the vector by reference so that the first write can allocate it. Only entry t is
    // written, so callers that start from a null vector first loop over all types and then set the
    // one they care about.
    static void set_vector(int16_t *&vec, int t, int value)
    {
        if (vec == nullptr)
            vec = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * numutypes));
        vec[t] = static_cast<int16_t>(value);
    }
    // Copies the texts in the order the notices were given. They pile up until headless::clear, so
    // a test clears them before the question whose notices it wants to compare.
    static std::vector<std::string> notice_texts()
    {
        std::vector<std::string> out;
        for (const auto &n : headless::notices())
            out.push_back(n.text);
        return out;
    }
    // A notice as notify shows it: the first letter in upper case.
    static std::string shown(std::string text)
    {
        // The cast to unsigned char is needed because toupper is defined only for those values and
        // EOF; a plain char may be negative.
        if (!text.empty())
            text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }

    // Type numbers are indexes from 0 on, so -1 marks a type that make_types has not added yet.
    int builder = -1, product = -1, spare = -1, plains = -1;
    a_side *side1 = nullptr, *side2 = nullptr;
};

TEST_F(CapTest, TypePredicatesFollowTheirTables)
{
    // The setup gets the numbers of the builder u and the product t and writes just the tables its
    // row needs; what it leaves alone keeps the default. Rows without any setup therefore test the
    // defaults.
    struct Case {
        const char *what;
        std::function<void(int u, int t)> setup;
        std::function<int(int u)> predicate;
        int want;
    };
    const Case cases[] = {
        {"develop", [](int u, int t) { set_table("acp-to-develop", u, t, 1); }, type_can_develop, 1},
        {"no develop", [](int, int) {}, type_can_develop, 0},
        {"toolup", [](int u, int t) { set_table("acp-to-toolup", u, t, 2); }, type_can_toolup, 1},
        {"no toolup", [](int, int) {}, type_can_toolup, 0},
        {"create, no tooling", [](int u, int t) { set_table("acp-to-create", u, t, 1); },
         type_can_create, 1},
        {"create, tooling within the maximum",
         [](int u, int t) {
             set_table("acp-to-create", u, t, 1);
             set_table("tp-to-build", u, t, 3);
             set_table("tp-max", u, t, 3);
         },
         type_can_create, 1},
        {"create, tooling beyond the maximum",
         [](int u, int t) {
             set_table("acp-to-create", u, t, 1);
             // A need of 4 against a maximum of 3 is refused, while the row above allows 3 against
             // 3, so the two rows pin the limit to "not more than the maximum".
             set_table("tp-to-build", u, t, 4);
             set_table("tp-max", u, t, 3);
         },
         type_can_create, 0},
        {"create needs acp-to-create", [](int u, int t) { set_table("acp-to-build", u, t, 1); },
         type_can_create, 0},
        {"complete", [](int u, int t) { set_table("acp-to-build", u, t, 1); }, type_can_complete, 1},
        {"complete, tooling beyond the maximum",
         [](int u, int t) {
             set_table("acp-to-build", u, t, 1);
             // tp-max is not set in this row, so the need of 1 is measured against its default and
             // is already too much.
             set_table("tp-to-build", u, t, 1);
         },
         type_can_complete, 0},
        {"disband", [](int u, int) { utypes[u].acp_to_disband = 1; }, type_can_disband, 1},
        {"no disband", [](int, int) {}, type_can_disband, 0},
    };
    for (const Case &c : cases) {
        // Tables and types are thrown away for every row, so that nothing a former setup wrote can
        // answer for this one. The four flags reopen the adding of types after the reset, and unit
        // types are closed again before the setup runs.
        reset_tables();
        reset_types();
        init_types();
        canaddutype = canaddmtype = canaddttype = canaddatype = 1;
        int u = add_utype("builder");
        int t = add_utype("product");
        disallow_more_unit_types();
        c.setup(u, t);
        EXPECT_EQ(c.predicate(u), c.want) << c.what;
        // The product itself can do none of it.
        EXPECT_EQ(c.predicate(t), 0) << c.what;
    }
}

// Fuel is added before ore and never gets a cost, so the yes for ore shows that can_produce looks
// beyond the first material.
TEST_F(CapTest, ProducingNeedsSomeMaterialWithAcp)
{
    make_types();
    add_mtype("fuel");
    int ore = add_mtype("ore");
    start_world();
    a_unit *f = make_unit(builder);
    EXPECT_EQ(can_produce(f), 0);
    set_table("acp-to-produce", builder, ore, 1);
    EXPECT_EQ(can_produce(f), 1);
    EXPECT_EQ(can_produce(make_unit(product)), 0);
}

TEST_F(CapTest, BuildingATypeNeedsCreateBuildAndTheSidesLeave)
{
    make_types();
    start_world();
    struct Case {
        const char *what;
        int create, build, develop;
        int canbuild, candevelop;  // -1: no vector
        int want;
    };
    // Acp for both creating and building is needed in any case. A 0 in canbuild can still be made
    // good by developing: that takes acp-to-develop above 0 and a candevelop vector that is either
    // missing or has a 1 for the type. The fifth row has the 1 in candevelop but no
    // acp-to-develop, so the answer stays 0.
    const Case cases[] = {
        {"no vectors", 1, 1, 0, -1, -1, 1},
        {"may build", 1, 1, 0, 1, 0, 1},
        {"no create", 0, 1, 0, 1, 1, 0},
        {"no build", 1, 0, 0, 1, 1, 0},
        {"may not build, cannot develop", 1, 1, 0, 0, 1, 0},
        {"may not build, may develop", 1, 1, 1, 0, 1, 1},
        {"may not build, develop vector missing", 1, 1, 1, 0, -1, 1},
        {"may not build, may not develop", 1, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        set_table("acp-to-create", builder, product, c.create);
        set_table("acp-to-build", builder, product, c.build);
        set_table("acp-to-develop", builder, product, c.develop);
        free(side1->canbuild);
        free(side1->candevelop);
        // The pointers must become null after the free: null is itself the "no vector" case, and
        // set_vector allocates only when it finds null.
        side1->canbuild = nullptr;
        side1->candevelop = nullptr;
        if (c.canbuild >= 0) {
            // The other types are set to 0 first, so that a yes to the general question, which
            // names no product, can come only from the product's entry.
            for (int t = 0; t < numutypes; ++t)
                set_vector(side1->canbuild, t, 0);
            set_vector(side1->canbuild, product, c.canbuild);
        }
        if (c.candevelop >= 0) {
            for (int t = 0; t < numutypes; ++t)
                set_vector(side1->candevelop, t, 0);
            set_vector(side1->candevelop, product, c.candevelop);
        }
        // The same answer is expected four ways: for the type and for a unit of it, and for this
        // product and for anything at all. The product is the only type with costs set, so the
        // general and the particular question must agree.
        EXPECT_EQ(type_can_build_type(builder, side1, product), c.want) << c.what;
        EXPECT_EQ(type_can_build(builder, side1), c.want) << c.what;
        a_unit *f = make_unit(builder, side1);
        EXPECT_EQ(unit_can_build_type(f, product), c.want) << c.what;
        EXPECT_EQ(can_build(f), c.want) << c.what;
    }
}

TEST_F(CapTest, MachinePlayerDebugSaysWhyAUnitCannotBuild)
{
    make_types();
    start_world();
    a_unit *f = make_unit(builder, side1);
    std::string desig = unit_desig(f);
    // The second row lacks both costs and still names only creating, which shows that
    // acp-to-create is looked at first. A message appears only when the side itself would allow
    // the type; with canbuild 0 and no way to develop it the refusal comes earlier and nothing is
    // printed.
    struct Case {
        int create, build, canbuild;
        std::string out;
    };
    const Case cases[] = {
        {0, 1, 1, desig + " was told to build t which it cannot create.\n"},
        {0, 0, 1, desig + " was told to build t which it cannot create.\n"},
        {1, 0, 1, desig + " was told to build t which it cannot build.\n"},
        {0, 0, 0, ""},  // neither buildable nor developable: silent
        {1, 1, 1, ""},
    };
    for (const Case &c : cases) {
        set_table("acp-to-create", builder, product, c.create);
        set_table("acp-to-build", builder, product, c.build);
        side1->canbuild[product] = static_cast<int16_t>(c.canbuild);
        // The question runs inside the lambda so that its debug output can be caught, and its
        // answer comes out through this variable. The -1 would show up as a wrong answer if the
        // lambda were never run.
        int result = -1;
        EXPECT_EQ(debug_output(dmfp, DebugM, [&] { result = unit_can_build_type(f, product); }),
                  c.out);
        EXPECT_EQ(result, c.create && c.build && c.canbuild ? 1 : 0);
    }
}

TEST_F(CapTest, IndependentsBuildOnlyAsTheGlobalSays)
{
    make_types();
    start_world();
    set_table("acp-to-create", builder, product, 1);
    set_table("acp-to-build", builder, product, 1);
    a_unit *indep = make_unit(builder);
    a_unit *mine = make_unit(builder, side1);
    // The type test asks for 0, the unit test for "not 1".
    struct Case {
        int global;
        int type_indep, unit_indep;
    };
    // The value 2 is what tells the two tests apart: it is not 0, so the type may build, but it is
    // not 1 either, so the unit may not. Side 1 is asked along with them to show that the global
    // has no effect on ordinary sides.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 0}};
    for (const Case &c : cases) {
        globals.indepside_can_build = c.global;
        EXPECT_EQ(type_can_build(builder, indepside), c.type_indep) << c.global;
        EXPECT_EQ(can_build(indep), c.unit_indep) << c.global;
        EXPECT_EQ(type_can_build(builder, side1), 1) << c.global;
        EXPECT_EQ(can_build(mine), 1) << c.global;
    }
}

TEST_F(CapTest, PlannerWorthFamilies)
{
    make_types();
    start_world();
    struct Family {
        const char *what;
        // A pointer to member picks the worth field, so one loop can set and clear a different
        // field of the product for each family.
        int16_t utype::*worth;
        int (*ask)(a_side *, int);
    };
    const Family families[] = {
        {"attackers", &utype::zz_ow, can_build_attackers},
        {"defenders", &utype::zz_dw, can_build_defenders},
        {"explorers", &utype::zz_ew, can_build_explorers},
        {"colonizers", &utype::zz_cw, can_build_colonizers},
        {"facilities", &utype::zz_fw, can_build_facilities},
    };
    set_table("acp-to-create", builder, product, 1);
    for (const Family &f : families) {
        utypes[product].*f.worth = 5;
        // With a single worth set, all five questions are asked, and only the one belonging to
        // that worth may say yes. Both loops run over the same array, so comparing addresses tells
        // whether the family is the same.
        for (const Family &g : families)
            EXPECT_EQ(g.ask(side1, builder), &g == &f ? 1 : 0) << f.what << " asked " << g.what;
        EXPECT_EQ(f.ask(side1, spare), 0) << f.what;
        set_vector(side1->canbuild, product, 0);
        EXPECT_EQ(f.ask(side1, builder), 0) << f.what << " not allowed";
        side1->canbuild[product] = 1;
        // Taking the worth back both tests the worthless case and leaves the product clean for the
        // next family; otherwise two questions would say yes in the next round.
        utypes[product].*f.worth = 0;
        EXPECT_EQ(f.ask(side1, builder), 0) << f.what << " worthless";
    }
    // Here the worth and the side's leave are in place, and only the cost of creating is gone, so
    // the refusal must come from that table.
    set_table("acp-to-create", builder, product, 0);
    utypes[product].zz_ow = 5;
    EXPECT_EQ(can_build_attackers(side1, builder), 0);
}

TEST_F(CapTest, Disbanding)
{
    make_types();
    utypes[product].cp = 10;
    start_world();
    utypes[builder].acp_to_disband = 1;
    a_unit *f = place(builder, side1, 8, 5);
    a_unit *done = place(product, side1, 9, 5);
    a_unit *half = place(product, side1, 10, 5);
    // With 3 of 10 cp the tank is incomplete, which is enough for disbanding it although its type
    // has no acp_to_disband. The finished tank of the same type is refused.
    half->cp = 3;
    a_unit *theirs = place(product, side2, 11, 5);
    struct Case {
        const char *what;
        a_side *side;
        a_unit *unit;
        int can, side_can;
    };
    const Case cases[] = {
        {"type disbands", side1, f, 1, 1},
        {"complete, type cannot", side1, done, 0, 0},
        {"incomplete", side1, half, 1, 1},
        {"another side's", side1, theirs, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(can_disband(c.unit), c.can) << c.what;
        EXPECT_EQ(side_can_disband(c.side, c.unit), c.side_can) << c.what;
    }
    // Being a designer lifts both limits at once: side 1 may now disband the other side's tank and
    // its own finished one, which were refused above.
    side1->designer = 1;
    EXPECT_EQ(side_can_disband(side1, theirs), 1);
    EXPECT_EQ(side_can_disband(side1, done), 1);
}

TEST_F(CapTest, ExtractionNeedsASeenCellAndMaterial)
{
    make_types();
    // The order of these two calls counts. Water gets the lower index, and the last check of this
    // test expects it to be chosen over ore once both can be extracted.
    int water = add_mtype("water");
    int ore = add_mtype("ore");
    start_world();
    set_table("acp-to-extract", builder, ore, 1);
    allocate_area_material(ore);
    allocate_area_material(water);
    a_unit *f = place(builder, side1, 8, 5);
    // Both materials lie in the same cell while only ore can be extracted, so an answer of ore
    // shows that the table is consulted and not just what is there.
    set_material_at(9, 5, ore, 4);
    set_material_at(9, 5, water, 4);
    int m = -1;
    // No terrain view: every cell counts as seen.
    EXPECT_EQ(can_extract_at(f, 9, 5, &m), 1);
    EXPECT_EQ(m, ore);
    // With a terrain view, a cell never seen gives nothing.
    side1->terrain_view = static_cast<uint8_t *>(xmalloc(area.width * area.height));
    // Set back to -1 so that the check after the refusal can tell that m was left alone. No cell
    // of the new view has been written yet, so the expected 0 relies on xmalloc handing out zeroed
    // memory.
    m = -1;
    EXPECT_EQ(can_extract_at(f, 9, 5, &m), 0);
    EXPECT_EQ(m, -1);
    side1->terrain_view[cell_index(9, 5)] = 1;
    EXPECT_EQ(can_extract_at(f, 9, 5, &m), 1);
    EXPECT_EQ(m, ore);
    // Water is there too but cannot be extracted; an empty cell gives nothing.
    side1->terrain_view[cell_index(10, 5)] = 1;
    // This cell was marked as seen first, so the refusal is due to the missing material and not to
    // the view.
    EXPECT_EQ(can_extract_at(f, 10, 5, &m), 0);
    // Outside the area nothing is seen.
    EXPECT_EQ(can_extract_at(f, -5, -5, &m), 0);
    // Material in the first material of the index order comes first.
    set_table("acp-to-extract", builder, water, 1);
    EXPECT_EQ(can_extract_at(f, 9, 5, &m), 1);
    EXPECT_EQ(m, water);
}

TEST_F(CapTest, ExtractionFromIndependentUnitsOnlyWithoutIndependentSide)
{
    make_types();
    int ore = add_mtype("ore");
    start_world();
    set_table("acp-to-extract", builder, ore, 1);
    a_unit *f = place(builder, side1, 8, 5);
    // In spite of its name, mine is the independent unit: it is made without a side and the next
    // line makes sure that it ended up with indepside. The unit called own belongs to the
    // builder's side.
    a_unit *mine = place(spare, nullptr, 9, 5);
    ASSERT_EQ(mine->side, indepside);
    mine->supply[ore] = 3;
    a_unit *own = place(spare, side1, 10, 5);
    own->supply[ore] = 3;
    int m = -1;
    struct Case {
        int global, x;
        int want;
    };
    const Case cases[] = {
        {0, 9, 0},   // the global not set: units are not tried
        {1, 9, 1},   // an independent unit holding ore
        {1, 10, 0},  // a unit of the side itself is not an independent
    };
    for (const Case &c : cases) {
        globals.no_indepside_ingame = c.global;
        EXPECT_EQ(can_extract_at(f, c.x, 5, &m), c.want) << c.global << " " << c.x;
    }
    // The global is still 1 from the last case, so the cell of the independent unit is tried again
    // and fails only because its supply is empty.
    mine->supply[ore] = 0;
    EXPECT_EQ(can_extract_at(f, 9, 5, &m), 0);
}

TEST_F(CapTest, LoadingFromUnitsThatDoNotAct)
{
    make_types();
    int ore = add_mtype("ore");
    start_world();
    // Loading takes two costs, one for the loading type and one for unloading on the type that
    // holds the material. The tank has no cost for unloading, so it gives nothing even though it
    // stands on the right side.
    set_table("acp-to-load", builder, ore, 1);
    set_table("acp-to-unload", spare, ore, 1);
    a_unit *f = place(builder, side1, 8, 5);
    place(spare, side1, 9, 5);
    place(spare, side2, 10, 5);
    place(product, side1, 11, 5);  // cannot unload
    int m = -1;
    EXPECT_EQ(can_load_at(f, 9, 5, &m), 1);
    EXPECT_EQ(m, ore);
    EXPECT_EQ(can_load_at(f, 10, 5, &m), 0);
    EXPECT_EQ(can_load_at(f, 11, 5, &m), 0);
    EXPECT_EQ(can_load_at(f, 12, 5, &m), 0);
    // A depot that acts itself is not loaded from.
    utypes[spare].acp_per_turn = 2;
    EXPECT_EQ(can_load_at(f, 9, 5, &m), 0);
}

TEST_F(CapTest, BaseProductionOfOccupants)
{
    make_types();
    int ore = add_mtype("ore");
    start_world();
    utypes[builder].capacity = 4;
    set_table("base-production", product, ore, 7);
    a_unit *f = place(builder, side1, 8, 5);
    a_unit *t = make_unit(product, side1);
    EXPECT_EQ(base_production(t, ore), 7);
    enter_transport(t, f);
    ASSERT_EQ(t->transport, f);
    EXPECT_EQ(base_production(t, ore), 7);  // occupant production unset (-1)
    set_table("occupant-base-production", product, ore, 2);
    EXPECT_EQ(base_production(t, ore), 2);
    // A 0 is a real setting and means that an occupant produces nothing. Only the unset value of
    // -1 falls back to the ordinary base production of 7.
    set_table("occupant-base-production", product, ore, 0);
    EXPECT_EQ(base_production(t, ore), 0);
}

// Incomplete build targets.

class TargetTest : public CapTest {
  protected:
    // Tanks and jeeps can both be worked on, but within different ranges, 2 and 1, and the builder
    // type has no acp-to-build for itself. With 10 cp per type, a unit set to 1 cp is clearly
    // unfinished. The side sees all, so that tests which are not about coverage need no coverage
    // layer.
    void SetUp() override
    {
        CapTest::SetUp();
        make_types();
        utypes[product].cp = 10;
        utypes[spare].cp = 10;
        utypes[builder].cp = 10;
        utypes[builder].capacity = 4;
        start_world();
        set_table("acp-to-build", builder, product, 1);
        set_table("build-range", builder, product, 2);
        set_table("acp-to-build", builder, spare, 1);
        set_table("build-range", builder, spare, 1);
        side1->see_all = 1;
    }
    a_unit *unfinished(int type, a_side *side, int x, int y)
    {
        a_unit *unit = place(type, side, x, y);
        unit->cp = 1;
        return unit;
    }
    // Gives the unit a new plan with a single build task whose second argument is the target's id.
    // The old plan pointer is simply overwritten, so this is meant for units that have not been
    // given a plan before.
    static void give_build_task(a_unit *unit, a_unit *target)
    {
        unit->plan = allocate_plan();
        unit->plan->tasks = create_task(TASK_BUILD);
        unit->plan->tasks->args[1] = target->id;
    }
};

TEST_F(TargetTest, ColumnsWestToEastThenRowsUpward)
{
    a_unit *f = place(builder, side1, 8, 5);
    // The units are placed in the reverse of the order in which they should be found, so the order
    // of creation cannot explain the results. Column 7 comes before column 9, and within column 7
    // row 5 comes before row 6.
    a_unit *east = unfinished(product, side1, 9, 4);
    a_unit *upper = unfinished(product, side1, 7, 6);
    a_unit *lower = unfinished(product, side1, 7, 5);
    EXPECT_EQ(incomplete_build_target(f), lower);
    lower->cp = 10;  // finished
    EXPECT_EQ(incomplete_build_target(f), upper);
    // The dead unit stays in its cell, so the walk still meets it and has to pass over it by its
    // hp.
    upper->hp = 0;   // dead
    EXPECT_EQ(incomplete_build_target(f), east);
    east->cp = 10;
    EXPECT_EQ(incomplete_build_target(f), nullptr);
}

TEST_F(TargetTest, OnlyUnitsTheBuilderMayWorkOn)
{
    a_unit *f = place(builder, side1, 8, 5);
    struct Case {
        const char *what;
        int type;
        a_side *side;
        int x, y;
    };
    // The jeep stands two cells away. That is within the range of 2 for tanks, so the walk gets to
    // its cell, but its own type allows only 1. The range therefore has to be checked again for
    // the type that is found.
    const Case skipped[] = {
        {"another side's", product, side2, 7, 5},
        {"a type it cannot build", builder, side1, 7, 6},
        {"beyond the build range of its type", spare, side1, 10, 5},
    };
    for (const Case &c : skipped)
        unfinished(c.type, c.side, c.x, c.y);
    EXPECT_EQ(incomplete_build_target(f), nullptr);
    // A type the side may not build.
    a_unit *t = unfinished(product, side1, 9, 5);
    EXPECT_EQ(incomplete_build_target(f), t);
    for (int u = 0; u < numutypes; ++u)
        set_vector(side1->canbuild, u, 1);
    // Only the tank's entry is taken away, and the tank was accepted a moment ago, so the change
    // of answer is due to the side's leave alone.
    side1->canbuild[product] = 0;
    EXPECT_EQ(incomplete_build_target(f), nullptr);
}

TEST_F(TargetTest, OccupantsAreReachedInTheCellWalk)
{
    a_unit *f = place(builder, side1, 8, 5);
    // The carrier is of a type the builder cannot build, so it is no target itself; the walk must
    // go on to what it holds. The tank in (7,6) lies later in the same column and would win if
    // occupants were left out.
    a_unit *carrier = place(builder, side1, 7, 5);
    a_unit *inside = make_unit(product, side1);
    inside->cp = 1;
    enter_transport(inside, carrier);
    ASSERT_EQ(inside->transport, carrier);
    unfinished(product, side1, 7, 6);
    EXPECT_EQ(incomplete_build_target(f), inside);
}

TEST_F(TargetTest, TheCellWalkClimbsAtMostThreeCarriers)
{
    utypes[spare].capacity = 4;
    a_unit *f = place(builder, side1, 8, 5);
    // A carrier holding a chain of depth levels, then an unfinished tank
    // in the same stack, and another one a column further east.
    for (int depth : {1, 2, 3, 4}) {
        // The stacks of former rounds remain in (7,5) and newer units stand behind them. The
        // depths must therefore rise: the chain of 4, which stops the walk through this cell, has
        // to come last or it would hide the targets of later rounds.
        a_unit *top = place(spare, side1, 7, 5);
        a_unit *carrier = top;
        for (int level = 1; level <= depth; ++level) {
            a_unit *occ = make_unit(spare, side1);
            enter_transport(occ, carrier);
            ASSERT_EQ(occ->transport, carrier);
            carrier = occ;
        }
        a_unit *after = unfinished(product, side1, 7, 5);
        a_unit *later = unfinished(product, side1, 9, 5);
        // The tank must directly follow the carrier in the cell, so that it can be reached only by
        // climbing all the way out of the chain. From depth 3 the walk climbs three carriers and
        // finds it; from depth 4 it does not get back, and the tank in column 9 is the answer.
        ASSERT_EQ(top->nexthere, after);
        // Below four levels the walk ends before it climbs back.
        EXPECT_EQ(incomplete_build_target(f), depth <= 3 ? after : later) << "depth " << depth;
        // Finishing both tanks keeps them from being taken as targets in the next round, as they
        // are never removed from the map.
        after->cp = 10;
        later->cp = 10;
    }
}

TEST_F(TargetTest, TargetsNamedByAnotherBuildersTaskAreLeft)
{
    a_unit *f = place(builder, side1, 8, 5);
    a_unit *first = unfinished(product, side1, 7, 5);
    a_unit *second = unfinished(product, side1, 9, 5);
    // This builder stands five columns from the tank its task names, well beyond its build range
    // of 2. The task counts all the same, so a claim does not depend on being near.
    a_unit *other = place(builder, side1, 12, 5);
    give_build_task(other, first);
    EXPECT_EQ(incomplete_build_target(f), second);
    // The builder's own task counts the same.
    give_build_task(f, second);
    EXPECT_EQ(incomplete_build_target(f), nullptr);
    // A task held by a unit that cannot build the type does not count.
    other->type = static_cast<int16_t>(spare);
    EXPECT_EQ(incomplete_build_target(f), first);
    // Nor does a task that is not a build task.
    ASSERT_NE(TASK_BUILD, 0);
    // The type is put back first, so that the changed task type is the only reason left for the
    // claim to lapse. The second tank stays claimed by the builder's own task, which is why the
    // answer is the first one.
    other->type = static_cast<int16_t>(builder);
    other->plan->tasks->type = 0;
    EXPECT_EQ(incomplete_build_target(f), first);
}

TEST_F(TargetTest, SidesThatDoNotSeeAllLookOnlyAtCoveredCells)
{
    a_unit *f = place(builder, side1, 8, 5);
    a_unit *west = unfinished(product, side1, 7, 5);
    a_unit *east = unfinished(product, side1, 9, 5);
    side1->see_all = 0;
    // A side without any coverage layer finds nothing, rather than counting every cell as covered.
    side1->coverage = nullptr;
    EXPECT_EQ(incomplete_build_target(f), nullptr);
    int16_t *cov = new_side_layer(side1, 0);
    cov[cell_index(9, 5)] = 1;
    EXPECT_EQ(incomplete_build_target(f), east);
    // Any value above 0 counts as covered. Once the western cell is covered as well, it wins
    // because its column is walked first.
    cov[cell_index(7, 5)] = 2;
    EXPECT_EQ(incomplete_build_target(f), west);
}

// The walk of the Part over every column and row, without skipping cells
// already looked at, as a reference.
a_unit *reference_target(a_unit *unit, int range)
{
    // Only what the wrapping test needs is modelled: units standing directly in a cell, no tasks
    // held by others, and a side that may build the type. The first match is returned, so columns
    // and rows must be walked in the same order as in the engine for the answers to agree.
    a_side *side = unit->side;
    for (int x1 = unit->x - range; x1 <= unit->x + range; ++x1) {
        // These bounds cut a hexagon out of the square of columns and rows. For a unit at (8,5)
        // with range 2, column 6 runs over rows 5 to 7, column 8 over rows 3 to 7 and column 10
        // over rows 3 to 5.
        int lo = std::max(unit->y - range, unit->y - range + unit->x - x1);
        int hi = std::min(unit->y + range, unit->y + range + unit->x - x1);
        for (int y1 = lo; y1 <= hi; ++y1) {
            // x1 is used as it comes and may be negative or beyond the width. When the range
            // exceeds the world, a cell comes up more than once; that costs time but cannot change
            // which match is found first.
            if (!inside_area(x1, y1))
                continue;
            if (!side->see_all && side->coverage[cell_index(x1, y1)] == 0)
                continue;
            for (a_unit *c = unit_at(x1, y1); c != nullptr; c = c->nexthere) {
                if (c->hp > 0 && c->side == side && c->cp < u_cp(c->type)
                    && uu_acp_to_build(unit->type, c->type) > 0
                    && distance(unit->x, unit->y, c->x, c->y)
                           <= uu_build_range(unit->type, c->type))
                    return c;
            }
        }
    }
    return nullptr;
}

TEST_F(TargetTest, WrappingAreaWithARangeWiderThanTheWorld)
{
    // A fresh wrapping world of width 20 and ranges up to twice as wide.
    reset_world();
    init_world();
    wrap_area(20, 12);
    allocate_area_terrain();
    // A fixed seed, so that a failing round can be run again with the same draws.
    std::mt19937 rng(5);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        // Ranges from 8 to 37 in a world 20 wide, so that many rounds pass over the same column
        // twice or more.
        int range = 8 + static_cast<int>(rng() % 30);
        set_table("build-range", builder, product, range);
        std::vector<a_unit *> placed;
        // Rows 1 to 10 leave out the top and bottom rows of the area, which is 12 high.
        a_unit *f = place(builder, side1, static_cast<int>(rng() % 20), 1 + static_cast<int>(rng() % 10));
        placed.push_back(f);
        side1->see_all = static_cast<int16_t>(rng() % 2);
        new_side_layer(side1, 0);
        for (int i = 0; i < 60; ++i)
            side1->coverage[rng() % (20 * 12)] = 1;
        int candidates = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < candidates; ++i) {
            int x = static_cast<int>(rng() % 20), y = 1 + static_cast<int>(rng() % 10);
            a_unit *t = make_unit(product, side1);
            // A tank that cannot enter its cell is just left out of the round: it is never on the
            // map, so neither walk can meet it.
            if (enter_cell(t, x, y) == 1) {
                t->cp = 1;
                placed.push_back(t);
            }
        }
        a_unit *want = reference_target(f, range);
        found += want != nullptr;
        EXPECT_EQ(incomplete_build_target(f), want) << "round " << round;
        // The map is emptied before the units are marked dead, so that the next round starts
        // without leftovers from this one.
        for (a_unit *u : placed)
            leave_cell(u);
        for (a_unit *u : placed)
            u->hp = 0;
    }
    // Guards against an empty test: if most rounds had no target, the comparison would only match
    // null with null. More than 1000 of the 3000 rounds must find something.
    EXPECT_GT(found, 1000);
}

// Build sites and their notices.

class SiteTest : public CapTest {
  protected:
    // The two ranges differ on purpose, 3 for building and 1 for creating, so that tests can tell
    // which one limits a site. The notices are cleared last, so that none from the setting up are
    // left over.
    void SetUp() override
    {
        CapTest::SetUp();
        make_types();
        utypes[product].cp = 10;
        start_world();
        set_table("acp-to-create", builder, product, 1);
        set_table("acp-to-build", builder, product, 1);
        set_table("build-range", builder, product, 3);
        set_table("create-range", builder, product, 1);
        f = place(builder, side1, 8, 5);
        headless::set_active(side1, true);
        headless::clear();
    }
    std::string handle() { return unit_handle(side1, f); }
    std::string tname() { return u_type_name(product); }
    // Refusals of a single site differ only in the place and the closing reason. The text goes
    // through shown because it opens with the unit's handle, which notify would start in upper
    // case.
    std::string at(int x, int y, const char *why)
    {
        return shown(handle() + " cannot build " + tname() + " at (" + std::to_string(x) + ","
                     + std::to_string(y) + "). " + why);
    }
    a_unit *f = nullptr;
    // Follows the refusals that another site could cure. The refusal for a wrong type comes
    // without it, since no other place would help.
    const std::string pick = "Please pick a new site (or Escape to cancel).";
};

TEST_F(SiteTest, RefusalsComeWithTheirNotices)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        int x, y;
        int want;
        std::function<std::vector<std::string>()> notices;
    };
    // With the defaults set in the loop, the builder stands at (8,5), cannot move and creates
    // within 1, so (9,5) is in reach and (10,5) is one step too far. A size of 99 is far above the
    // 16 that a plains cell holds and stands for "no room".
    const Case cases[] = {
        {"outside the world", [] {}, 0, 0, 0,
         [&] { return std::vector<std::string>{"Cannot build outside the world.", pick}; }},
        {"on the edge", [] {}, 8, 0, 0,
         [&] { return std::vector<std::string>{"Cannot build on the edge of the world.", pick}; }},
        {"wrong type", [&] { set_table("acp-to-build", builder, product, 0); }, 9, 5, 0,
         [&] {
             return std::vector<std::string>{shown(handle() + " cannot build " + tname()
                                                   + ". Wrong type.")};
         }},
        {"no room here", [&] { set_table("unit-size-in-terrain", product, plains, 99); }, 8, 5, 0,
         [&] { return std::vector<std::string>{at(8, 5, "No room."), pick}; }},
        {"no room there", [&] { set_table("unit-size-in-terrain", product, plains, 99); }, 9, 5,
         0, [&] { return std::vector<std::string>{at(9, 5, "No room."), pick}; }},
        {"within range", [] {}, 9, 5, 1, [] { return std::vector<std::string>{}; }},
        {"here", [] {}, 8, 5, 1, [] { return std::vector<std::string>{}; }},
        {"too far, immobile", [&] { utypes[builder].speed = 0; }, 10, 5, 0,
         [&] { return std::vector<std::string>{at(10, 5, "Too far away."), pick}; }},
        {"too far, mobile with a way", [&] { utypes[builder].speed = 100; }, 10, 5, 1,
         [] { return std::vector<std::string>{}; }},
        {"too far, mobile without a way",
         [&] {
             // Speed alone would let the builder step closer to (10,5), as in the row before. Its
             // size of 99 closes the cell between, so the notice changes from the distance to the
             // missing way.
             utypes[builder].speed = 100;
             // The builder's side believes it cannot step into (9,5).
             set_table("unit-size-in-terrain", builder, plains, 99);
         },
         10, 5, 0, [&] { return std::vector<std::string>{at(10, 5, "No way there."), pick}; }},
        {"range is the smaller one", [&] { set_table("create-range", builder, product, 2); },
         10, 5, 1,
         [] { return std::vector<std::string>{}; }},
    };
    for (const Case &c : cases) {
        // Each row starts from the same values, because the setups change tables and stats for
        // good. The setup has to run after these lines or its changes would be lost.
        set_table("acp-to-build", builder, product, 1);
        set_table("create-range", builder, product, 1);
        set_table("unit-size-in-terrain", product, plains, 1);
        set_table("unit-size-in-terrain", builder, plains, 1);
        utypes[builder].speed = 0;
        // Points enough for the step toward a distant site to be worth trying.
        utypes[builder].acp_per_turn = 1;
        c.setup();
        headless::clear();
        EXPECT_EQ(unit_can_build_type_at(f, product, c.x, c.y), c.want) << c.what;
        EXPECT_EQ(notice_texts(), c.notices()) << c.what;
    }
}

TEST_F(SiteTest, AnUnfinishedUnitInTheCellIsAlwaysASite)
{
    a_unit *t = place(product, side1, 9, 5);
    t->cp = 2;
    // No new tank fits anywhere now; the unfinished one can still be worked
    // on, here and in the builder's own cell.
    set_table("unit-size-in-terrain", product, plains, 99);
    EXPECT_EQ(unit_can_build_type_at(f, product, 9, 5), 1);
    utypes[builder].capacity = 4;
    // This one rides inside the builder. It shows that the builder's own cell counts as a site
    // because of an unfinished occupant, although nothing of that type stands in the open there.
    a_unit *inside = make_unit(product, side1);
    inside->cp = 2;
    enter_transport(inside, f);
    ASSERT_EQ(inside->transport, f);
    headless::clear();
    EXPECT_EQ(unit_can_build_type_at(f, product, 8, 5), 1);
    EXPECT_TRUE(notice_texts().empty());
    // Finished, it no longer counts.
    inside->cp = 10;
    t->cp = 10;
    EXPECT_EQ(unit_can_build_type_at(f, product, 8, 5), 0);
    EXPECT_EQ(unit_can_build_type_at(f, product, 9, 5), 0);
    // Nothing had been noticed up to the check above, so the list holds just the two refusals in
    // the order of the calls, each followed by the request for a new site.
    std::vector<std::string> want = {at(8, 5, "No room."), pick, at(9, 5, "No room."), pick};
    EXPECT_EQ(notice_texts(), want);
}

TEST_F(SiteTest, TheBuildersOwnCellWithoutRoomButForTheBuilder)
{
    // The cell holds one unit; the side has seen it with the builder in it.
    ttypes[plains].capacity = 1;
    side1->terrain_view = static_cast<uint8_t *>(xmalloc(area.width * area.height));
    // The view stores the terrain number plus one, since 0 stands for a cell never seen. Plain 0
    // for the first terrain would look unseen.
    side1->terrain_view[cell_index(8, 5)] = static_cast<uint8_t>(plains + 1);
    ASSERT_NE(add_unit_view(side1, f), nullptr);
    // These two make sure of the starting point: the builder alone fills the cell, so a tank fits
    // only if the builder is counted out. Without that the cases below would prove nothing.
    ASSERT_EQ(side_thinks_it_can_put_type_at(side1, product, 8, 5), 0);
    ASSERT_EQ(side_thinks_it_can_put_type_at_without(side1, product, 8, 5, f), 1);
    struct Case {
        const char *what;
        int garrison;         // hp the builder gives up
        int product_capacity; // room in the new unit for the builder
        int want;
    };
    // The builder can make way in two ways: by giving up its hp to the new unit, or by moving into
    // it. Either one is enough, and only when both are ruled out is the cell refused for want of
    // room.
    const Case cases[] = {
        {"builder stays and cannot board", 0, 0, 0},
        {"building uses the builder up", 1, 0, 1},
        {"builder could board the new unit", 0, 1, 1},
    };
    for (const Case &c : cases) {
        set_table("hp-to-garrison", builder, product, c.garrison);
        utypes[product].capacity = static_cast<int16_t>(c.product_capacity);
        headless::clear();
        EXPECT_EQ(unit_can_build_type_at(f, product, 8, 5), c.want) << c.what;
        std::vector<std::string> want;
        if (c.want == 0)
            want = {at(8, 5, "No room."), pick};
        EXPECT_EQ(notice_texts(), want) << c.what;
    }
    // With the cell never seen, the side believes there is room.
    side1->terrain_view[cell_index(8, 5)] = 0;
    // The last case left room for the builder in the tank. Both ways of making way are closed
    // again, so that the yes can come only from the cell not being seen.
    set_table("hp-to-garrison", builder, product, 0);
    utypes[product].capacity = 0;
    EXPECT_EQ(unit_can_build_type_at(f, product, 8, 5), 1);
}

TEST_F(SiteTest, WrappedColumnsAreTakenModuloTheWidth)
{
    reset_world();
    init_world();
    wrap_area(20, 12);
    allocate_area_terrain();
    // A new builder is needed because the world was set up again; the one from SetUp belonged to
    // the old area.
    a_unit *g = place(builder, side1, 19, 5);
    headless::clear();
    // x 20 is column 0, one step east of the builder.
    EXPECT_EQ(unit_can_build_type_at(g, product, 20, 5), 1);
    // Only columns wrap. Row 0 is still an edge, so this site is refused, and its notices are the
    // only ones since the call before gave none.
    EXPECT_EQ(unit_can_build_type_at(g, product, 8, 0), 0);
    EXPECT_EQ(notice_texts(),
              (std::vector<std::string>{"Cannot build on the edge of the world.", pick}));
}

// Operating ranges.

class RangeTest : public CapTest {
  protected:
    void SetUp() override
    {
        CapTest::SetUp();
        // This fixture starts from a partial reset that leaves the ranges
        // a former test worked out.
        reset_operating_ranges();
        make_range_world();
    }
    // With more_types, two more materials and a third terrain.
    void make_range_world(bool more_types = false)
    {
        make_types();
        fuel = add_mtype("fuel");
        swamp = add_ttype("swamp");
        if (more_types) {
            add_mtype("ammo");
            add_mtype("food");
            add_ttype("desert");
        }
        // Enough points to ever pay for entering a cell, so that no terrain
        // is closed to the product for good.
        utypes[product].acp_per_turn = 1;
        start_world();
        ASSERT_EQ(area.maxdim, 20);
    }
    int fuel = -1, swamp = -1;
};

TEST_F(RangeTest, WorstRange)
{
    struct Case {
        const char *what;
        int consumption, storage, production, productivity_swamp;
        int want;
    };
    // The range is the storage divided by what is used up after production: 50 / 10 = 5, and with
    // 5 produced 50 / (10 - 5) = 10. On swamp at 50 percent a production of 10 yields 5, giving 10
    // again although plains would cover it all. Where nothing is used up, or 500 / 1 comes out,
    // the cap of 20 applies.
    const Case cases[] = {
        {"no consumption", 0, 50, 0, 100, 20},
        {"storage over consumption", 10, 50, 0, 100, 5},
        {"production offsets", 10, 50, 5, 100, 10},
        {"production covers it", 10, 50, 10, 100, 20},
        {"the worst terrain", 10, 50, 10, 50, 10},
        {"more than the area", 1, 500, 0, 100, 20},
    };
    for (const Case &c : cases) {
        // The tables change from row to row without any call to reset_operating_ranges, so the
        // worst range has to follow them directly, unlike the best range in the next test.
        set_table("base-consumption", product, fuel, c.consumption);
        set_table("unit-storage-x", product, fuel, c.storage);
        set_table("base-production", product, fuel, c.production);
        set_table("productivity", product, swamp, c.productivity_swamp);
        EXPECT_EQ(operating_range_worst(product), c.want) << c.what;
    }
}

TEST_F(RangeTest, BestRangeWithLargeProducts)
{
    struct Case {
        const char *what;
        int speed, acp, per_move, base, storage, production;
        int want;
    };
    // The small rows can be followed by hand. Speed 1 with 50 points gives 50 / 100 = 0 moves, so
    // nothing is used for moving; the base of 4 takes over and 12 * 1 / 4 = 3. Next, one move uses
    // 1, the base of 5 is larger, and 10 / 5 = 2. Production of 1 lowers a use of 2 to 1, giving
    // 10.
    const Case cases[] = {
        // moves = 32767 * 32767 / 100 = 10736762; use = 2000 * moves and
        // storage * moves pass 32 bits; 32767 * moves / use = 16.
        {"large products", 32767, 32767, 2000, 0, 32767, 0, 16},
        {"nothing used", 100, 100, 0, 0, 5, 0, 20},
        // Speed 1 with 50 points makes no whole move; a speed of 0 would
        // close every terrain.
        {"no moves counts as one", 1, 50, 3, 4, 12, 0, 3},
        {"base consumption above use", 100, 1, 1, 5, 10, 0, 2},
        {"production lowers use", 100, 1, 2, 0, 10, 1, 10},
        {"production covers use", 100, 1, 2, 0, 10, 2, 20},
    };
    // Every case's type can ever pay for entering a cell.
    utypes[product].acp_max = 32767;
    for (const Case &c : cases) {
        utypes[product].speed = static_cast<int16_t>(c.speed);
        utypes[product].acp_per_turn = static_cast<int16_t>(c.acp);
        set_table("consumption-per-move", product, fuel, c.per_move);
        set_table("base-consumption", product, fuel, c.base);
        set_table("unit-storage-x", product, fuel, c.storage);
        set_table("base-production", product, fuel, c.production);
        // Written straight into the tables, not by forms, which would make
        // the ranges forget what they worked out from the last case.
        reset_operating_ranges();
        EXPECT_EQ(operating_range_best(product), c.want) << c.what;
    }
}

TEST_F(RangeTest, BestRangeTakesTheBestTerrainAndRealStocks)
{
    utypes[product].speed = 100;
    utypes[product].acp_per_turn = 4;  // 4 moves
    set_table("consumption-per-move", product, fuel, 2);  // use 8
    set_table("unit-storage-x", product, fuel, 10);
    set_table("base-production", product, fuel, 4);
    set_table("productivity", product, swamp, 0);
    // Plains: use 8 - 4 = 4, range 10 * 4 / 4 = 10; swamp: 10 * 4 / 8 = 5.
    EXPECT_EQ(operating_range_best(product), 10);
    a_unit *t = make_unit(product, side1);
    // The real range goes by what the unit carries and not by what it could store. Swamp gives 3 *
    // 4 / 8 = 1 here, so plains still decides.
    t->supply[fuel] = 3;  // plains: 3 * 4 / 4 = 3
    EXPECT_EQ(real_operating_range_best(t), 3);
    t->supply[fuel] = 0;
    EXPECT_EQ(real_operating_range_best(t), 0);
}

// The best range worked out terrain by terrain and material by material
// from the tables, the way the remembered vectors must answer it.
int64_t plain_best_range(int u, const std::function<int64_t(int)> &stock)
{
    // Stays 0 when no terrain can be entered. It also keeps the result from going below 0 when a
    // negative stock makes the range of a terrain negative.
    int64_t best = 0;
    for (int t = 0; t < numttypes; ++t) {
        if (terrain_always_impassable(u, t))
            continue;
        // Every terrain starts at the cap, and the scarcest material brings it down. So the
        // smallest value counts among materials and the largest among terrains.
        int64_t range = area.maxdim;
        for (int m = 0; m < nummtypes; ++m) {
            // Worked in 64 bits throughout: speed times acp alone can reach 32767 * 32767, and
            // that is later multiplied by consumption or stock.
            int64_t moves = static_cast<int64_t>(u_speed(u)) * u_acp(u) / 100;
            int64_t per_move = um_consumption_per_move(u, m);
            int64_t use = per_move > 0 ? per_move * moves : 0;
            // Raised to 1 only after the use was worked out, so a type that makes no whole move
            // uses nothing for moving, yet its base consumption is still measured against one
            // turn.
            if (moves <= 0)
                moves = 1;
            int64_t base = um_base_consumption(u, m);
            // The base is not added to the moving use but replaces it when it is at least as
            // large.
            if (base > 0 && base >= use)
                use = base;
            int64_t p =
                static_cast<int64_t>(ut_productivity(u, t)) * um_base_production(u, m) / 100;
            // Negative production is ignored, and production beyond the use leaves 0, in which
            // case this material sets no limit and the division below is skipped.
            if (p > 0)
                use = std::max<int64_t>(use - p, 0);
            if (use > 0)
                range = std::min(range, stock(m) * moves / use);
        }
        best = std::max(best, range);
    }
    return best;
}

class RangeTableTest : public RangeTest {
  protected:
    void SetUp() override
    {
        // Calls the base SetUp directly and not that of RangeTest, which would already have built
        // the smaller world without the extra types.
        CapTest::SetUp();
        reset_operating_ranges();
        make_range_world(true);
    }
};

TEST_F(RangeTableTest, RememberedRangesAnswerAsThePlainWorking)
{
    ASSERT_EQ(nummtypes, 3);
    ASSERT_EQ(numttypes, 3);
    std::mt19937 rng(73);
    auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // One unit per type serves for the whole test. None is ever put into a cell, so they can be
    // used on while the area is laid out anew.
    std::vector<a_unit *> units;
    for (int u = 0; u < numutypes; ++u)
        units.push_back(make_unit(u, side1));
    // Used in rounds 9, 19, 29 and so on, one after the other and then from the start again. The
    // sizes go above and below the first 20 x 12, so the cap moves both ways.
    const int sizes[][2] = {{30, 20}, {12, 8}, {45, 14}};
    for (int round = 0; round < 60; ++round) {
        // New tables, as a module or a designer would give them, with
        // terrains often alike so that vectors are shared.
        for (int u = 0; u < numutypes; ++u) {
            // One draw in four goes up to the 16 bit limit to provoke large products; the rest
            // stay small so that ranges below the cap turn up too. The tables below get zero and
            // negative values for the same reason, to reach each branch of the plain working.
            utypes[u].speed = static_cast<int16_t>(pick(0, 3) == 0 ? pick(0, 32767) : pick(0, 300));
            utypes[u].acp_per_turn = static_cast<int16_t>(pick(0, 3) == 0 ? 32767 : pick(0, 12));
            utypes[u].acp_max = 32767;
            for (int m = 0; m < nummtypes; ++m) {
                set_table("consumption-per-move", u, m, pick(0, 2) == 0 ? 0 : pick(-2, 2000));
                set_table("base-consumption", u, m, pick(0, 2) == 0 ? 0 : pick(-2, 40));
                set_table("base-production", u, m, pick(0, 1) == 0 ? 0 : pick(-3, 30));
                set_table("unit-storage-x", u, m, pick(-5, 32767));
            }
            for (int t = 0; t < numttypes; ++t) {
                set_table("productivity", u, t, pick(0, 1) == 0 ? 100 : pick(-50, 300));
                set_table("vanishes-on", u, t, pick(0, 5) == 0 ? 1 : 0);
            }
        }
        reset_operating_ranges();
        // The area changes under the remembered vectors without a word.
        if (round % 10 == 9) {
            const int *size = sizes[round / 10 % 3];
            reset_world();
            init_world();
            hex_area(size[0], size[1]);
            allocate_area_terrain();
        }
        // The tables stay as they are while the stocks change eight times, so later draws must be
        // answered from what the first one worked out.
        for (int draw = 0; draw < 8; ++draw) {
            for (int u = 0; u < numutypes; ++u) {
                a_unit *unit = units[u];
                for (int m = 0; m < nummtypes; ++m)
                    unit->supply[m] =
                        static_cast<int16_t>(pick(0, 4) == 0 ? pick(-20, 5) : pick(0, 32767));
                // Adds the round and the type to the report of a failure, without which one of
                // thousands of random comparisons could hardly be found.
                SCOPED_TRACE(testing::Message() << "round " << round << " type " << u);
                EXPECT_EQ(real_operating_range_best(unit),
                          plain_best_range(u, [unit](int m) { return unit->supply[m]; }));
                EXPECT_EQ(operating_range_best(u),
                          plain_best_range(u, [u](int m) { return um_storage_x(u, m); }));
            }
        }
    }
}

TEST_F(RangeTest, RangesFollowTablesReadFromForms)
{
    utypes[product].speed = 100;
    utypes[product].acp_per_turn = 4;  // 4 moves
    set_table("consumption-per-move", product, fuel, 2);  // use 8
    set_table("unit-storage-x", product, fuel, 10);
    a_unit *t = make_unit(product, side1);
    t->supply[fuel] = 6;
    EXPECT_EQ(operating_range_best(product), 5);  // 10 * 4 / 8
    EXPECT_EQ(real_operating_range_best(t), 3);   // 6 * 4 / 8
    // Tables read this way go through the interpreter, so the ranges must forget their old working
    // by themselves. For that reason no call to reset_operating_ranges may be added below.
    auto read = [](const char *text) {
        interp_form(nullptr, read_form_from_string(text, nullptr, nullptr,
                                                   static_cast<const char **>(nullptr)));
    };
    // The use falls from 2 * 4 = 8 to 1 * 4 = 4, so both ranges double: 10 * 4 / 4 = 10 for a full
    // unit and 6 * 4 / 4 = 6 for this one.
    read("(table consumption-per-move (u* m* 1))");  // use 4
    EXPECT_EQ(operating_range_best(product), 10);
    EXPECT_EQ(real_operating_range_best(t), 6);
    read("(table unit-storage-x (u* m* 15))");
    EXPECT_EQ(operating_range_best(product), 15);
    read("(table vanishes-on (u* t* 1))");  // nowhere to go
    EXPECT_EQ(operating_range_best(product), 0);
    EXPECT_EQ(real_operating_range_best(t), 0);
    // Opening the terrains again must bring back the 15 of the larger storage, 15 * 4 / 4, and not
    // the 10 from before it.
    read("(table vanishes-on (u* t* 0))");
    EXPECT_EQ(operating_range_best(product), 15);
    // A smaller area caps it at once.
    reset_world();
    init_world();
    hex_area(12, 6);
    allocate_area_terrain();
    EXPECT_EQ(operating_range_best(product), 12);
}

TEST_F(RangeTest, ANewGameForgetsTheRangesOfTheLast)
{
    utypes[product].speed = 100;
    utypes[product].acp_per_turn = 4;
    set_table("consumption-per-move", product, fuel, 2);
    set_table("unit-storage-x", product, fuel, 10);
    // Asking here is needed: it makes the engine work out and remember a range, so that there is
    // something for the reset to forget.
    EXPECT_EQ(operating_range_best(product), 5);  // 10 * 4 / 8
    // The engine's reset and the same types again, with other tables.
    reset_engine();
    // Calls the base SetUp on purpose. The one of RangeTest would clear the ranges itself and so
    // hide it if reset_engine left them standing. The types get the same numbers as before, and
    // set_table does not clear anything, so a remembered 5 would come back here.
    CapTest::SetUp();
    make_range_world();
    utypes[product].speed = 100;
    utypes[product].acp_per_turn = 4;
    set_table("consumption-per-move", product, fuel, 1);
    set_table("unit-storage-x", product, fuel, 10);
    EXPECT_EQ(operating_range_best(product), 10);  // 10 * 4 / 4
}

}  // namespace
}  // namespace world_test
