// A fresh world and layer coding on top of the fresh reading state, with
// helpers to make areas and terrain types and to write layers into memory.
#ifndef PELKO_TESTS_GDL_AREA_FIXTURE_H
#define PELKO_TESTS_GDL_AREA_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdl/read.h"
#include "gdl/write.h"
#include "read_fixture.h"
#include "world/world.h"

namespace area_test {

class AreaTest : public read_test::ReadTest {
  protected:
    void SetUp() override
    {
        ReadTest::SetUp();
        fresh_world();
        reset_layer_coding();
    }
    void TearDown() override
    {
        reset_layer_coding();
        reset_world();
        init_world();
        ReadTest::TearDown();
    }

    static void fresh_world()
    {
        reset_world();
        init_world();
    }

    // A hexagonal area, or one wrapping east-west.
    static void make_area(int width, int height, bool wraps)
    {
        if (wraps)
            set_world_circumference(width);
        ASSERT_EQ(set_area_shape(width, height, 0), 1);
        ASSERT_EQ(area.xwrap != 0, wraps);
    }

    static int add_ttype(const char *name, int subtype = 0)
    {
        int t = create_terrain_type();
        default_terrain_type(t);
        ttypes[t].name = copy_string(name);
        ttypes[t].subtype = subtype;
        setq(intern_symbol(name), new_ttype(t));
        return t;
    }

    // What write_layer writes, captured through a memory stream.
    static std::string written(layer_getter getter, int lo, int hi, int compress)
    {
        char *buf = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&buf, &size);
        write_output = fp;
        write_layer(getter, lo, hi, compress);
        write_output = nullptr;
        fclose(fp);
        std::string out(buf, size);
        free(buf);
        return out;
    }

    static std::string written_run(int count, int value)
    {
        char *buf = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&buf, &size);
        write_output = fp;
        write_layer_run(count, value);
        write_output = nullptr;
        fclose(fp);
        std::string out(buf, size);
        free(buf);
        return out;
    }

    // Reports of one kind, texts only.
    static std::vector<std::string> texts_of(headless::ReportKind kind)
    {
        std::vector<std::string> out;
        for (const auto &r : headless::reports())
            if (r.kind == kind)
                out.push_back(r.text);
        return out;
    }
};

}  // namespace area_test

#endif
