// The golden figures of every vocabulary, in one table: how many rows each
// has, the breakdowns and sums of the definition rows, and the positions of
// rows that saved games and other tests rely on.  Each figure is computed
// from the rows themselves; the counts the engine derives from its .def files
// must agree with the rows the tables really have.  A new keyword, action or
// table moves exactly the figures of its vocabulary here and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "gdl/read.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/cmdline.h"
#include "setup/synth.h"
#include "ui/cmd.h"

namespace {

// Kinds of property and global rows, and the sums of their number rows.
struct row_figures {
    // The three kinds exclude each other, so together they must equal the vocabulary's row count:
    // for units 126 + 10 + 13 = 149. with_fn is counted apart from them and overlaps whichever
    // kind the row has.
    int numbers = 0, strings = 0, objects = 0, with_fn = 0;
    // Sums need 64 bits: the globals' hi values alone add up to 58000106307, far past the range of
    // a 32-bit int. Negative sums are normal, since many lo bounds lie below zero.
    int64_t sum_dflt = 0, sum_lo = 0, sum_hi = 0;
};

// Counts the kinds of a property or global row array and sums its number
// rows; global rows also count their default functions.
template <typename Row>
row_figures figures_of(const Row *rows)
{
    row_figures f;
    // The walk stops at the first row with a null name, so the array passed in must end with such
    // a row; no length is given.
    for (const Row *row = rows; row->name != nullptr; ++row) {
        // Decided at compile time for each Row type: a row type without a dfltfn member drops the
        // statement altogether, and with_fn stays 0. A plain if would not compile for such a type.
        if constexpr (requires { row->dfltfn; })
            f.with_fn += row->dfltfn != nullptr;
        // The getter that is set decides the kind. The integer getter is asked first, so it would
        // win if a row had both.
        if (row->intgetter != nullptr) {
            ++f.numbers;
            // Only number rows reach the sums; whatever a string or object row holds in these
            // fields never moves a golden figure.
            f.sum_dflt += row->dflt;
            f.sum_lo += row->lo;
            f.sum_hi += row->hi;
        } else if (row->strgetter != nullptr) {
            ++f.strings;
        } else {
            // A row with neither getter counts as an object, so no row is left out of the three
            // counts.
            ++f.objects;
        }
    }
    return f;
}

// Each call walks the whole array again, so a figure that needs one member still computes them
// all. That keeps the figures independent of each other and of their order.
row_figures property_figures(const propertydefn *rows) { return figures_of(rows); }

row_figures global_figures() { return figures_of(vardefns); }

// Unlike figures_of, this adds up every row without asking its kind. The counting members stay 0,
// so only the three sums of the result mean anything.
row_figures table_figures()
{
    row_figures f;
    for (const tabledefn *row = tabledefns; row->name != nullptr; ++row) {
        f.sum_dflt += row->dflt;
        f.sum_lo += row->lo;
        f.sum_hi += row->hi;
    }
    return f;
}

// Tables whose rows index kind r and columns kind c.
int64_t tables_of_kinds(int r, int c)
{
    // The order of the kinds matters: a unit-terrain table is not counted as terrain-unit. The
    // nine pairs listed in figures add up to 266, the number of table rows, so a table of a new
    // pair of kinds shows up as a gap between them.
    int n = 0;
    for (const tabledefn *row = tabledefns; row->name != nullptr; ++row)
        n += row->index1 == r && row->index2 == c;
    return n;
}

// The position of the n-th (from 0) table of dice values, or -1.
int64_t dice_table(int n)
{
    // The && lets n count down only on rows with a nonzero valtype. With n = 1, row 68 compares 1
    // with 0 and leaves n at 0; row 188 then compares equal and 188 is returned. Swapping the two
    // conditions would count every row.
    for (int i = 0; tabledefns[i].name != nullptr; ++i)
        if (tabledefns[i].valtype != 0 && n-- == 0)
            return i;
    // Reached when there are n or fewer dice tables. The figure for n = 2 expects this answer,
    // which pins the number of dice tables at exactly two.
    return -1;
}

// Counts the different texts that field gives for the rows. A result equal to the row count proves
// that no two rows share the value; the table figures use it this way, with 266 for both blocks
// and names.
template <typename Row, typename Field>
int64_t distinct(const Row *rows, Field field)
{
    // The set holds std::string, so equal texts at different addresses count once; a set of char
    // pointers would compare addresses instead.
    std::set<std::string> seen;
    for (int i = 0; row_name(rows[i]) != nullptr; ++i)
        seen.insert(field(rows[i]));
    return static_cast<int64_t>(seen.size());
}

// Keywords in rows 232 to 244 that do not sort between rows 231 and 245.
int64_t keywords_out_of_place()
{
    // The range has 13 rows and the golden figure is 12, so one row does sort between its
    // neighbours: "size" at 234 falls after "signers" and before "standing-order". "supply" at 232
    // sorts after "standing-order", and "cpstash" at 244 before "signers", so both are counted.
    int n = 0;
    for (int code = 232; code <= 244; ++code)
        n += !(strcmp(keyword_name(231), keyword_name(code)) < 0
               && strcmp(keyword_name(code), keyword_name(245)) < 0);
    return n;
}

// Packet rows of one kind, and of those the rows whose value is a text.
int64_t packet_rows(char kind, bool texts_only = false)
{
    // The kind is a letter matched exactly. With texts_only set, the same rows are narrowed to
    // those whose values field is PACKET_TEXT, so that figure can never exceed the plain one for
    // the same letter: 10 of 23 for sides, 1 of 19 for units.
    int n = 0;
    for (const a_packetdefn *row = packetdefns; row->key != nullptr; ++row)
        n += row->kind == kind && (!texts_only || row->values == PACKET_TEXT);
    return n;
}

// Packet kinds by the master's rule for a client's packets, or relayed.
int64_t packet_kinds(int sender, bool relayed_only = false)
{
    // A negative sender switches the sender test off, which is how the relayed figure looks at all
    // kinds. The range-for covers the whole of kinddefns, so unlike the other walks it looks for
    // no ending row.
    int n = 0;
    for (const a_kinddefn &row : kinddefns)
        n += (sender < 0 || row.sender == sender) && (!relayed_only || row.relayed);
    return n;
}

// The array is a template argument because find_row takes it that way. A name that is missing
// gives -1, which no golden position equals, so a renamed or removed row fails its figure.
template <const auto *Rows>
int64_t at(const char *name)
{
    return find_row<Rows>(name);
}

// The label is what a failure prints, so it should name the figure uniquely. The function returns
// int64_t, so counts, positions and sums all fit one table.
struct figure {
    const char *what;
    int64_t golden;
    std::function<int64_t()> compute;
};

// Each entry holds a function instead of a ready number, so the engine's tables are read when the
// test runs, not while this array is being initialised. Figures that depend on a derived count sit
// after the pair that compares this count with the real rows.
const figure figures[] = {
    // How many rows each vocabulary has, counted up to its ending row, and
    // the count the engine derives from its .def file.
    {"keyword rows", 317, [] { return count_rows(keywordtable); }},
    {"NUMKEYWORDS", 317, [] { return NUMKEYWORDS; }},
    {"form rows", 29, [] {
         // Form rows are counted by hand, since their end is marked by a null read function, not
         // by a null name.
         int n = 0;
         while (formdefns[n].read != nullptr)
             ++n;
         return n;
     }},
    {"NUMFORMS", 29, [] { return NUMFORMS; }},
    {"action rows", 25, [] { return count_rows(actiondefns); }},
    {"NUMACTIONTYPES", 25, [] { return NUMACTIONTYPES; }},
    {"actions answered when done", 5, [] {
         // Bounded by the derived NUMACTIONTYPES and not by the ending row; the two figures before
         // this one check that both give the same length.
         int n = 0;
         for (int i = 0; i < NUMACTIONTYPES; ++i)
             n += actiondefns[i].reaction == REACT_WHEN_DONE;
         return n;
     }},
    {"actions answered when deadly", 4, [] {
         int n = 0;
         for (int i = 0; i < NUMACTIONTYPES; ++i)
             n += actiondefns[i].reaction == REACT_WHEN_DEADLY;
         return n;
     }},
    {"task rows", 16, [] { return count_rows(taskdefns); }},
    {"NUMTASKTYPES", 16, [] { return NUMTASKTYPES; }},
    {"goal rows", 14, [] { return count_rows(goaldefns); }},
    {"NUMGOALTYPES", 14, [] { return NUMGOALTYPES; }},
    {"machine-player type rows", 2, [] { return count_rows(aitype_rows); }},
    {"NUMAITYPES", 2, [] { return NUMAITYPES; }},
    {"plan rows", 8, [] { return count_rows(plantypenames); }},
    {"NUMPLANTYPES", 8, [] { return NUMPLANTYPES; }},
    {"standard variant rows", 6, [] { return count_rows(standard_variants); }},
    {"NUMSTANDARDVARIANTS", 6, [] { return NUMSTANDARDVARIANTS; }},
    {"command-line option rows", 26, [] { return count_rows(option_table); }},
    {"NUMOPTIONS", 26, [] { return NUMOPTIONS; }},
    {"options with an argument", 11, [] {
         // A null argument marks an option that takes none.
         int n = 0;
         for (int i = 0; i < NUMOPTIONS; ++i)
             n += option_table[i].argument != nullptr;
         return n;
     }},
    {"prefix options", 4, [] {
         int n = 0;
         for (int i = 0; i < NUMOPTIONS; ++i)
             n += option_table[i].match == OPTION_PREFIX;
         return n;
     }},
    {"synthesis method rows", 13, [] {
         // These rows have numeric keys and end at the first negative one, so key 0 is an ordinary
         // row and is counted.
         int n = 0;
         while (synthmethods[n].key >= 0)
             ++n;
         return n;
     }},
    {"NUMSYNTHMETHODS", 13, [] { return NUMSYNTHMETHODS; }},
    {"synthesis methods on by default", 9, [] {
         int n = 0;
         for (int i = 0; i < NUMSYNTHMETHODS; ++i)
             n += synthmethods[i].dflt != 0;
         return n;
     }},
    {"NUMTYPEKINDS", 4, [] { return NUMTYPEKINDS; }},
    {"unit property rows", 149, [] { return count_rows(utypedefns); }},
    {"NUMUTYPEPROPS", 149, [] { return NUMUTYPEPROPS; }},
    {"material property rows", 9, [] { return count_rows(mtypedefns); }},
    {"NUMMTYPEPROPS", 9, [] { return NUMMTYPEPROPS; }},
    {"terrain property rows", 39, [] { return count_rows(ttypedefns); }},
    {"NUMTTYPEPROPS", 39, [] { return NUMTTYPEPROPS; }},
    {"advance property rows", 5, [] { return count_rows(atypedefns); }},
    {"NUMATYPEPROPS", 5, [] { return NUMATYPEPROPS; }},
    {"table rows", 266, [] { return count_rows(tabledefns); }},
    {"NUMTABLES", 266, [] { return NUMTABLES; }},
    {"global rows", 108, [] { return count_rows(vardefns); }},
    {"NUMGLOBALVARS", 108, [] { return NUMGLOBALVARS; }},
    {"packet key rows", 60, [] {
         int n = 0;
         while (packetdefns[n].key != nullptr)
             ++n;
         return n;
     }},
    {"NUMPACKETKEYS", 60, [] { return NUMPACKETKEYS; }},
    {"command rows", 99, [] { return count_rows(commands); }},
    {"NUMCOMMANDS", 99, [] { return NUMCOMMANDS; }},
    {"command rows with a key", 63, [] {
         int64_t n = 0;
         for (int i = 0; i < NUMCOMMANDS; ++i)
             n += commands[i].key != 0;
         return n;
     }},
    {"side packet keys", 23, [] { return packet_rows('S'); }},
    {"side packet keys with a text", 10, [] { return packet_rows('S', true); }},
    {"unit packet keys", 19, [] { return packet_rows('U'); }},
    {"unit packet keys with a text", 1, [] { return packet_rows('U', true); }},
    {"command packet names", 6, [] { return packet_rows('C'); }},
    {"cell packet kinds", 12, [] { return packet_rows('W'); }},
    {"packet key rows a client may send", 32, [] {
         // This adds the sent field itself, without comparing it, so the sum is a number of rows
         // only while sent holds nothing but 0 and 1.
         int64_t n = 0;
         for (int i = 0; i < NUMPACKETKEYS; ++i)
             n += packetdefns[i].sent;
         return n;
     }},
    {"NUMPACKETKINDS", 25, [] { return NUMPACKETKINDS; }},
    {"relayed packet kinds", 13, [] { return packet_kinds(-1, true); }},
    {"packet kinds the master alone sends", 11, [] { return packet_kinds(KIND_FROM_MASTER); }},
    {"packet kinds nobody sends", 3, [] { return packet_kinds(KIND_FROM_NOBODY); }},
    {"packet kinds by their keys' rows", 5, [] { return packet_kinds(KIND_FROM_KEY_RULE); }},
    {"packet kinds of a unit's owner", 2, [] { return packet_kinds(KIND_FROM_UNIT_OWNER); }},
    {"packet kinds of a side's owner", 1, [] { return packet_kinds(KIND_FROM_SIDE_OWNER); }},
    {"packet kinds naming their sender", 2,
     [] { return packet_kinds(KIND_FROM_NUMBER_IS_SENDER); }},
    {"packet numbers after the keys", 140, [] {
         // A sum of values and not a count of rows: a positive values field adds itself, and zero
         // or a negative one adds nothing. Fields of 3, 0 and -1 would give 3.
         int64_t n = 0;
         for (int i = 0; i < NUMPACKETKEYS; ++i)
             n += packetdefns[i].values > 0 ? packetdefns[i].values : 0;
         return n;
     }},

    // Keywords: positions around the rows out of byte order.
    {"keyword signers", 231, [] { return keyword_code("signers"); }},
    {"keyword supply", 232, [] { return keyword_code("supply"); }},
    {"keyword size", 234, [] { return keyword_code("size"); }},
    {"keyword cpstash", 244, [] { return keyword_code("cpstash"); }},
    {"keyword standing-order", 245, [] { return keyword_code("standing-order"); }},
    {"keywords out of place", 12, keywords_out_of_place},

    // Properties by kind.
    {"unit numbers", 126, [] { return property_figures(utypedefns).numbers; }},
    {"unit strings", 10, [] { return property_figures(utypedefns).strings; }},
    {"unit objects", 13, [] { return property_figures(utypedefns).objects; }},
    {"unit default sum", 108848, [] { return property_figures(utypedefns).sum_dflt; }},
    {"unit lo sum", -65948, [] { return property_figures(utypedefns).sum_lo; }},
    {"unit hi sum", 2503108, [] { return property_figures(utypedefns).sum_hi; }},
    {"material numbers", 4, [] { return property_figures(mtypedefns).numbers; }},
    {"material strings", 4, [] { return property_figures(mtypedefns).strings; }},
    {"material objects", 1, [] { return property_figures(mtypedefns).objects; }},
    {"material default sum", 0, [] { return property_figures(mtypedefns).sum_dflt; }},
    {"material lo sum", 0, [] { return property_figures(mtypedefns).sum_lo; }},
    {"material hi sum", 65539, [] { return property_figures(mtypedefns).sum_hi; }},
    {"terrain numbers", 34, [] { return property_figures(ttypedefns).numbers; }},
    {"terrain strings", 4, [] { return property_figures(ttypedefns).strings; }},
    {"terrain objects", 1, [] { return property_figures(ttypedefns).objects; }},
    {"terrain default sum", 100, [] { return property_figures(ttypedefns).sum_dflt; }},
    {"terrain lo sum", -163842, [] { return property_figures(ttypedefns).sum_lo; }},
    {"terrain hi sum", 653577, [] { return property_figures(ttypedefns).sum_hi; }},
    {"advance numbers", 1, [] { return property_figures(atypedefns).numbers; }},
    {"advance strings", 3, [] { return property_figures(atypedefns).strings; }},
    {"advance objects", 1, [] { return property_figures(atypedefns).objects; }},
    {"advance default sum", 1, [] { return property_figures(atypedefns).sum_dflt; }},
    {"advance lo sum", 1, [] { return property_figures(atypedefns).sum_lo; }},
    {"advance hi sum", 32767, [] { return property_figures(atypedefns).sum_hi; }},
    {"unit property acp-per-turn", 4, [] { return at<utypedefns>("acp-per-turn"); }},
    {"unit property hp-max", 48, [] { return at<utypedefns>("hp-max"); }},
    {"unit property namer", 66, [] { return at<utypedefns>("namer"); }},
    {"unit property name", 67, [] { return at<utypedefns>("name"); }},
    {"unit property speed", 89, [] { return at<utypedefns>("speed"); }},
    {"unit property zz-b", 118, [] { return at<utypedefns>("zz-b"); }},
    {"unit property full-cxp-affects-defense", 148,
     [] { return at<utypedefns>("full-cxp-affects-defense"); }},

    // Tables.
    {"table default sum", 102904, [] { return table_figures().sum_dflt; }},
    {"table lo sum", -786468, [] { return table_figures().sum_lo; }},
    {"table hi sum", 6953692, [] { return table_figures().sum_hi; }},
    {"distinct table blocks", 266,
     [] { return distinct(tabledefns, [](const tabledefn &r) {
              // distinct collects texts, so the block's address is turned into a decimal number
              // first. Two rows pointing at the same block would give the same text and bring the
              // figure below 266.
              return std::to_string(reinterpret_cast<uintptr_t>(r.table)); }); }},
    {"distinct table names", 266,
     [] { return distinct(tabledefns, [](const tabledefn &r) { return std::string(r.name); }); }},
    {"unit-unit tables", 125, [] { return tables_of_kinds(UNIT_KIND, UNIT_KIND); }},
    {"unit-material tables", 64, [] { return tables_of_kinds(UNIT_KIND, MATERIAL_KIND); }},
    {"unit-terrain tables", 45, [] { return tables_of_kinds(UNIT_KIND, TERRAIN_KIND); }},
    {"terrain-material tables", 12, [] { return tables_of_kinds(TERRAIN_KIND, MATERIAL_KIND); }},
    {"terrain-terrain tables", 7, [] { return tables_of_kinds(TERRAIN_KIND, TERRAIN_KIND); }},
    {"unit-advance tables", 5, [] { return tables_of_kinds(UNIT_KIND, ADVANCE_KIND); }},
    {"material-material tables", 4, [] { return tables_of_kinds(MATERIAL_KIND, MATERIAL_KIND); }},
    {"advance-material tables", 3, [] { return tables_of_kinds(ADVANCE_KIND, MATERIAL_KIND); }},
    {"advance-advance tables", 1, [] { return tables_of_kinds(ADVANCE_KIND, ADVANCE_KIND); }},
    {"first dice table", 68, [] { return dice_table(0); }},
    {"second dice table", 188, [] { return dice_table(1); }},
    {"no third dice table", -1, [] { return dice_table(2); }},
    {"table accident-damage", 0, [] { return at<tabledefns>("accident-damage"); }},
    {"table damage", 68, [] { return at<tabledefns>("damage"); }},
    {"table mp-to-enter-terrain", 126, [] { return at<tabledefns>("mp-to-enter-terrain"); }},
    {"table tp-damage", 188, [] { return at<tabledefns>("tp-damage"); }},
    {"table unit-initial-supply", 200, [] { return at<tabledefns>("unit-initial-supply"); }},
    {"table zz-basic-hit-worth", 231, [] { return at<tabledefns>("zz-basic-hit-worth"); }},
    {"table unit-separation-min", 265, [] { return at<tabledefns>("unit-separation-min"); }},

    // Globals.
    {"global numbers", 72, [] { return global_figures().numbers; }},
    {"global strings", 23, [] { return global_figures().strings; }},
    {"global objects", 13, [] { return global_figures().objects; }},
    {"global default sum", 4000005900LL, [] { return global_figures().sum_dflt; }},
    {"global lo sum", -6000000005LL, [] { return global_figures().sum_lo; }},
    {"global hi sum", 58000106307LL, [] { return global_figures().sum_hi; }},
    {"globals set by a function", 1, [] { return global_figures().with_fn; }},
    {"global random-state", 48, [] { return at<vardefns>("random-state"); }},
    {"global sides-max", 65, [] { return at<vardefns>("sides-max"); }},
    {"global synthesis-methods", 69, [] { return at<vardefns>("synthesis-methods"); }},
    {"global turn", 75, [] { return at<vardefns>("turn"); }},
    {"global treasury-size", 107, [] { return at<vardefns>("treasury-size"); }},
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every figure that a change
// has moved.
TEST(Vocabularies, GoldenFigures)
{
    for (const figure &f : figures)
        EXPECT_EQ(f.compute(), f.golden) << f.what;
}

// Each kind's descriptor names the things of that kind.
TEST(Vocabularies, TypeKindDescriptors)
{
    // The expected descriptors, matched with typekinds by position: the order unit, material,
    // terrain, advance is itself part of what is tested.
    struct want {
        const char *name;
        char letter;
        int16_t *count;
        const propertydefn *rows;
        int16_t *canadd;
        int (*create)();
        a_obj *(*make_object)(int);
        int (*is_type)(a_obj *);
        const char *list_symbol;
    } wants[] = {
        {"unit", 'u', &numutypes, utypedefns, &canaddutype, create_unit_type, new_utype, utypep,
         "u*"},
        {"material", 'm', &nummtypes, mtypedefns, &canaddmtype, create_material_type, new_mtype,
         mtypep, "m*"},
        {"terrain", 't', &numttypes, ttypedefns, &canaddttype, create_terrain_type, new_ttype,
         ttypep, "t*"},
        {"advance", 'a', &numatypes, atypedefns, &canaddatype, create_advance_type, new_atype,
         atypep, "a*"},
    };
    // An ASSERT, because the loop indexes wants up to NUMTYPEKINDS; a fifth kind without an entry
    // here must stop the test before it reads past the end.
    ASSERT_EQ(std::size(wants), static_cast<size_t>(NUMTYPEKINDS));
    for (int k = 0; k < NUMTYPEKINDS; ++k) {
        // Taken by reference, not copied, since the last check of the loop compares its address.
        const a_typekind &kind = typekinds[k];
        const want &w = wants[k];
        SCOPED_TRACE(w.name);
        EXPECT_STREQ(kind.name, w.name);
        EXPECT_EQ(kind.letter, w.letter);
        // The pointers are compared, not the values behind them: a descriptor aimed at another
        // kind's counter would fail even if both counters held the same number. The same goes for
        // the rows, the canadd flag and the functions below.
        EXPECT_EQ(kind.count, w.count);
        EXPECT_EQ(kind.rows, w.rows);
        EXPECT_EQ(kind.canadd, w.canadd);
        EXPECT_EQ(kind.create, w.create);
        EXPECT_EQ(kind.make_object, w.make_object);
        EXPECT_EQ(kind.is_type, w.is_type);
        EXPECT_STREQ(kind.list_symbol, w.list_symbol);
        // The list symbol must also be a known keyword; a negative code would mean it is not.
        EXPECT_EQ(keyword_code(kind.list_symbol) >= 0, true);
        // typekind must hand back the table's own element, so an equal copy would not pass.
        EXPECT_EQ(&typekind(k), &kind);
    }
    // Any other number reads as the last kind.
    for (int other : {-1, NUMTYPEKINDS, 99})
        EXPECT_EQ(&typekind(other), &typekinds[NUMTYPEKINDS - 1]) << other;
}

// The one name lookup: first row of a name, the caller's answer for a name
// absent or null, exact byte comparison, and the end at the first row
// without a name.
struct named_row {
    const char *name;
    int value;
};
// "alpha" stands at 0 and 2 to show that the first one wins. The empty name at 3 is a real row,
// while the null at 4 ends the array and hides "after-end" at 5.
const named_row some_rows[] = {
    {"alpha", 10}, {"beta", 11}, {"alpha", 12}, {"", 13}, {nullptr, 0}, {"after-end", 14},
};
// Here a row is the text itself, with no struct around it. The null at 3 ends the array, so "z"
// lies beyond it.
const char *const some_texts[] = {"x", "y", "x", nullptr, "z"};

TEST(RowLookup, FirstRowOfANameAndTheCallersAbsentValue)
{
    // absent is what the caller wants back when nothing matches. "alph" with 7 gives 7, so a
    // prefix is no match; "Alpha" with 0 gives 0 as its absent value, although row 0 is also where
    // "alpha" stands.
    struct case_t {
        const char *name;
        int absent;
        int want;
    } cases[] = {
        {"alpha", -1, 0}, {"beta", -1, 1}, {"", -1, 3},       {"after-end", -1, -1},
        {"Alpha", 0, 0},  {"alph", 7, 7},  {"alpha ", -1, -1}, {nullptr, 5, 5},
    };
    for (const case_t &c : cases) {
        // One case has a null name, which is replaced by a printable text for the trace.
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        // Both ways to look up a name, the template on the array and the row_index object, must
        // give the same answer for each case.
        EXPECT_EQ(find_row<some_rows>(c.name, c.absent), c.want);
        EXPECT_EQ(row_index(some_rows).find(c.name, c.absent), c.want);
    }
    // The repeated "alpha" and the empty name both count; the null row and what follows it do not.
    EXPECT_EQ(count_rows(some_rows), 4);
    EXPECT_EQ(find_row<some_texts>("x"), 0);
    EXPECT_EQ(find_row<some_texts>("y"), 1);
    // Called without an absent value, find_row answers -1, the default that the position figures
    // above depend on.
    EXPECT_EQ(find_row<some_texts>("z"), -1);
    EXPECT_EQ(count_rows(some_texts), 3);
}

}  // namespace
