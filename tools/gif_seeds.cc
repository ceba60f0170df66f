// Writes the seeds of the GIF fuzz target into the directory named on the
// command line: small pictures of every kind the reader meets.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gifwrite.h"

namespace {

using namespace gifwrite;

// Pixels change every two columns and the pattern shifts by one value a row: with 4 colours, row 0
// runs 0 0 1 1 2 2 3 3 0 0 and row 1 starts at 1 1 2 2. colors must lie in 1..256, since it is a
// divisor and the result is stored in a byte.
image picture(int w, int h, int colors)
{
    image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back((uint8_t)((x / 2 + y) % colors));
    return img;
}

bool save(const std::string &dir, const std::string &name, const std::string &bytes)
{
    std::string path = dir + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // The close comes first in the test so that the file is closed even after a short write;
    // buffered bytes may fail to reach the disk until then, so its result counts too.
    return fclose(fp) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_gif_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;

    gif plain;
    plain.global_table = gray_table(4);
    plain.add(picture(24, 6, 4));
    // The &= keeps an earlier failure while still trying the seeds that follow.
    ok &= save(dir, "plain89a.gif", write(plain));

    gif old = plain;
    old.version = "87a";
    ok &= save(dir, "plain87a.gif", write(old));

    gif local;
    image li = picture(10, 10, 16);
    li.local_table = gray_table(16);
    li.interlaced = true;
    local.add(li);
    ok &= save(dir, "local_interlaced.gif", write(local));

    gif several;
    several.global_table = gray_table(2);
    extension control;
    // The explicit length keeps the zero bytes; built from the bare literal, the string would stop
    // after \x04.
    control.blocks = {std::string("\x04\x00\x00\x00", 4)};
    extension comment;
    comment.label = 0xFE;
    comment.blocks = {"seed"};
    extension app;
    app.label = 0xFF;
    app.blocks = {"PELKOSEED1.0", "\x01\x00"};
    several.add(control).add(comment).add(picture(9, 5, 2)).add(app).add(picture(3, 3, 2));
    several.aspect = 17;
    ok &= save(dir, "several.gif", write(several));

    gif wide;
    wide.global_table = gray_table(256);
    image wi = picture(64, 64, 256);
    wi.lzw.clear_when_full = false;
    wi.lzw.block_size = 7;
    wide.add(wi);
    ok &= save(dir, "full_table.gif", write(wide));

    gif broken;
    broken.global_table = gray_table(4);
    image bi = picture(6, 6, 4);
    bi.raw = true;
    // No empty block closes the data, so the x (0x78) stands where a reader expects a sub-block
    // length. It announces 120 bytes, but with the trailer off just the comma follows.
    bi.raw_data = std::string("\x02", 1) +
                  sub_blocks(pack_codes({4, 1, 2, 9, 3, 5}, 2), 255, false) + "x,";
    broken.add(bi);
    broken.trailer = false;
    ok &= save(dir, "broken_codes.gif", write(broken));
    return ok ? 0 : 1;
}
