// Type tables: rows, defaults, allocation and closing, accessors, and the
// refusal of new types once a kind is closed or full.
#include "core/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/util.h"
#include "headless/frontend.h"
#include "tests/core/types_support.h"

namespace {

using types_test::fresh_types;
using types_test::report_texts;

// Appends the given number of types of each kind to those already made, and defaults each one
// through the index its create call returns. A later call with (0, 2, 0, 0) therefore adds two
// materials and leaves the other kinds as they were.
void make_types(int units, int materials, int terrains, int advances)
{
    for (int i = 0; i < units; ++i)
        default_unit_type(create_unit_type());
    for (int i = 0; i < materials; ++i)
        default_material_type(create_material_type());
    for (int i = 0; i < terrains; ++i)
        default_terrain_type(create_terrain_type());
    for (int i = 0; i < advances; ++i)
        default_advance_type(create_advance_type());
}

// Scans the rows up to the one with a null name. An unknown name records a test failure and
// answers 0, so the caller still indexes a real row.
int table_index(const char *name)
{
    for (int i = 0; tabledefns[i].name != nullptr; ++i) {
        if (strcmp(tabledefns[i].name, name) == 0)
            return i;
    }
    ADD_FAILURE() << "no table " << name;
    return 0;
}

using Tables = types_test::TypesTest;

TEST(TableRows, EveryRowIsConsistent)
{
    int n = 0;
    while (tabledefns[n].name != nullptr)
        ++n;
    ASSERT_EQ(n, NUMTABLES);
    std::set<int16_t **> blocks;
    std::set<std::string> names;
    for (int i = 0; i < n; ++i) {
        const tabledefn &row = tabledefns[i];
        SCOPED_TRACE(row.name);
        EXPECT_LE(row.lo, row.dflt);
        EXPECT_LE(row.dflt, row.hi);
        // These are hard assertions because other tests use both values to index arrays of four
        // type counts.
        ASSERT_LT(row.index1, NUMTYPEKINDS);
        ASSERT_LT(row.index2, NUMTYPEKINDS);
        EXPECT_LE(row.valtype, 1);
        EXPECT_NE(row.getter, nullptr);
        ASSERT_NE(row.doc, nullptr);
        // A set drops duplicates, so two rows sharing a block or a name leave it smaller than
        // NUMTABLES.
        blocks.insert(row.table);
        names.insert(row.name);
    }
    // Every row has its own name and block.  (Counts, sums, kinds, dice
    // tables and positions are golden figures of the vocabulary data test.)
    EXPECT_EQ(blocks.size(), static_cast<size_t>(NUMTABLES));
    EXPECT_EQ(names.size(), static_cast<size_t>(NUMTABLES));
}

TEST(TableRows, NamedTablesAndTheirBlocks)
{
    struct Named {
        const char *name;
        int (*getter)(int, int);
        int16_t **block;
        int dflt, lo, hi;
    };
    // Getters and blocks are compared by address. A row wired to another table's getter fails here
    // even when both tables have the same default and bounds.
    const Named named[] = {
        {"damage", uu_damage, &uudamage, 0, 0, 32767},
        {"mp-to-enter-terrain", ut_mp_to_enter, &utmptoenter, 1, -32768, 32767},
        {"unit-initial-supply", um_initial, &uminitial, 0, 0, 32767},
        {"hit-chance", uu_hit, &uuhit, 0, 0, 100},
        {"fire-hit-chance", uu_fire_hit, &uufirehit, -1, -1, 100},
        {"hp-per-repair", uu_repair, &uurepair, 0, 0, 32767},
        {"track-chance", uu_track, &uutrack, 0, 0, 10000},
        {"control-range", ut_control_range, &utcontrolrange, -1, -1, 0},
        {"ferry-on-entry", uu_ferry_on_enter, &uuferryonenter, 2, 0, 3},
        {"ferry-on-departure", uu_ferry_on_leave, &uuferryonleave, 2, 0, 3},
        {"hp-to-repair", uu_hp_to_repair, &uuhptorepair, 1, 1, 32767},
        {"zz-basic-hit-worth", uu_zz_bhw, &uuzzbhw, 0, 0, 0},
        {"advance-needed-to-research", aa_needed_to_research, &aaneededtoresearch, 0, 0, 1},
    };
    for (const Named &t : named) {
        const tabledefn &row = tabledefns[table_index(t.name)];
        EXPECT_EQ(row.getter, t.getter) << t.name;
        EXPECT_EQ(row.table, t.block) << t.name;
        EXPECT_EQ(row.dflt, t.dflt) << t.name;
        EXPECT_EQ(row.lo, t.lo) << t.name;
        EXPECT_EQ(row.hi, t.hi) << t.name;
    }
    // The first two constants repeat row defaults checked above: 0 for damage and 1 for
    // mp-to-enter-terrain.
    EXPECT_EQ(constuudamage, 0);
    EXPECT_EQ(constutmptoenter, 1);
    EXPECT_EQ(constuuacptoattack, 1);
    // These limits default to the top of the int16_t range that a cell can hold.
    const int limits[] = {tabledefns[table_index("size-limit-without-advance")].dflt,
                          tabledefns[table_index("size-limit-without-occupant")].dflt,
                          tabledefns[table_index("productivity-max")].dflt};
    for (int v : limits)
        EXPECT_EQ(v, 32767);
}

// Every table, allocated over kinds of different sizes, reads back through
// its getter exactly what was stored into its block through its row.
TEST_F(Tables, EveryAccessorReadsItsOwnBlock)
{
    // The four counts all differ, so a getter that used the wrong kind's count as its row length
    // would land on the wrong cell.
    make_types(3, 2, 5, 4);
    // The order is unit, material, terrain, advance, which is the numbering that index1 and index2
    // use.
    const int counts[4] = {3, 2, 5, 4};
    for (int k = 0; tabledefns[k].name != nullptr; ++k)
        allocate_table(k, 0);
    EXPECT_TRUE(headless::reports().empty());
    for (int k = 0; tabledefns[k].name != nullptr; ++k) {
        const tabledefn &row = tabledefns[k];
        ASSERT_NE(*row.table, nullptr) << row.name;
        int nr = counts[row.index1], nc = counts[row.index2];
        for (int i = 0; i < nr; ++i) {
            // Cells lie row by row, nc to a row. With at most 5 rows and 5 columns, i * 7 + j is
            // distinct within a table and stays at or below 32, so steps of 50 keep the tables
            // apart. Table 2, row 1, column 3 gets 100 + 7 + 3 = 110.
            for (int j = 0; j < nc; ++j)
                (*row.table)[i * nc + j] = static_cast<int16_t>(k * 50 + i * 7 + j);
        }
    }
    // Reading starts only after every block is filled. If two tables overlapped, the later writes
    // would have replaced the earlier values and the comparison would fail.
    for (int k = 0; tabledefns[k].name != nullptr; ++k) {
        const tabledefn &row = tabledefns[k];
        int nr = counts[row.index1], nc = counts[row.index2];
        for (int i = 0; i < nr; ++i) {
            for (int j = 0; j < nc; ++j)
                ASSERT_EQ(row.getter(i, j), k * 50 + i * 7 + j) << row.name << " " << i << "," << j;
        }
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Tables, UnallocatedTablesReadTheirDefaults)
{
    make_types(3, 2, 4, 2);
    for (int k = 0; tabledefns[k].name != nullptr; ++k) {
        const tabledefn &row = tabledefns[k];
        // The loops cover just the valid indices, so each read must answer the row's default
        // without a warning.
        int nr = numtypes_from_index_type(row.index1), nc = numtypes_from_index_type(row.index2);
        for (int i = 0; i < nr; ++i) {
            for (int j = 0; j < nc; ++j)
                ASSERT_EQ(row.getter(i, j), row.dflt) << row.name;
        }
    }
    EXPECT_EQ(uu_acp_to_attack(2, 1), 1);
    EXPECT_EQ(uu_hit(0, 2), 0);
    EXPECT_EQ(ut_mp_to_enter(1, 3), 1);
    EXPECT_EQ(ut_productivity(2, 0), 100);
    EXPECT_EQ(ut_favored(0, 1), 100);
    // Reading closes nothing.
    EXPECT_EQ(canaddutype, 1);
    EXPECT_EQ(canaddttype, 1);
    EXPECT_TRUE(headless::reports().empty());
}

// The second argument of allocate_table decides what happens to a table that already exists: 0
// keeps its block and cells, 1 puts the default back in every cell.
TEST_F(Tables, AllocationKeepsOrResetsCells)
{
    make_types(3, 0, 4, 0);
    int n = table_index("mp-to-enter-terrain");
    allocate_table(n, 0);
    int16_t *block = utmptoenter;
    ASSERT_NE(block, nullptr);
    // Three units by four terrains make 12 cells, and a new block starts with the row's default of
    // 1 in each.
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(block[c], 1);
    block[11] = 77;
    block[0] = 5;
    EXPECT_EQ(ut_mp_to_enter(2, 3), 77);  // cell 2 * 4 + 3
    EXPECT_EQ(ut_mp_to_enter(0, 0), 5);
    EXPECT_EQ(ut_mp_to_enter(1, 3), 1);

    // Asking again without a reset must be harmless: same block, same stored 77.
    allocate_table(n, 0);
    EXPECT_EQ(utmptoenter, block);
    EXPECT_EQ(ut_mp_to_enter(2, 3), 77);

    // After a reset only the contents are promised. The test reads the block through the global
    // again and does not require the old address.
    allocate_table(n, 1);
    ASSERT_NE(utmptoenter, nullptr);
    for (int u = 0; u < 3; ++u) {
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(ut_mp_to_enter(u, t), 1);
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Tables, DiceValuesComeBackUnchanged)
{
    make_types(2, 0, 0, 0);
    allocate_table(table_index("damage"), 0);
    int dice = make_dice(2, 6, 1);
    ASSERT_TRUE(is_dice(dice));
    // Two unit types give rows of two cells, so row 1, column 0 is cell 2. The encoded dice value
    // must survive the narrowing to int16_t.
    uudamage[1 * 2 + 0] = static_cast<int16_t>(dice);
    EXPECT_EQ(uu_damage(1, 0), dice);
    allocate_table(table_index("tp-damage"), 0);
    // A plain negative number must keep its sign on the way back through int.
    uutpdamage[0] = -3;
    EXPECT_EQ(uu_tp_damage(0, 0), -3);
}

// If either kind of a table has no types, allocation warns and stops before it changes anything,
// including the kind that does have types.
TEST_F(Tables, NoTypesOfAKindLeavesTheTableAndTheKindsAlone)
{
    make_types(3, 0, 0, 0);
    allocate_table(table_index("base-production"), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{
                                  "Can't allocate the base-production table, no material types defined"}));
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunWarning);
    EXPECT_EQ(umbaseproduction, nullptr);
    EXPECT_EQ(canaddutype, 1);
    EXPECT_EQ(canaddmtype, 1);
    // Closing the unit types would have made this array, so a null pointer shows that the units
    // were not closed before the empty material kind was noticed.
    EXPECT_EQ(tmp_u_array, nullptr);

    // An empty row kind is named, and only it.
    headless::clear();
    allocate_table(table_index("change-on-exhaustion-chance"), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{
                                  "Can't allocate the change-on-exhaustion-chance table, no terrain types defined"}));
    EXPECT_EQ(canaddttype, 1);

    // The types can still grow, and the table then allocates.
    make_types(0, 2, 0, 0);
    headless::clear();
    allocate_table(table_index("base-production"), 0);
    EXPECT_TRUE(headless::reports().empty());
    ASSERT_NE(umbaseproduction, nullptr);
    // With two materials now, unit 2 and material 1 share cell 5, the last of the six.
    umbaseproduction[2 * 2 + 1] = 9;
    EXPECT_EQ(um_base_production(2, 1), 9);
}

TEST_F(Tables, AllocationClosesItsTwoKinds)
{
    make_types(2, 2, 3, 2);
    // The subtype is set before any terrain table is allocated, because closing the terrain types
    // sorts them into classes by this field.
    ttypes[1].subtype = 1;
    // Both sides of this table are materials, so a single kind closes and the other three stay
    // open.
    allocate_table(table_index("conversion"), 0);  // material-material
    EXPECT_EQ(canaddmtype, 0);
    EXPECT_EQ(canaddutype, 1);
    EXPECT_EQ(canaddttype, 1);
    EXPECT_EQ(canaddatype, 1);

    allocate_table(table_index("mp-to-enter-terrain"), 0);  // unit-terrain
    EXPECT_EQ(canaddutype, 0);
    EXPECT_EQ(canaddttype, 0);
    EXPECT_NE(tmp_u_array, nullptr);
    EXPECT_NE(tmp_t_array, nullptr);
    // Closing the terrains also classified them: types 0 and 2 have subtype 0 and count as cells,
    // while type 1 is the one bord type and heads that chain.
    EXPECT_EQ(numcelltypes, 2);
    EXPECT_EQ(numbordtypes, 1);
    EXPECT_EQ(first_bord_type, 1);
    EXPECT_EQ(canaddatype, 1);

    allocate_table(table_index("advance-needed-to-research"), 0);  // advance-advance
    EXPECT_EQ(canaddatype, 0);
}

// Once a kind is closed, or holds 32767 types, no type of it is made, and
// every accessor keeps to the arrays sized before.
TEST_F(Tables, ClosedKindsRefuseNewTypes)
{
    make_types(3, 2, 4, 2);
    allocate_table(table_index("mp-to-enter-terrain"), 0);
    allocate_table(table_index("conversion"), 0);
    allocate_table(table_index("advance-needed-to-research"), 0);
    utmptoenter[2 * 4 + 3] = 44;
    headless::clear();
    // A closed kind refuses with -1 and no report, unlike a full kind, which also warns.
    EXPECT_EQ(create_unit_type(), -1);
    EXPECT_EQ(create_material_type(), -1);
    EXPECT_EQ(create_terrain_type(), -1);
    EXPECT_EQ(create_advance_type(), -1);
    EXPECT_EQ(numutypes, 3);
    EXPECT_EQ(nummtypes, 2);
    EXPECT_EQ(numttypes, 4);
    EXPECT_EQ(numatypes, 2);
    EXPECT_TRUE(headless::reports().empty());
    EXPECT_EQ(ut_mp_to_enter(2, 3), 44);
    // An index equal to the count gets the default 1 and a warning. The check must be made on each
    // index separately: (0, 4) would compute cell 4, which lies inside the block but belongs to
    // unit 1, terrain 0.
    EXPECT_EQ(ut_mp_to_enter(3, 0), 1);
    EXPECT_EQ(ut_mp_to_enter(0, 4), 1);
    EXPECT_EQ(mm_conversion(2, 0), 0);
    EXPECT_EQ(aa_needed_to_research(0, 2), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Bad utype 3", "Bad ttype 4", "Bad mtype 2",
                                                         "Bad atype 2"}));
}

TEST_F(Tables, FullKindsRefuseNewTypes)
{
    struct Full {
        int (*create)();
        int16_t *count;
        const char *warning;
    };
    const Full kinds[] = {
        {create_unit_type, &numutypes, "Too many unit types, at most 32767"},
        {create_material_type, &nummtypes, "Too many material types, at most 32767"},
        {create_terrain_type, &numttypes, "Too many terrain types, at most 32767"},
        {create_advance_type, &numatypes, "Too many advance types, at most 32767"},
    };
    for (const Full &k : kinds) {
        // Creation has to pass through many capacity doublings here and still hand out consecutive
        // indices. 32767 is the largest count an int16_t can hold.
        for (int i = 0; i < 32767; ++i)
            ASSERT_EQ(k.create(), i);
        headless::clear();
        // The refusal leaves the count alone and makes exactly one report, of the kind used for
        // initialisation warnings.
        EXPECT_EQ(k.create(), -1);
        EXPECT_EQ(*k.count, 32767);
        ASSERT_EQ(headless::reports().size(), 1u);
        EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::InitWarning);
        EXPECT_EQ(headless::reports()[0].text, k.warning);
    }
    // The last type reads, one past it is refused.
    headless::clear();
    // This record was created but not defaulted, so its speed is stored by hand. The index one
    // higher answers the row default of 100 instead.
    utypes[32766].speed = 3;
    EXPECT_EQ(u_speed(32766), 3);
    EXPECT_EQ(u_speed(32767), 100);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Bad utype 32767"}));
}

TEST_F(Tables, BadIndicesWarnAndAnswerTheDefault)
{
    make_types(5, 0, 2, 0);
    headless::clear();
    // Indices are checked even while the table has no block.
    EXPECT_EQ(uu_damage(5, 0), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Bad utype 5"}));

    // Each cell of both tables gets 9, which differs from their default of 1, so a bad index that
    // reached a cell would show.
    allocate_table(table_index("acp-to-attack"), 0);
    for (int c = 0; c < 25; ++c)
        uuacptoattack[c] = 9;
    allocate_table(table_index("mp-to-enter-terrain"), 0);
    for (int c = 0; c < 10; ++c)
        utmptoenter[c] = 9;
    struct Case {
        int (*getter)(int, int);
        int i, j, want;
        std::vector<std::string> warnings;
    };
    // Some bad pairs still compute a cell inside the block, such as (0, 5), which is cell 5 of the
    // 5 by 5 table. When both indices are bad, both are reported, the row index first.
    const Case cases[] = {
        {uu_acp_to_attack, 5, 0, 1, {"Bad utype 5"}},
        {uu_acp_to_attack, 0, 5, 1, {"Bad utype 5"}},
        {uu_acp_to_attack, -1, 4, 1, {"Bad utype -1"}},
        {uu_acp_to_attack, 4, 4, 9, {}},
        {ut_mp_to_enter, 4, 2, 1, {"Bad ttype 2"}},
        {ut_mp_to_enter, 4, -1, 1, {"Bad ttype -1"}},
        {ut_mp_to_enter, 7, -3, 1, {"Bad utype 7", "Bad ttype -3"}},
        {ut_mp_to_enter, 4, 1, 9, {}},
    };
    for (const Case &c : cases) {
        headless::clear();
        EXPECT_EQ(c.getter(c.i, c.j), c.want) << c.i << "," << c.j;
        EXPECT_EQ(report_texts(), c.warnings) << c.i << "," << c.j;
    }
}

// The two indices are the nearest ones outside the valid range, and NUMTABLES is the row with the
// null name. Neither may close a kind, even though all four have types.
TEST_F(Tables, BadTableIndexAllocatesNothing)
{
    make_types(2, 2, 2, 2);
    allocate_table(-1, 0);
    allocate_table(NUMTABLES, 1);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{
                                  "Bad table index -1",
                                  "Bad table index " + std::to_string(NUMTABLES)}));
    EXPECT_EQ(canaddutype, 1);
    EXPECT_EQ(canaddmtype, 1);
    EXPECT_EQ(canaddttype, 1);
    EXPECT_EQ(canaddatype, 1);
}

}  // namespace
