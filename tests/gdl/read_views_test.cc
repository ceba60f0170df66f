// Side view layers read from a saved game that the game keeps no room for:
// the reader stores nothing and harms nothing beside them; and the runs the
// reader stores straight into a side's arrays leave them as the setters,
// cell by cell, do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "headless/frontend.h"
#include "tests/gdl/area_fixture.h"
#include "world/view.h"

namespace {

class ViewsRead : public area_test::AreaTest {
  protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        add_utype("tank");
    }

    static a_side *new_side()
    {
        interp_form(nullptr, form("(side)"));
        return lastside;
    }
};

// A view of a material the side keeps no view of (its cells always show)
// is skipped; the view of a material it keeps, read in the same form,
// still lands.
TEST_F(ViewsRead, MaterialViewOfAMaterialWithoutViews)
{
    int plain = add_ttype("plain", 0);
    int fuel = add_mtype("fuel");
    int rock = add_mtype("rock");
    make_area(6, 3, true);
    interp_form(nullptr, form("(table terrain-storage-x (plain fuel 10) (plain rock 10))"));
    interp_form(nullptr, form("(table see-material-always (plain fuel 0) (plain rock 1))"));
    (void)plain;
    any_material_views = -1;
    set_g_see_terrain_always(0);
    a_side *side = new_side();
    fill_in_side(side, form("((material-view rock \"6e\") (material-view-dates rock \"6e\")"
                            " (material-view fuel \"6c\"))"),
                 0);
    ASSERT_NE(side->material_view, nullptr);
    ASSERT_NE(side->material_view[fuel], nullptr);
    EXPECT_EQ(side->material_view[fuel][cell_index(1, 2)], 2);
    EXPECT_EQ(side->material_view[rock], nullptr);
    ASSERT_NE(side->material_view_dates, nullptr);
    EXPECT_EQ(side->material_view_dates[rock], nullptr);
    EXPECT_EQ(side->material_view_dates[fuel], nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{});
}

// Dates of auxiliary terrain in a game that has no auxiliary terrain type:
// nothing is made, and the terrain view read beside them is whole.
TEST_F(ViewsRead, AuxTerrainViewDatesWithoutAuxTerrainTypes)
{
    add_ttype("plain", 0);
    add_ttype("sea", 0);
    make_area(6, 3, true);
    set_g_see_terrain_always(0);
    a_side *side = new_side();
    fill_in_side(side, form("((aux-terrain-view-dates plain \"6b\") (aux-terrain-view-dates \"6b\")"
                            " (terrain-view \"6c\"))"),
                 0);
    EXPECT_EQ(side->aux_terrain_view_dates, nullptr);
    EXPECT_EQ(side->aux_terrain_view, nullptr);
    ASSERT_NE(side->terrain_view, nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(side->terrain_view[cell_index(x, 2)], 2) << x;
    EXPECT_EQ(texts(), std::vector<std::string>{});
}

// Random layer texts: runs with and without counts, explicit values,
// commas, negative numbers, characters of both alphabets and bad ones,
// sometimes behind a transform or a character table.
std::string random_layer(std::mt19937 &rng, int rows)
{
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const std::string chars = "abcdefz~:;[?!-*,.";
    std::string text = "(";
    switch (pick(4)) {
    case 0: text += "(xform " + std::to_string(pick(300) - 100) + " " + std::to_string(pick(2000) - 1000) + ") "; break;
    case 1: text += "(by-char \"cab,d\") "; break;
    default: break;
    }
    for (int r = 0; r < rows; ++r) {
        text += "\"";
        for (int n = pick(8); n > 0; --n) {
            switch (pick(6)) {
            case 0: text += std::to_string(pick(25)); break;
            case 1: text += std::to_string(pick(3) == 0 ? 4000000000LL + pick(9) : pick(3) + 1) + "*" + std::to_string(pick(70000) - 1000); break;
            case 2: text += "-" + std::to_string(pick(5)); break;
            default: break;
            }
            text += chars[static_cast<size_t>(pick(static_cast<int>(chars.size())))];
        }
        text += "\" ";
    }
    return text + ")";
}

class DirectViews : public ViewsRead {
  protected:
    // Two sides keeping every view layer; each direct setter's layer is
    // read into one side through the setter and into the other through its
    // direct form, and the two arrays compared.
    void compare_on(int width, int height, bool wraps)
    {
        int plain = add_ttype("plain", 0);
        int river = add_ttype("river", 1);
        int fuel = add_mtype("fuel");
        make_area(width, height, wraps);
        interp_form(nullptr, form("(table terrain-storage-x (plain fuel 10))"));
        interp_form(nullptr, form("(table see-material-always (plain fuel 0))"));
        (void)plain;
        any_material_views = -1;
        set_g_see_terrain_always(0);
        a_side *sides[2] = {new_side(), new_side()};
        for (a_side *side : sides) {
            init_view(side);
            for (int16_t *a_side::*f : {&a_side::temperature_view, &a_side::cloud_view,
                                         &a_side::wind_view})
                keep_weather_view(side, f);
            side->aux_terrain_view_dates =
                static_cast<int16_t **>(xmalloc(numttypes * sizeof(int16_t *)));
            side->aux_terrain_view_dates[river] = static_cast<int16_t *>(
                xmalloc(static_cast<size_t>(area.width) * area.height * sizeof(int16_t)));
        }
        struct layer_t {
            layer_setter setter;
            // The array the setter stores into, and its element size.
            const void *(*array)(a_side *side, int t, int m);
            size_t bytes;
        };
        const layer_t layers[] = {
            {fn_set_terrain_view, [](a_side *s, int, int) -> const void * { return s->terrain_view; }, 1},
            {fn_set_terrain_view_date, [](a_side *s, int, int) -> const void * { return s->terrain_view_dates; }, 2},
            {fn_set_aux_terrain_view, [](a_side *s, int t, int) -> const void * { return s->aux_terrain_view[t]; }, 1},
            {fn_set_aux_terrain_view_date, [](a_side *s, int t, int) -> const void * { return s->aux_terrain_view_dates[t]; }, 2},
            {fn_set_material_view, [](a_side *s, int, int m) -> const void * { return s->material_view[m]; }, 2},
            {fn_set_material_view_date, [](a_side *s, int, int m) -> const void * { return s->material_view_dates[m]; }, 2},
            {fn_set_temp_view, [](a_side *s, int, int) -> const void * { return s->temperature_view; }, 2},
            {fn_set_temp_view_date, [](a_side *s, int, int) -> const void * { return s->temperature_view_dates; }, 2},
            {fn_set_cloud_view, [](a_side *s, int, int) -> const void * { return s->cloud_view; }, 2},
            {fn_set_cloud_bottom_view, [](a_side *s, int, int) -> const void * { return s->cloud_bottom_view; }, 2},
            {fn_set_cloud_height_view, [](a_side *s, int, int) -> const void * { return s->cloud_height_view; }, 2},
            {fn_set_cloud_view_date, [](a_side *s, int, int) -> const void * { return s->cloud_view_dates; }, 2},
            {fn_set_wind_view, [](a_side *s, int, int) -> const void * { return s->wind_view; }, 2},
            {fn_set_wind_view_date, [](a_side *s, int, int) -> const void * { return s->wind_view_dates; }, 2},
        };
        std::mt19937 rng(static_cast<unsigned>(width * 131 + height));
        size_t cells = static_cast<size_t>(area.width) * area.height;
        for (int trial = 0; trial < 120; ++trial) {
            for (const layer_t &layer : layers) {
                const a_direct_layer *direct = direct_side_view_layer(layer.setter);
                ASSERT_NE(direct, nullptr);
                std::string text = random_layer(rng, static_cast<int>(rng() % (height + 2)));
                std::vector<std::string> reports[2];
                for (int k = 0; k < 2; ++k) {
                    // Each reading is a source of its own, its warnings
                    // written in full.
                    warning_source_scope source;
                    tmpside = sides[k];
                    tmpttype = static_cast<int16_t>(river);
                    tmpmtype = static_cast<int16_t>(fuel);
                    read_layer(form(text.c_str()), layer.setter, k == 0 ? nullptr : direct);
                    reports[k] = texts();
                    headless::clear();
                }
                EXPECT_EQ(reports[0], reports[1]) << text;
                const void *a = layer.array(sides[0], river, fuel);
                const void *b = layer.array(sides[1], river, fuel);
                ASSERT_EQ(a == nullptr, b == nullptr) << text;
                if (a != nullptr) {
                    ASSERT_EQ(memcmp(a, b, cells * layer.bytes), 0) << text;
                }
            }
        }
        tmpside = nullptr;
    }
};

TEST_F(DirectViews, RunsStoredDirectlyAsTheSettersStoreThemOnAWrappingArea)
{
    compare_on(9, 5, true);
}

TEST_F(DirectViews, RunsStoredDirectlyAsTheSettersStoreThemOnAHexagon)
{
    compare_on(12, 7, false);
}

}  // namespace
