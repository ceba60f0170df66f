// The glyph table and the font picture of tools/mkimages/font.h.
//
// Glyphs are drawn in columns 1..5 of their 7 (columns 0 and 6 stay blank
// and space the letters).  Capitals and digits stand on rows 2..10, small
// letters on rows 5..10 with ascenders from row 2, descenders reach down to
// row 13; row 10 is the baseline.  Row 0 is always blank.  Each entry lists
// rows as "R:ppppp" or "R-S:ppppp" (rows R to S), '#' a pixel and '.' none;
// rows not listed are blank.
#include "tools/mkimages/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mkimages {

namespace {

// One character and its rows in the notation above, which parse_drawing reads. An empty string is
// a valid drawing with no pixels, as for the space.
struct glyph_drawing {
    char c;
    const char *rows;
};

// The order is free, since glyph_table files each entry under its character, but each code from
// first_glyph to last_glyph must appear exactly once or the program aborts when the table is
// built.
const glyph_drawing drawings[] = {
    {' ', ""},
    {'!', "2-8:..#.. 10:..#.."},
    {'"', "2-4:.#.#."},
    {'#', "3:.#.#. 4:##### 5-6:.#.#. 7:##### 8:.#.#."},
    {'$', "2:..#.. 3:.#### 4-5:#.#.. 6:.###. 7-8:..#.# 9:####. 10:..#.."},
    {'%', "2:##... 3:##..# 4-5:...#. 6:..#.. 7-8:.#... 9:#..## 10:...##"},
    {'&', "2:.##.. 3-4:#..#. 5:.##.. 6:.#... 7:#.#.# 8-9:#..#. 10:.##.#"},
    {'\'', "2-4:..#.."},
    {'(', "2:...#. 3:..#.. 4-8:.#... 9:..#.. 10:...#."},
    {')', "2:.#... 3:..#.. 4-8:...#. 9:..#.. 10:.#..."},
    {'*', "4:..#.. 5:#.#.# 6:.###. 7:#.#.# 8:..#.."},
    {'+', "4-5:..#.. 6:##### 7-8:..#.."},
    {',', "9-10:..##. 11:...#. 12:..#.."},
    {'-', "6:#####"},
    {'.', "9-10:..##."},
    {'/', "2-3:....# 4-5:...#. 6:..#.. 7-8:.#... 9-10:#...."},
    {'0', "2:.###. 3:#...# 4:#..## 5-7:#.#.# 8:##..# 9:#...# 10:.###."},
    {'1', "2:..#.. 3:.##.. 4:#.#.. 5-9:..#.. 10:#####"},
    {'2', "2:.###. 3:#...# 4:....# 5:...#. 6:..#.. 7:.#... 8-9:#.... 10:#####"},
    {'3', "2:.###. 3:#...# 4-5:....# 6:..##. 7-8:....# 9:#...# 10:.###."},
    {'4', "2:...#. 3:..##. 4:.#.#. 5-6:#..#. 7:##### 8-10:...#."},
    {'5', "2:##### 3-4:#.... 5:####. 6-8:....# 9:#...# 10:.###."},
    {'6', "2:..##. 3:.#... 4:#.... 5:####. 6-9:#...# 10:.###."},
    {'7', "2:##### 3:....# 4-5:...#. 6-7:..#.. 8-10:.#..."},
    {'8', "2:.###. 3-5:#...# 6:.###. 7-9:#...# 10:.###."},
    {'9', "2:.###. 3-5:#...# 6:.#### 7-8:....# 9:...#. 10:.##.."},
    {':', "5-6:..##. 9-10:..##."},
    {';', "5-6:..##. 9-10:..##. 11:...#. 12:..#.."},
    {'<', "3:....# 4:...#. 5:..#.. 6:.#... 7:..#.. 8:...#. 9:....#"},
    {'=', "5:##### 7:#####"},
    {'>', "3:#.... 4:.#... 5:..#.. 6:...#. 7:..#.. 8:.#... 9:#...."},
    {'?', "2:.###. 3:#...# 4:....# 5:...#. 6-8:..#.. 10:..#.."},
    {'@', "2:.###. 3:#...# 4:#.### 5-6:#.#.# 7:#.##. 8:#.... 9:#...# 10:.###."},
    {'A', "2:.###. 3-5:#...# 6:##### 7-10:#...#"},
    {'B', "2:####. 3-5:#...# 6:####. 7-9:#...# 10:####."},
    {'C', "2:.###. 3:#...# 4-8:#.... 9:#...# 10:.###."},
    {'D', "2:####. 3-9:#...# 10:####."},
    {'E', "2:##### 3-5:#.... 6:####. 7-9:#.... 10:#####"},
    {'F', "2:##### 3-5:#.... 6:####. 7-10:#...."},
    {'G', "2:.###. 3:#...# 4-5:#.... 6:#.### 7-9:#...# 10:.####"},
    {'H', "2-5:#...# 6:##### 7-10:#...#"},
    {'I', "2:.###. 3-9:..#.. 10:.###."},
    {'J', "2:..### 3-8:...#. 9:#..#. 10:.##.."},
    {'K', "2-3:#...# 4:#..#. 5:#.#.. 6:##... 7:#.#.. 8:#..#. 9-10:#...#"},
    {'L', "2-9:#.... 10:#####"},
    {'M', "2:#...# 3:##.## 4-5:#.#.# 6-10:#...#"},
    {'N', "2-3:#...# 4:##..# 5-6:#.#.# 7:#..## 8-10:#...#"},
    {'O', "2:.###. 3-9:#...# 10:.###."},
    {'P', "2:####. 3-5:#...# 6:####. 7-10:#...."},
    {'Q', "2:.###. 3-7:#...# 8:#.#.# 9:#..#. 10:.##.#"},
    {'R', "2:####. 3-5:#...# 6:####. 7:#.#.. 8:#..#. 9-10:#...#"},
    {'S', "2:.###. 3:#...# 4-5:#.... 6:.###. 7-8:....# 9:#...# 10:.###."},
    {'T', "2:##### 3-10:..#.."},
    {'U', "2-9:#...# 10:.###."},
    {'V', "2-7:#...# 8-9:.#.#. 10:..#.."},
    {'W', "2-6:#...# 7-8:#.#.# 9:##.## 10:#...#"},
    {'X', "2-3:#...# 4-5:.#.#. 6:..#.. 7-8:.#.#. 9-10:#...#"},
    {'Y', "2-3:#...# 4-5:.#.#. 6-10:..#.."},
    {'Z', "2:##### 3:....# 4-5:...#. 6:..#.. 7-8:.#... 9:#.... 10:#####"},
    {'[', "2:.###. 3-9:.#... 10:.###."},
    {'\\', "2-3:#.... 4-5:.#... 6:..#.. 7-8:...#. 9-10:....#"},
    {']', "2:.###. 3-9:...#. 10:.###."},
    {'^', "2:..#.. 3:.#.#. 4:#...#"},
    {'_', "12:#####"},
    {'`', "2:.#... 3:..#.."},
    {'a', "5:.###. 6:....# 7:.#### 8-9:#...# 10:.####"},
    {'b', "2-4:#.... 5:####. 6-9:#...# 10:####."},
    {'c', "5:.###. 6:#...# 7-8:#.... 9:#...# 10:.###."},
    {'d', "2-4:....# 5:.#### 6-9:#...# 10:.####"},
    {'e', "5:.###. 6:#...# 7:##### 8:#.... 9:#...# 10:.###."},
    {'f', "2:..##. 3-4:.#... 5:####. 6-10:.#..."},
    {'g', "5:.#### 6-9:#...# 10:.#### 11:....# 12:#...# 13:.###."},
    {'h', "2-4:#.... 5:#.##. 6:##..# 7-10:#...#"},
    {'i', "3:..#.. 5:.##.. 6-9:..#.. 10:.###."},
    {'j', "3:...#. 5:..##. 6-11:...#. 12:#..#. 13:.##.."},
    {'k', "2-4:#.... 5:#..#. 6:#.#.. 7:##... 8:#.#.. 9:#..#. 10:#...#"},
    {'l', "2:.##.. 3-9:..#.. 10:.###."},
    {'m', "5:##.#. 6-10:#.#.#"},
    {'n', "5:#.##. 6:##..# 7-10:#...#"},
    {'o', "5:.###. 6-9:#...# 10:.###."},
    {'p', "5:####. 6-9:#...# 10:####. 11-13:#...."},
    {'q', "5:.#### 6-9:#...# 10:.#### 11-13:....#"},
    {'r', "5:#.##. 6:##..# 7-10:#...."},
    {'s', "5:.#### 6:#.... 7:.###. 8-9:....# 10:####."},
    {'t', "3-4:.#... 5:####. 6-9:.#... 10:..##."},
    {'u', "5-9:#...# 10:.####"},
    {'v', "5-7:#...# 8-9:.#.#. 10:..#.."},
    {'w', "5-7:#...# 8-9:#.#.# 10:.#.#."},
    {'x', "5:#...# 6:.#.#. 7-8:..#.. 9:.#.#. 10:#...#"},
    {'y', "5-9:#...# 10:.#### 11:....# 12:#...# 13:.###."},
    {'z', "5:##### 6:...#. 7:..#.. 8:.#... 9:#.... 10:#####"},
    {'{', "2:...## 3-5:..#.. 6:.#... 7-9:..#.. 10:...##"},
    {'|', "2-12:..#.."},
    {'}', "2:##... 3-5:..#.. 6:...#. 7-9:..#.. 10:##..."},
    {'~', "5:.##.# 6:#.##."},
};

// A mistake in the drawings ends the program the first time the table is needed, so no picture is
// made from a faulty glyph.
[[noreturn]] void bad_drawing(char c, const char *why)
{
    fprintf(stderr, "glyph '%c': %s\n", c, why);
    abort();
}

// The rows of one drawing.
void parse_drawing(const glyph_drawing &d, uint8_t rows[glyph_rows])
{
    // The zeroes serve twice: as the blank rows, and as the mark of a row not yet drawn that the
    // check further down relies on.
    memset(rows, 0, glyph_rows);
    const char *p = d.rows;
    while (*p != '\0') {
        // Spaces only separate the entries, so their number does not matter.
        if (*p == ' ') {
            ++p;
            continue;
        }
        char *end = nullptr;
        // last starts equal to first, so a single row such as "10:#####" is a range of one. strtol
        // leaves end at p when it finds no number.
        long first = strtol(p, &end, 10), last = first;
        if (end == p)
            bad_drawing(d.c, "row number expected");
        p = end;
        if (*p == '-') {
            ++p;
            last = strtol(p, &end, 10);
            if (end == p)
                bad_drawing(d.c, "row number expected after '-'");
            p = end;
        }
        if (*p++ != ':')
            bad_drawing(d.c, "':' expected");
        // Keeps row 0 blank and, as it comes before the rows are touched, also keeps the writes
        // below inside the array. Row 13 is the last one allowed.
        if (first < 1 || last < first || last >= glyph_rows)
            bad_drawing(d.c, "rows out of range");
        uint8_t bits = 0;
        for (int k = 0; k < 5; ++k, ++p) {
            // The end of the string is neither '#' nor '.', so a drawing cut short stops here
            // before p can run past it. A sixth pixel is caught on the next round, where a row
            // number is expected.
            if (*p != '#' && *p != '.')
                bad_drawing(d.c, "five pixels expected");
            // The first pixel goes to bit 5 and the fifth to bit 1, so bits 6 and 0, the outer
            // columns, stay clear. "#...#" becomes 32 + 2 = 0x22 and ".###." becomes 16 + 8 + 4 =
            // 0x1C.
            if (*p == '#')
                bits |= (uint8_t)(1 << (5 - k));
        }
        for (long r = first; r <= last; ++r) {
            // Catches ranges that overlap, such as "3-5" followed by "5", once the earlier one has
            // set a pixel in the row.
            if (rows[r] != 0)
                bad_drawing(d.c, "row drawn twice");
            rows[r] = bits;
        }
    }
}

// The rows of all glyphs, indexed directly by character code. The constructor fills and checks the
// table in one go, so a finished table is complete; codes without a glyph keep their zero rows.
struct glyph_table {
    uint8_t rows[128][glyph_rows] = {};
    glyph_table()
    {
        bool seen[128] = {};
        for (const glyph_drawing &d : drawings) {
            // The cast keeps a negative char from becoming a negative index. The range is tested
            // before seen[c] is read, so codes of 128 and up never reach the array.
            int c = (unsigned char)d.c;
            if (c < first_glyph || c > last_glyph || seen[c])
                bad_drawing(d.c, "character out of range or drawn twice");
            seen[c] = true;
            parse_drawing(d, rows[c]);
        }
        // Looks for characters that the drawings left out. It asks seen and not the rows, because
        // the space is drawn and yet has no pixels.
        for (int c = first_glyph; c <= last_glyph; ++c)
            if (!seen[c])
                bad_drawing((char)c, "no drawing");
    }
};

const glyph_table &table()
{
    // Built on the first call and kept until the program ends, so the pointers that glyph returns
    // stay valid and the drawings are parsed only once.
    static const glyph_table t;
    return t;
}

// Writes the lowest byte first whatever the byte order of the machine, as BMP wants its numbers.
// 54 in 4 bytes comes out as 36 00 00 00 in hex. bytes is at most 4, since a larger shift would
// exceed the 32 bits of v.
void put_le(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += (char)((v >> (8 * i)) & 0xFF);
}

}  // namespace

const uint8_t *glyph(int c)
{
    // One shared blank glyph answers for characters outside the range, so callers always get 14
    // readable rows and need no null check.
    static const uint8_t blank[glyph_rows] = {};
    if (c < first_glyph || c > last_glyph)
        return blank;
    return table().rows[c];
}

// The half cell added moves the box into the right half. 'A' is 65, and 65 - 32 = 33 is column 1
// of row 2, so its box starts at x = 14 + 7 = 21 and y = 28. A code below 32 would give
// coordinates outside the picture.
int glyph_box_x(int c) { return ((c - 32) % 16) * font_cell + font_cell / 2; }
int glyph_box_y(int c) { return ((c - 32) / 16) * font_cell; }

std::string font_bmp()
{
    // White glyphs on magenta, rows from the top.
    bool lit[font_height][font_width] = {};
    // Code 127 has a cell but no glyph, and gets the blank rows. The last row of cells starts at y
    // = 70 and its glyphs end at 83, so picture row 84 is always plain magenta; it completes the
    // 15-row boxes of the last row.
    for (int c = 32; c <= 127; ++c) {
        const uint8_t *rows = glyph(c);
        for (int r = 0; r < glyph_rows; ++r)
            for (int k = 0; k < glyph_width; ++k)
                if (rows[r] & (1 << (glyph_width - 1 - k)))
                    lit[glyph_box_y(c) + r][glyph_box_x(c) + k] = true;
    }
    // BMP rows must fill whole groups of 4 bytes. 224 * 3 = 672 does so without padding, but
    // another font_width might need padding bytes in the pixel loop and in this size.
    const uint32_t row_bytes = font_width * 3;  // a multiple of 4 already
    const uint32_t data = row_bytes * font_height;
    std::string out = "BM";
    // The size of the whole file: 14 bytes of file header and 40 of picture header, then 672 * 85
    // = 57120 bytes of pixels, 57174 in all. The fields follow in a fixed order and width, so none
    // can be moved or left out.
    put_le(out, 54 + data, 4);
    put_le(out, 0, 4);
    // Where the pixels start, right after both headers, as 24-bit pixels need no palette between.
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, font_width, 4);
    put_le(out, font_height, 4);  // positive: rows stored from the bottom
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    put_le(out, 0, 4);  // no compression
    put_le(out, data, 4);
    put_le(out, 2835, 4);  // 72 dots an inch
    put_le(out, 2835, 4);
    // This field and the next count palette colours, of which there are none.
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    // Starts with the lowest row to match the positive height above; counting upwards would turn
    // the picture upside down.
    for (int y = font_height - 1; y >= 0; --y)
        for (int x = 0; x < font_width; ++x) {
            // Blue, green, red.
            out += (char)0xFF;
            // Green alone separates the two colours: with blue and red full, 0xFF makes white and
            // 0x00 makes magenta.
            out += (char)(lit[y][x] ? 0xFF : 0x00);
            out += (char)0xFF;
        }
    return out;
}

}  // namespace mkimages
