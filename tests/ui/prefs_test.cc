// The preferences file: the keywords and their destinations, numbers held
// to the 16-bit fields, wrong bindings skipped, the file's first form only,
// and a new map's view started from what the file gave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/lisp.h"
#include "core/util.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/world_build.h"
#include "turns/run2.h"
#include "ui/prefs.h"
#include "ui/ui.h"
#include "world/world.h"

namespace {

class PrefsTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
    }
    static void apply(const char *text)
    {
        a_obj *form = read_form_from_string(text, nullptr, nullptr,
                                            static_cast<const char **>(nullptr));
        interpret_preferences(form);
    }
};

// A destination read back after a form.
struct prefs_case {
    const char *form;
    int (*read)();
    int expected;
};

int power() { return default_vp.power; }
int grid() { return default_vp.draw_grid; }
int coverage() { return default_vp.draw_coverage; }
int people() { return default_vp.draw_people; }
int meridians() { return default_vp.meridian_interval; }
int ai_flag() { return default_vp.draw_ai; }
int font_size() { return default_font_size; }
int transitions() { return default_draw_transitions; }
int interval() { return checkpoint_interval; }

TEST_F(PrefsTest, BindingsReachTheirDestinations)
{
    const prefs_case cases[] = {
        {"((default-power 4))", power, 4},
        // A list of numbers is no list of bindings.
        {"(default-power 4)", power, 0},
        {"((default-draw-elevations 1))", coverage, 1},
        {"((default-draw-coverage 3) (default-draw-elevations 2))", coverage, 2},
        {"((default-draw-ai 1))", ai_flag, 1},
        {"((default-meridian-interval 15))", meridians, 15},
        {"((default-draw-transitions 1))", transitions, 1},
        // A later binding overrides an earlier one.
        {"((default-draw-grid 1) (default-draw-grid 5))", grid, 5},
        // Numbers with a decimal point are read in hundredths.
        {"((default-font-size 1.5))", font_size, 150},
        {"((checkpoint-interval 10))", interval, 10},
        // The 16-bit fields hold the file's int32 saturated.
        {"((default-power 40000))", power, 32767},
        {"((default-draw-grid -40000))", grid, -32768},
        {"((default-meridian-interval 2147483647))", meridians, 32767},
        {"((default-draw-people 65537))", people, 32767},
        // The int destinations take the whole number.
        {"((default-font-size 70000))", font_size, 70000},
        // Wrong bindings are skipped one by one; the rest still applies.
        {"(5 (1 2) (\"x\" 3) (unknown 3) (default-draw-grid 1))", grid, 1},
        // A value neither a number nor a string, or none, gives 0.
        {"((default-draw-grid 1) (default-draw-grid foo))", grid, 0},
        {"((default-draw-grid 1) (default-draw-grid))", grid, 0},
        {"((default-draw-grid 1) (default-draw-grid (1)))", grid, 0},
    };
    for (const prefs_case &c : cases) {
        reset_prefs();
        apply(c.form);
        EXPECT_EQ(c.read(), c.expected) << c.form;
    }
}

TEST_F(PrefsTest, StringsGiveZeroToNumbersAndCheckpointsFollowTheInterval)
{
    checkpoint_interval = 7;
    apply("((checkpoint-interval \"ten\"))");
    EXPECT_EQ(checkpoint_interval, 0);
    EXPECT_EQ(want_checkpoints, 0);
    apply("((checkpoint-interval 0))");
    EXPECT_EQ(want_checkpoints, 0);
    apply("((checkpoint-interval -3))");
    EXPECT_EQ(checkpoint_interval, -3);
    EXPECT_EQ(want_checkpoints, 0);
    apply("((checkpoint-interval 4))");
    EXPECT_EQ(checkpoint_interval, 4);
    EXPECT_EQ(want_checkpoints, 1);
}

TEST_F(PrefsTest, FontFamilyIsACopyFreedWhenReplaced)
{
    a_obj *form = read_form_from_string("((default-font-family \"Courier\"))", nullptr, nullptr,
                                        static_cast<const char **>(nullptr));
    interpret_preferences(form);
    ASSERT_NE(default_font_family, nullptr);
    EXPECT_STREQ(default_font_family, "Courier");
    EXPECT_NE(default_font_family, c_string(cadr(car(form))));
    // Each later binding frees the copy before it (the sanitized run's leak
    // check sees any left behind); the reset frees the last.
    apply("((default-font-family \"Times\") (default-font-family \"Helvetica\"))");
    EXPECT_STREQ(default_font_family, "Helvetica");
    apply("((default-font-family 12))");
    EXPECT_EQ(default_font_family, nullptr);
    apply("((default-font-family \"Times\"))");
    reset_prefs();
    EXPECT_EQ(default_font_family, nullptr);
}

TEST_F(PrefsTest, DebugLinesNameTheWrongBindings)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buf, &size);
    ASSERT_NE(out, nullptr);
    dfp = out;
    Debug = 1;
    apply("(5 (7 1) (default-draw-grid foo) (no-such-thing 1) (default-draw-grid 2))");
    Debug = 0;
    dfp = nullptr;
    fclose(out);
    std::string text(buf, size);
    free(buf);
    EXPECT_EQ(text,
              "Syntax error in preference binding?\n"
              "Syntax error in preference binding head?\n"
              "Preference property `default-draw-grid' not a number or string, setting to zero\n"
              "Preference binding `no-such-thing' unrecognized\n");
    EXPECT_EQ(default_vp.draw_grid, 2);
}

TEST_F(PrefsTest, TheFileGivesItsFirstFormOnly)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    // No file: nothing changes.
    setenv("PELKOPREFERENCES", dir.file("none.txt").c_str(), 1);
    checkpoint_interval = 3;
    get_preferences();
    EXPECT_EQ(checkpoint_interval, 3);
    EXPECT_EQ(default_vp.power, 0);

    dir.write("prefs.txt", "; the player's settings\n"
                           "((default-power 4) (default-draw-grid 1) (checkpoint-interval 10))\n"
                           "((default-power 2) (default-draw-people 1))\n");
    setenv("PELKOPREFERENCES", dir.file("prefs.txt").c_str(), 1);
    get_preferences();
    EXPECT_EQ(default_vp.power, 4);
    EXPECT_EQ(default_vp.draw_grid, 1);
    EXPECT_EQ(default_vp.draw_people, 0);
    EXPECT_EQ(checkpoint_interval, 10);
    EXPECT_EQ(want_checkpoints, 1);

    // A file whose first form is no list applies nothing.
    reset_prefs();
    dir.write("atom.txt", "default-power ((default-power 5))\n");
    setenv("PELKOPREFERENCES", dir.file("atom.txt").c_str(), 1);
    get_preferences();
    EXPECT_EQ(default_vp.power, 0);
}

TEST_F(PrefsTest, NewViewsStartFromWhatTheFileGave)
{
    pelko_test::new_ttype("plains");
    pelko_test::close_types();
    ASSERT_EQ(set_area_shape(20, 10, 0), 1);
    pelko_test::fill_terrain(0);

    // Nothing given: the view keeps its own settings.
    a_vp *vp = new_vp();
    set_view_power(vp, 3);
    vp->draw_grid = 1;
    vp->lat_meridian_interval = 9;
    apply_preferred_view(vp);
    EXPECT_EQ(vp->power, 3);
    EXPECT_EQ(vp->draw_grid, 1);
    EXPECT_EQ(vp->lat_meridian_interval, 9);

    // Given bindings only; zero is a value given like any other.
    apply("((default-power 5) (default-draw-grid 0) (default-draw-people 1)"
          " (default-meridian-interval 30))");
    vp->draw_control = 1;
    apply_preferred_view(vp);
    EXPECT_EQ(vp->power, 5);
    EXPECT_EQ(vp->cell_width, hws[5]);
    EXPECT_EQ(vp->draw_grid, 0);
    EXPECT_EQ(vp->draw_people, 1);
    EXPECT_EQ(vp->draw_control, 1);
    EXPECT_EQ(vp->meridian_interval, 30);
    EXPECT_EQ(vp->lat_meridian_interval, 0);

    // The power is held to the zoom-in limit and above 0.
    const int powers[][2] = {{7, 6}, {32767, 6}, {-4, 0}, {6, 6}, {0, 0}};
    for (const auto &p : powers) {
        default_vp.power = static_cast<int16_t>(p[0]);
        apply_preferred_view(vp);
        EXPECT_EQ(vp->power, p[1]) << p[0];
    }
    free_vp(vp);
}

}  // namespace
