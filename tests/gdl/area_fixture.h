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
#include "tests/support/text.h"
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
        int t = pelko_test::new_ttype(name, subtype);
        setq(intern_symbol(name), new_ttype(t));
        return t;
    }

    // What write_layer writes, captured through a memory stream.
    static std::string written(layer_getter getter, int lo, int hi, int compress)
    {
        return written_by([&] { write_layer(getter, lo, hi, compress); });
    }

    static std::string written_run(int count, int value)
    {
        return written_by([&] { write_layer_run(count, value); });
    }

    // What body writes to write_output, captured through a memory stream.
    template <class F> static std::string written_by(F body)
    {
        return pelko_test::stream_text([&](FILE *fp) {
            write_output = fp;
            body();
            write_output = nullptr;
        });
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
