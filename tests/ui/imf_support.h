// Reading image-family forms and writing families back, for the image
// tests.
#ifndef PELKO_TESTS_UI_IMF_SUPPORT_H
#define PELKO_TESTS_UI_IMF_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "ui/imf.h"
#include "ui/ui.h"

namespace imftest {

// A fresh engine without a library, then the forms of text read as a
// module; answers the reports the reading made.
inline std::string read_forms(const std::string &text, bool fresh = true)
{
    if (fresh)
        modtest::init_engine("");
    headless::clear();
    modtest::read_text("imf-test", text);
    return modtest::joined_reports();
}

// The family as write_imf writes it.
inline std::string written(a_image_family *imf)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buf, &size);
    if (fp == nullptr)
        std::abort();
    write_imf(fp, imf);
    fclose(fp);
    std::string out(buf, size);
    free(buf);
    return out;
}

inline std::string written(const char *name) { return written(find_imf(name)); }

}  // namespace imftest

#endif
