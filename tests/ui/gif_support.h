// Decoding GIF bytes made with the GIF writer, for the image tests.
#ifndef PELKO_TESTS_UI_GIF_SUPPORT_H
#define PELKO_TESTS_UI_GIF_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless/frontend.h"
#include "tools/gifwrite.h"
#include "ui/gif.h"
#include "ui/imf.h"

namespace giftest {

// What one decode gave: success, the picture, and the reports made.
struct decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<int> table;  // red, green, blue of each of color_count entries
    std::vector<int> transparent;
    std::vector<std::string> reports;
};

inline decoded decode(const std::string &bytes)
{
    headless::clear();
    decoded out;
    a_file_image fimg{};
    std::string copy = bytes;
    FILE *fp = fmemopen(copy.data(), copy.size(), "rb");
    if (fp == nullptr)
        std::abort();
    out.ok = read_gif_file_image(&fimg, fp) != 0;
    fclose(fp);
    if (out.ok) {
        out.width = fimg.width;
        out.height = fimg.height;
        out.pixels.assign(fimg.pixels, fimg.pixels + (size_t)fimg.width * fimg.height);
        for (int i = 0; i < fimg.color_count; ++i)
            for (int k = 1; k < 4; ++k)
                out.table.push_back(fimg.color_table[4 * i + k]);
        for (int i = 0; i < fimg.transparent_count; ++i)
            out.transparent.push_back(fimg.transparent_colors[i]);
    }
    image_data_free(fimg.pixels);
    release_color_table(fimg.color_table);
    for (const headless::Report &r : headless::reports())
        out.reports.push_back(r.text);
    return out;
}

// A picture of w x h pixels whose values cycle through colors.
inline gifwrite::image picture(int w, int h, int colors, int seed = 0)
{
    gifwrite::image img;
    img.width = w;
    img.height = h;
    uint32_t state = (uint32_t)seed * 2654435761u + 1;
    for (int i = 0; i < w * h; ++i) {
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            img.pixels.push_back((uint8_t)((state >> 16) % (uint32_t)colors));
        } else {
            img.pixels.push_back((uint8_t)((i / 3 + i / w) % colors));
        }
    }
    return img;
}

// A file of one picture with a global table of the given size.
inline std::string one_picture(const gifwrite::image &img, int table = 4)
{
    gifwrite::gif g;
    g.global_table = gifwrite::gray_table(table);
    g.add(img);
    return gifwrite::write(g);
}

}  // namespace giftest

#endif
