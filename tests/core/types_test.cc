// Type records, property rows and accessors, creation, doubling, bad indices
// and the classification of terrain types.
#include "core/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/core/types_support.h"

namespace {

using types_test::fresh_types;
using types_test::report_texts;

// What differs between the four kinds, for table-driven tests.
struct Kind {
    const char *name;
    // The rows end at one whose name is null.
    const propertydefn *rows;
    int (*create)();
    // Writes the defaults into a record that already exists; create alone leaves it zero.
    void (*fill)(int);
    // The count and the capacity are held as pointers, so a test sees them change as it creates
    // types.
    int16_t *count;
    int32_t *capacity;
    // The capacity that fresh_types sets, which holds until the first doubling.
    int32_t start_capacity;
    // A function rather than a stored address, because the record array moves when it grows. Ask
    // again after a create instead of keeping the result.
    char *(*record)(int);
    const char *bad_format;
};

// These four return a record as bytes, so that a row's offset can be added to it directly. They do
// no index check.
char *urec(int i) { return reinterpret_cast<char *>(&utypes[i]); }
char *mrec(int i) { return reinterpret_cast<char *>(&mtypes[i]); }
char *trec(int i) { return reinterpret_cast<char *>(&ttypes[i]); }
char *arec(int i) { return reinterpret_cast<char *>(&atypes[i]); }

// The order matters: tests pair this array by position with arrays of record sizes and of expected
// defaults.
const Kind kinds[] = {
    {"unit", utypedefns, create_unit_type, default_unit_type, &numutypes, &curmaxutypes, 100,
     urec, "Bad utype %d"},
    {"material", mtypedefns, create_material_type, default_material_type, &nummtypes,
     &curmaxmtypes, 20, mrec, "Bad mtype %d"},
    {"terrain", ttypedefns, create_terrain_type, default_terrain_type, &numttypes,
     &curmaxttypes, 40, trec, "Bad ttype %d"},
    {"advance", atypedefns, create_advance_type, default_advance_type, &numatypes,
     &curmaxatypes, 200, arec, "Bad atype %d"},
};

int row_count(const propertydefn *rows)
{
    int n = 0;
    while (rows[n].name != nullptr)
        ++n;
    return n;
}

// Answers the first row with the name, or -1. Because it is the first match, comparing the result
// with a row's own index also exposes duplicate names.
int position(const propertydefn *rows, const char *name)
{
    for (int i = 0; rows[i].name != nullptr; ++i) {
        if (strcmp(rows[i].name, name) == 0)
            return i;
    }
    return -1;
}

// A missing name records a failure and then falls back to row 0, so the returned reference is
// valid either way.
const propertydefn &row_named(const propertydefn *rows, const char *name)
{
    int i = position(rows, name);
    EXPECT_GE(i, 0) << name;
    return rows[i < 0 ? 0 : i];
}

// Writes a number field through the row's offset alone, without naming the struct member, so a
// test can check the offset against the getter.
void store16(char *record, const propertydefn &row, int16_t v) { memcpy(record + row.offset, &v, 2); }
// Reads the raw two bytes, going past the getter and its index check.
int16_t load16(const char *record, const propertydefn &row)
{
    int16_t v;
    memcpy(&v, record + row.offset, 2);
    return v;
}

using Types = types_test::TypesTest;

// Every row has one getter, a doc, and defaults and bounds that fit its kind.
// (Counts, sums and positions are golden figures of the vocabulary data test.)
TEST(TypeRows, EveryRowIsConsistent)
{
    const std::pair<const propertydefn *, int> tables[] = {
        {utypedefns, NUMUTYPEPROPS},
        {mtypedefns, NUMMTYPEPROPS},
        {ttypedefns, NUMTTYPEPROPS},
        {atypedefns, NUMATYPEPROPS},
    };
    for (const auto &[rows, count] : tables) {
        SCOPED_TRACE(rows[0].name);
        ASSERT_EQ(row_count(rows), count);
        for (int i = 0; i < count; ++i) {
            const propertydefn &row = rows[i];
            SCOPED_TRACE(row.name);
            // Each comparison adds 0 or 1. The getter that is set also tells what the field holds,
            // so a row with none or two would have no clear type.
            int set = (row.intgetter != nullptr) + (row.strgetter != nullptr) +
                      (row.objgetter != nullptr);
            EXPECT_EQ(set, 1);
            ASSERT_NE(row.doc, nullptr);
            // The first row with this name must be this one, so no name occurs twice within a
            // kind.
            EXPECT_EQ(position(rows, row.name), i);
            if (row.intgetter != nullptr) {
                EXPECT_LE(row.lo, row.dflt);
                EXPECT_LE(row.dflt, row.hi);
                EXPECT_EQ(row.dfltstr, nullptr);
            } else {
                // Bounds and the numeric default mean nothing for text and object rows and must
                // stay zero.
                EXPECT_EQ(row.lo, 0);
                EXPECT_EQ(row.hi, 0);
                EXPECT_EQ(row.dflt, 0);
                // Text rows must hold the shared empty text itself, compared by address. Object
                // rows have no default here.
                if (row.strgetter != nullptr)
                    EXPECT_EQ(row.dfltstr, shared_empty_text);
                else
                    EXPECT_EQ(row.dfltstr, nullptr);
            }
        }
    }
}

TEST(TypeRows, OffsetsFollowRowOrderAndTileTheRecord)
{
    const size_t sizes[] = {sizeof(utype), sizeof(mtype), sizeof(ttype), sizeof(atype)};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(kinds[k].name);
        const propertydefn *rows = kinds[k].rows;
        size_t end = 0;
        for (int i = 0; rows[i].name != nullptr; ++i) {
            // A number takes two bytes, while text and object fields hold a pointer.
            size_t width = rows[i].intgetter != nullptr ? sizeof(int16_t) : sizeof(void *);
            // Each field starts after the previous one, in row order.
            EXPECT_GE(static_cast<size_t>(rows[i].offset), end) << rows[i].name;
            // The offset must be a multiple of the field's own width, which keeps each field
            // aligned.
            EXPECT_EQ(rows[i].offset % width, 0u) << rows[i].name;
            end = static_cast<size_t>(rows[i].offset) + width;
        }
        EXPECT_LE(end, sizes[k]);
        // Only tail padding smaller than a pointer may remain. With 8-byte pointers, a last number
        // ending at 42 in a 48-byte record passes, since 50 is above 48; a further pointer field
        // without a row would fail.
        EXPECT_GT(end + sizeof(void *), sizes[k]);  // nothing after the last field
    }
}

// A distinct value stored through every row's offset reads back through that
// row's own getter, for each kind.
TEST_F(Types, EveryAccessorReadsItsOwnRowsField)
{
    std::vector<std::string> texts;
    texts.reserve(200);
    // One object for each row position, reused for every kind, so a kind may have at most 200
    // rows.
    std::vector<a_obj *> objs;
    for (int i = 0; i < 200; ++i)
        objs.push_back(new_object());
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const propertydefn *rows = kind.rows;
        int n = row_count(rows);
        // Three records let the middle one be checked with a neighbour on each side.
        for (int t = 0; t < 3; ++t)
            ASSERT_EQ(kind.create(), t);
        // Type 1 gets the values; types 0 and 2 stay zero on either side.
        char *rec = kind.record(1);
        texts.clear();
        // All the texts are built before any address is taken from them, and they stay unchanged
        // until the getters have been checked.
        for (int i = 0; i < n; ++i)
            texts.push_back(std::string(kind.name) + "-" + rows[i].name);
        // The numbers are distinct and never zero: row 0 gets -1000 and row 2 gets -1074. A getter
        // reading another number field, or an untouched record, therefore cannot match by chance.
        for (int i = 0; i < n; ++i) {
            if (rows[i].intgetter != nullptr)
                store16(rec, rows[i], static_cast<int16_t>(-1000 - 37 * i));
            else if (rows[i].strgetter != nullptr) {
                const char *p = texts[i].c_str();
                // This copies the pointer, not the characters, so the getter must later return
                // this very address.
                memcpy(rec + rows[i].offset, &p, sizeof p);
            } else {
                a_obj *p = objs[i];
                memcpy(rec + rows[i].offset, &p, sizeof p);
            }
        }
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(rows[i].name);
            if (rows[i].intgetter != nullptr) {
                EXPECT_EQ(rows[i].intgetter(1), -1000 - 37 * i);
                // The neighbours still read zero, which would fail if a store had spilled over or
                // a getter had used the wrong record.
                EXPECT_EQ(rows[i].intgetter(0), 0);
                EXPECT_EQ(rows[i].intgetter(2), 0);
            } else if (rows[i].strgetter != nullptr) {
                // Both sides are char pointers, so this compares addresses and not text.
                EXPECT_EQ(rows[i].strgetter(1), texts[i].c_str());
                EXPECT_EQ(rows[i].strgetter(0), nullptr);
            } else {
                EXPECT_EQ(rows[i].objgetter(1), objs[i]);
                EXPECT_EQ(rows[i].objgetter(2), nullptr);
            }
        }
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Types, NamedAccessorsMatchTheirRows)
{
    // Both units are defaulted, but the types of the other kinds below stay zero except for the
    // fields set by hand.
    for (int u = 0; u < 2; ++u) {
        create_unit_type();
        default_unit_type(u);
    }
    create_material_type();
    create_terrain_type();
    create_advance_type();
    // Member names and getter names often differ, as with acp_per_turn and u_acp, so these pairs
    // are written out instead of being looked up through the rows.
    utypes[1].acp_per_turn = 7;
    utypes[1].parts_max = 9;
    utypes[1].char_ = "x";
    utypes[1].name = "Infantry";
    utypes[1].name_internal = "infantry";
    mtypes[0].name = "fuel";
    ttypes[0].name = "plains";
    ttypes[0].temperature_average = -40;
    ttypes[0].zz_fr = 12;
    atypes[0].name = "wheel";
    EXPECT_EQ(u_acp(1), 7);
    EXPECT_EQ(u_parts(1), 9);
    EXPECT_STREQ(u_uchar(1), "x");
    EXPECT_STREQ(u_type_name(1), "Infantry");
    EXPECT_STREQ(u_internal_name(1), "infantry");
    EXPECT_STREQ(m_type_name(0), "fuel");
    EXPECT_STREQ(t_type_name(0), "plains");
    EXPECT_EQ(t_temp_avg(0), -40);
    EXPECT_EQ(t_fraction(0), 12);
    EXPECT_STREQ(a_type_name(0), "wheel");
    // The same link is checked from the row's side: looking up a property by its name must give
    // exactly this function.
    EXPECT_EQ(row_named(utypedefns, "acp-per-turn").intgetter, &u_acp);
    EXPECT_EQ(row_named(utypedefns, "char").strgetter, &u_uchar);
    EXPECT_EQ(row_named(mtypedefns, "char").strgetter, &m_char);
    EXPECT_EQ(row_named(ttypedefns, "char").strgetter, &t_char);
    EXPECT_EQ(row_named(utypedefns, "notes").objgetter, &u_notes);
    EXPECT_EQ(row_named(ttypedefns, "subtype").intgetter, &t_subtype);
}

TEST(TypeRows, BoundsOfNote)
{
    struct Bound {
        const propertydefn *rows;
        const char *name;
        int lo, hi;
    };
    // Equal bounds, as for zz-sw, admit a single value. The range 0 to 3 for subtype matches the
    // four classes that closing the terrain types counts.
    const Bound bounds[] = {
        {utypedefns, "available", -32768, 32767}, {utypedefns, "courage-min", -100, 100},
        {utypedefns, "courage-max", -100, 100},   {utypedefns, "opinion-min", -100, 100},
        {utypedefns, "opinion-max", -100, 100},   {utypedefns, "hp-max", 1, 32767},
        {utypedefns, "parts-max", 1, 32767},      {utypedefns, "zz-sw", 0, 0},
        {atypedefns, "rp", 1, 32767},             {ttypedefns, "elevation-min", -32768, 32767},
        {ttypedefns, "elevation-max", -32768, 32767},
        {ttypedefns, "temperature-average", -32768, 32767},
        {ttypedefns, "temperature-max", -32768, 32767},
        {ttypedefns, "temperature-min", -32768, 32767},
        {ttypedefns, "subtype", 0, 3},
    };
    for (const Bound &b : bounds) {
        const propertydefn &row = row_named(b.rows, b.name);
        EXPECT_EQ(row.lo, b.lo) << b.name;
        EXPECT_EQ(row.hi, b.hi) << b.name;
    }
}

TEST_F(Types, FreshTypesReadTheirDefaults)
{
    // Every number not named here reads 0.
    const std::map<std::string, int> unit_defaults = {
        {"acp-max", -1},
        {"acp-per-turn-max", -1},
        {"acp-to-move", 1},
        {"assign-number", 1},
        {"auto-upgrade-to", -1},
        {"available", 1},
        {"country-units-max", -1},
        {"cp", 1},
        {"cxp-on-capture-effect", 100},
        {"direct-control", 1},
        {"hit-falloff-range", 32767},
        {"hp-max", 1},
        {"initial-seen-radius", 1},
        {"lost-vanish-chance", 10000},
        {"move-range", 1},
        {"mp-to-leave-world", -1},
        {"obsolete", -1},
        {"occupant-total-max", -1},
        {"point-value", 1},
        {"parts-max", 1},
        {"range", 1},
        {"speed", 100},
        {"speed-max", 32767},
        {"tech-per-turn-max", 32767},
        {"type-in-game-max", -1},
        {"type-per-side-max", -1},
        {"vision-range", 1},
        {"vision-bend", 100},
        {"wrecked-type", -1},
        {"minimal-size-goal", 12},
        {"minimal-sea-for-docks", 30},
        {"facility-total-max", -1},
        {"mobile-total-max", -1},
        {"ai-tactical-range", 4},
        {"ai-war-garrison", 1},
        {"full-cxp-affects-attack", 100},
        {"full-cxp-affects-defense", 100},
    };
    // Empty on purpose: every number property of a material defaults to 0.
    const std::map<std::string, int> material_defaults = {};
    const std::map<std::string, int> terrain_defaults = {
        {"capacity", 1},    {"country-growth-chance", 100}, {"country-terrain-max", -1},
        {"occurrence", 1},  {"people-max", -1},
    };
    const std::map<std::string, int> advance_defaults = {{"rp", 1}};
    // Same order as the kinds array, since both are indexed by k.
    const std::map<std::string, int> *expected[] = {&unit_defaults, &material_defaults,
                                                    &terrain_defaults, &advance_defaults};
    for (int k = 0; k < 4; ++k) {
        const Kind &kind = kinds[k];
        SCOPED_TRACE(kind.name);
        // Only record 1 is filled. Record 0 stays as created and shows that defaults come from the
        // fill call and not from creation.
        ASSERT_EQ(kind.create(), 0);
        ASSERT_EQ(kind.create(), 1);
        kind.fill(1);
        int named = 0;
        for (const propertydefn *row = kind.rows; row->name != nullptr; ++row) {
            SCOPED_TRACE(row->name);
            if (row->intgetter != nullptr) {
                auto it = expected[k]->find(row->name);
                int want = it == expected[k]->end() ? 0 : it->second;
                // Counts the expected names that were met. The check after the loop then fails if
                // the map holds a name that no number row has, which would otherwise go unnoticed.
                named += it != expected[k]->end();
                EXPECT_EQ(row->intgetter(1), want);
                EXPECT_EQ(row->intgetter(0), 0);  // created, not defaulted
            } else if (row->strgetter != nullptr) {
                // The address is compared, so a separate empty string would not pass.
                EXPECT_EQ(row->strgetter(1), shared_empty_text);
                EXPECT_EQ(row->strgetter(0), nullptr);
            } else {
                EXPECT_EQ(row->objgetter(1), lispnil);
                EXPECT_EQ(row->objgetter(0), nullptr);
            }
        }
        EXPECT_EQ(named, static_cast<int>(expected[k]->size()));
    }
    EXPECT_EQ(u_speed(1), 100);
    EXPECT_EQ(u_hp_max(1), 1);
    EXPECT_EQ(u_acp(1), 0);
    EXPECT_STREQ(u_type_name(1), "");
    EXPECT_EQ(u_notes(1), lispnil);
    EXPECT_EQ(t_subtype(1), 0);
    EXPECT_EQ(a_rp(1), 1);
    // One shared empty text for every string property of every kind.
    EXPECT_EQ(u_help(1), m_help(1));
    // Comparing pointers across kinds shows that the empty text is not one copy per kind.
    EXPECT_EQ(t_image_name(1), a_image_name(1));
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Types, CreationCountsUpAndDoublingKeepsEarlierRecords)
{
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const propertydefn *rows = kind.rows;
        int n = row_count(rows);
        int cap = kind.start_capacity;
        // The loop below must fill the array exactly, so the starting capacity is confirmed first.
        ASSERT_EQ(*kind.capacity, cap);
        for (int t = 0; t < cap; ++t) {
            ASSERT_EQ(kind.create(), t);
            kind.fill(t);
            // Mark every number field of the record with its type.
            for (int i = 0; i < n; ++i) {
                // The mark t * 3 + i replaces the default in each number field; type 5, row 2
                // holds 17. Text and object fields keep their defaults, and all of them must
                // survive the move.
                if (rows[i].intgetter != nullptr)
                    store16(kind.record(t), rows[i], static_cast<int16_t>(t * 3 + i));
            }
        }
        // Filling the last slot does not grow the array; only the next create does.
        EXPECT_EQ(*kind.capacity, cap);
        // Kept only to compare addresses. The create that follows moves the records, so this
        // pointer must not be read through afterwards.
        char *before = kind.record(0);
        ASSERT_EQ(kind.create(), cap);
        // For units, the 101st create takes the capacity from 100 to 200, while the count rises by
        // just one.
        EXPECT_EQ(*kind.capacity, 2 * cap);
        EXPECT_NE(kind.record(0), before);
        EXPECT_EQ(*kind.count, cap + 1);
        for (int t = 0; t < cap; ++t) {
            for (int i = 0; i < n; ++i) {
                // Every earlier record is read through its getters, so this checks both the copied
                // contents and that the getters follow the array to its new place.
                if (rows[i].intgetter != nullptr)
                    ASSERT_EQ(rows[i].intgetter(t), t * 3 + i) << t << " " << rows[i].name;
                else if (rows[i].strgetter != nullptr)
                    ASSERT_EQ(rows[i].strgetter(t), shared_empty_text);
                else
                    ASSERT_EQ(rows[i].objgetter(t), lispnil);
            }
        }
        // The new record is zero until it is defaulted.
        for (int i = 0; i < n; ++i) {
            if (rows[i].intgetter != nullptr) {
                EXPECT_EQ(load16(kind.record(cap), rows[i]), 0);
            }
        }
    }
}

// Bad indices: one warning each, the row's default, and no read outside the
// array (the array is exactly full, so index == count is past its end).
TEST_F(Types, BadIndexWarnsOnceAndAnswersTheDefault)
{
    // The stored speed and name differ from the defaults 100 and empty text, so an answer taken
    // from a real record could not pass for the default.
    for (int t = 0; t < 100; ++t) {
        create_unit_type();
        default_unit_type(t);
        utypes[t].speed = 5;
        utypes[t].name = "tank";
    }
    for (int t = 0; t < 20; ++t)
        create_material_type();
    for (int t = 0; t < 40; ++t)
        create_terrain_type();
    for (int t = 0; t < 200; ++t)
        create_advance_type();
    // Confirms that the unit array is full, as the cases below depend on it.
    ASSERT_EQ(curmaxutypes, numutypes);

    // Each case is a function because the getters return different types. The calls run later, so
    // numutypes is read at that point and is 100. The indices include the first one past each end
    // and the limits of int16_t.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { EXPECT_EQ(u_speed(-1), 100); }, "Bad utype -1"},
        {[] { EXPECT_EQ(u_speed(numutypes), 100); }, "Bad utype 100"},
        {[] { EXPECT_EQ(u_hp_max(32767), 1); }, "Bad utype 32767"},
        {[] { EXPECT_EQ(u_acp_max(-32768), -1); }, "Bad utype -32768"},
        {[] { EXPECT_EQ(u_type_name(100), shared_empty_text); }, "Bad utype 100"},
        {[] { EXPECT_EQ(u_notes(-5), lispnil); }, "Bad utype -5"},
        {[] { EXPECT_EQ(m_people(20), 0); }, "Bad mtype 20"},
        {[] { EXPECT_EQ(m_help(-1), shared_empty_text); }, "Bad mtype -1"},
        {[] { EXPECT_EQ(t_capacity(40), 1); }, "Bad ttype 40"},
        {[] { EXPECT_EQ(t_country_max(-2), -1); }, "Bad ttype -2"},
        {[] { EXPECT_EQ(t_notes(41), lispnil); }, "Bad ttype 41"},
        {[] { EXPECT_EQ(a_rp(200), 1); }, "Bad atype 200"},
        {[] { EXPECT_EQ(a_type_name(-1), shared_empty_text); }, "Bad atype -1"},
    };
    // Reports are cleared before each call, so exactly one must come from that call.
    for (const auto &[call, warning] : cases) {
        headless::clear();
        call();
        ASSERT_EQ(headless::reports().size(), 1u) << warning;
        EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunWarning);
        EXPECT_EQ(headless::reports()[0].text, warning);
    }
    headless::clear();
    // The last and the first valid index still reach their records and stay silent.
    EXPECT_EQ(u_speed(99), 5);
    EXPECT_STREQ(u_type_name(0), "tank");
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Types, DefaultingABadIndexWarnsAndWritesNothing)
{
    create_unit_type();
    default_unit_type(1);
    default_unit_type(-1);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Bad utype 1", "Bad utype -1"}));
    // Record 1 is beyond the count but inside the starting capacity of 100, so it can be
    // inspected. A speed of 100 there would mean the refused call had written defaults.
    EXPECT_EQ(utypes[0].speed, 0);
    EXPECT_EQ(utypes[1].speed, 0);
}

// This test has no fixture, so it sets the four global counts by hand and must put them back to 0
// before it ends.
TEST(TypeKinds, NamesAndCounts)
{
    const char *names[] = {"unit", "material", "terrain", "advance"};
    for (int k = 0; k < 4; ++k)
        EXPECT_STREQ(index_type_name(k), names[k]);
    // Kind numbers outside 0 to 3 fall through to the last kind, for the name here and for the
    // count below.
    EXPECT_STREQ(index_type_name(9), "advance");
    EXPECT_STREQ(index_type_name(-1), "advance");
    numutypes = 3;
    nummtypes = 4;
    numttypes = 5;
    numatypes = 6;
    EXPECT_EQ(numtypes_from_index_type(0), 3);
    EXPECT_EQ(numtypes_from_index_type(1), 4);
    EXPECT_EQ(numtypes_from_index_type(2), 5);
    EXPECT_EQ(numtypes_from_index_type(3), 6);
    EXPECT_EQ(numtypes_from_index_type(9), 6);
    numutypes = nummtypes = numttypes = numatypes = 0;
}

// Follows the links from the first type until a negative index ends the chain. The cap of 100
// entries makes a chain that loops fail a comparison instead of hanging the test.
std::vector<int> chain(int first, const int16_t *next)
{
    std::vector<int> out;
    for (int t = first; t >= 0 && out.size() < 100; t = next[t])
        out.push_back(t);
    return out;
}

// Makes one terrain type per entry. On a fresh type system the position in the list is the type's
// index.
void make_terrain(const std::vector<int> &subtypes)
{
    for (int s : subtypes) {
        int t = create_terrain_type();
        default_terrain_type(t);
        // Set after defaulting, which would otherwise put the subtype back to 0.
        ttypes[t].subtype = static_cast<int16_t>(s);
    }
}

TEST_F(Types, TerrainClassesAndChains)
{
    // Subtype 0 counts as cell, 1 as bord, 2 as conn and 3 as coat. The auxt chain links each type
    // of the last three classes in index order, here 1, 3, 4 and 5.
    make_terrain({0, 1, 0, 3, 2, 1});
    disallow_more_terrain_types();
    EXPECT_EQ(canaddttype, 0);
    EXPECT_EQ(numcelltypes, 2);
    EXPECT_EQ(numbordtypes, 2);
    EXPECT_EQ(numconntypes, 1);
    EXPECT_EQ(numcoattypes, 1);
    EXPECT_EQ(chain(first_auxt_type, next_auxt_type), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(chain(first_bord_type, next_bord_type), (std::vector<int>{1, 5}));
    EXPECT_EQ(chain(first_conn_type, next_conn_type), (std::vector<int>{4}));
    // The last member of each chain must hold -1, since that is what ends a walk.
    EXPECT_EQ(next_auxt_type[5], -1);
    EXPECT_EQ(next_bord_type[5], -1);
    EXPECT_EQ(next_conn_type[4], -1);
    ASSERT_NE(tmp_t_array, nullptr);
}

TEST_F(Types, SubtypesOutsideTheClassesJoinNothing)
{
    // Types 1 and 3 have subtypes 7 and -1, so they enter no count and no chain. The four counts
    // add up to 4 of the 6 types.
    make_terrain({0, 7, 2, -1, 0, 3});
    disallow_more_terrain_types();
    EXPECT_EQ(numcelltypes, 2);
    EXPECT_EQ(numbordtypes, 0);
    // A class without members has -1 as its first type, so a walk ends at once.
    EXPECT_EQ(first_bord_type, -1);
    EXPECT_EQ(numconntypes, 1);
    EXPECT_EQ(numcoattypes, 1);
    EXPECT_EQ(chain(first_auxt_type, next_auxt_type), (std::vector<int>{2, 5}));
    EXPECT_EQ(chain(first_conn_type, next_conn_type), (std::vector<int>{2}));
}

TEST_F(Types, SecondCloseReclassifiesWithoutNewArrays)
{
    make_terrain({0, 1, 0, 3, 2, 1});
    disallow_more_terrain_types();
    // The addresses are saved to show that the second close reuses these arrays.
    int32_t *tmp = tmp_t_array;
    int16_t *aux = next_auxt_type, *bord = next_bord_type, *conn = next_conn_type;
    // The subtypes become 2, 0, 0, 3, 2, 0. The new result needs counts and chains rebuilt from
    // nothing, because old links such as 1 to 5 no longer apply.
    ttypes[0].subtype = 2;
    ttypes[1].subtype = 0;
    ttypes[5].subtype = 0;
    disallow_more_terrain_types();
    EXPECT_EQ(tmp_t_array, tmp);
    EXPECT_EQ(next_auxt_type, aux);
    EXPECT_EQ(next_bord_type, bord);
    EXPECT_EQ(next_conn_type, conn);
    // Types 1, 2 and 5 are cells now, 0 and 4 are conn, and 3 is still coat. Adding to the old
    // counts would give higher numbers.
    EXPECT_EQ(numcelltypes, 3);
    EXPECT_EQ(numbordtypes, 0);
    EXPECT_EQ(numconntypes, 2);
    EXPECT_EQ(numcoattypes, 1);
    EXPECT_EQ(first_bord_type, -1);
    EXPECT_EQ(chain(first_auxt_type, next_auxt_type), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(chain(first_conn_type, next_conn_type), (std::vector<int>{0, 4}));
}

TEST_F(Types, ClosingUnitTypesMakesTheScratchArrayOnce)
{
    for (int t = 0; t < 5; ++t)
        create_unit_type();
    disallow_more_unit_types();
    EXPECT_EQ(canaddutype, 0);
    int32_t *tmp = tmp_u_array;
    ASSERT_NE(tmp, nullptr);
    // Writing one entry per unit type shows that the array covers all five.
    for (int t = 0; t < 5; ++t)
        tmp[t] = t;  // in bounds under the address checker
    // Reopened by hand so that the second call finds the kind open again. It must close it and
    // still keep the array it made before.
    canaddutype = 1;
    disallow_more_unit_types();
    EXPECT_EQ(canaddutype, 0);
    EXPECT_EQ(tmp_u_array, tmp);
}

}  // namespace
