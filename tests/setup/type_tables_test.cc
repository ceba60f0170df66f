// The tables the engine makes at the number of unit types squared, whatever
// the module asks: within their byte budget the machine players' worth
// tables hold an entry for every pair; past it the start-up is refused
// before any of them is made, naming the count and the limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"

namespace {

const char *const worth_tables[] = {"zz-basic-hit-worth", "zz-basic-fire-worth",
                                    "zz-basic-capture-worth", "zz-basic-transport-worth"};

// Entries of the worth tables made so far.
int64_t worth_entries()
{
    int64_t entries = 0;
    for (int row = 0; row < NUMTABLES; ++row)
        for (const char *name : worth_tables)
            if (strcmp(tabledefns[row].name, name) == 0 && *tabledefns[row].table != nullptr)
                entries += int64_t{numutypes} * numutypes;
    return entries;
}

// A module of n unit types that can attack and carry one another.
std::string module_of(int types)
{
    std::string text = "(terrain-type plains (char \"+\"))\n";
    for (int u = 0; u < types; ++u)
        text += "(unit-type u" + std::to_string(u) + " (hp-max 2) (acp-per-turn 1))\n";
    text += "(table acp-to-attack (u* u* 1))\n(add u* capacity 1)\n";
    return text;
}

class TypeTables : public pelko_test::EngineTest {};

TEST_F(TypeTables, WorthTablesWithinTheBudgetHoldEveryPairAndBeyondAreRefusedFirst)
{
    const int64_t most = max_type_square_table_bytes / (4 * int64_t{sizeof(int16_t)});
    for (int types : {8, 64, 256, 4097, 5000}) {
        SCOPED_TRACE(types);
        modtest::init_engine("");
        headless::throw_init_errors(true);
        modtest::read_text("many-types", module_of(types));
        ASSERT_EQ(numutypes, types);
        check_game_validity();
        headless::clear();
        std::string error;
        try {
            ai_init_shared();
        } catch (const headless::init_error_end &end) {
            error = end.text;
        }
        const bool within = int64_t{types} * types <= most;
        if (within) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(worth_entries(), 4 * int64_t{types} * types);
            // Every type can carry every other, so the transport table says so.
            EXPECT_EQ(uu_zz_btw(types - 1, 0), 1);
        } else {
            EXPECT_EQ(error, std::to_string(types) + " unit types would need "
                                 + std::to_string(8 * int64_t{types} * types)
                                 + " bytes of worth tables; the limit is "
                                 + std::to_string(max_type_square_table_bytes)
                                 + " bytes, enough for 4096 unit types");
            EXPECT_EQ(worth_entries(), 0);
        }
    }
}

}  // namespace
