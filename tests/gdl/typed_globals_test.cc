// Globals whose values hold type objects, as a module's evaluated lists
// leave them: the game is played, saved, read back and saved again.  The
// save names each type by the name its definition is written under (bars
// where the name needs them), so that the value read back names the same
// type and the second save is the first one again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/driver.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/roundtrip.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "world/world.h"

namespace {

int64_t pinned_clock() { return 946684800; }

class TypedGlobals : public pelko_test::EngineTest {
  protected:
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir home;

    void SetUp() override
    {
        EngineTest::SetUp();
        home.chdir_into();
        setenv("PELKO_HOME", home.path().c_str(), 1);
    }

    // The program's start-up on the words after "pelko"; true when a game
    // was loaded.
    static bool start_up(std::vector<std::string> words)
    {
        words.insert(words.begin(), "pelko");
        pelko_test::start_up_headless(words);
        wall_clock = pinned_clock;
        return mainmodule != nullptr && mainmodule->loaded;
    }
};

TEST_F(TypedGlobals, TypesInAGlobalAreSavedByNameAndReadBackAsThoseTypes)
{
    ASSERT_TRUE(start_up({"-g", "typed-globals", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                          "-R", "3", "-r", "watch,mplayer@headless", ",mplayer"}));
    // The module's lists were evaluated: they hold the types themselves.
    ASSERT_TRUE(utypep(cadr(g_action_movies())));
    ASSERT_EQ(headless::launch_game(), 1);
    headless::drive_options options;
    options.until_turn = g_turn() + 2;
    options.max_passes = 2000;
    ASSERT_FALSE(headless::drive_game(options).capped);
    ASSERT_EQ(write_entire_game_state("played.g"), 1);
    const std::string first = pelko_test::read_file(home.file("played.g"));
    for (const char *line :
         {"(set action-movies '(unit-type scout 100))",
          "(set action-notices '(move |big gun| gold |fool's gold| plains |salt flat| writing "
          "|bronze casting|))"})
        EXPECT_NE(first.find(line), std::string::npos) << line;

    reset_engine();
    ASSERT_TRUE(start_up({"-f", "played.g"}));
    struct Case {
        a_obj *(*global)();
        int position;
        int kind;
        int index;
        const char *name;
    };
    const Case cases[] = {
        {g_action_movies, 1, UNIT_KIND, 0, "scout"},
        {g_action_notices, 1, UNIT_KIND, 1, "big gun"},
        {g_action_notices, 2, MATERIAL_KIND, 0, "gold"},
        {g_action_notices, 3, MATERIAL_KIND, 1, "fool's gold"},
        {g_action_notices, 4, TERRAIN_KIND, 0, "plains"},
        {g_action_notices, 5, TERRAIN_KIND, 1, "salt flat"},
        {g_action_notices, 6, ADVANCE_KIND, 0, "writing"},
        {g_action_notices, 7, ADVANCE_KIND, 1, "bronze casting"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a_obj *element = elt(c.global(), c.position);
        ASSERT_TRUE(symbolp(element));
        EXPECT_STREQ(c_string(element), c.name);
        ASSERT_TRUE(boundp(element));
        a_obj *type = symbol_value(element);
        EXPECT_TRUE(typekind(c.kind).is_type(type));
        EXPECT_EQ(type->v.typeindex, c.index);
    }

    // Saved again as it was read, once the world's derived values are
    // worked out as for every game that starts.
    calculate_world_globals();
    ASSERT_EQ(write_game_state_sections("played.g"), 1);
    const std::string second = pelko_test::read_file(home.file("played.g"));
    EXPECT_EQ(pelko_test::first_difference(first, second), "");
}

}  // namespace
