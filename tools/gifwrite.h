// A small GIF writer for making pictures: test fixtures, fuzz seeds and the
// library's own pictures.  Besides well-formed files it gives raw control
// of bytes and codes, for making broken ones.  It is not part of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifwrite {

struct rgb {
    uint8_t r, g, b;
};

// How an image's pixels are coded.
struct lzw_options {
    int min_code_size = 0;         // 0: the smallest size (2 at least) that holds every pixel
    bool clear_first = true;       // start with a clear code
    bool clear_when_full = true;   // a clear code when the table fills; else go on at 12 bits
    bool end_code = true;          // finish with the end code
    int block_size = 255;          // longest data sub-block
    bool empty_block = true;       // the empty sub-block after the data
};

struct image {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height, rows in display order
    std::vector<rgb> local_table; // a local colour table when not empty
    bool interlaced = false;
    lzw_options lzw;
    // When set, written after the descriptor and table in place of the
    // coded data (the minimum code size byte included).
    bool raw = false;
    std::string raw_data;
};

struct extension {
    uint8_t label = 0xF9;
    std::vector<std::string> blocks;  // each written with its length byte
};

// One piece of the file after the screen descriptor.
struct block {
    enum kind_t { IMAGE, EXTENSION, BYTES } kind = IMAGE;
    image img;
    extension ext;
    std::string bytes;  // written as they are
};

struct gif {
    std::string version = "89a";
    int width = 0, height = 0;  // 0: the first image's size
    std::vector<rgb> global_table;
    int background = 0;
    int aspect = 0;
    std::vector<block> blocks;
    bool trailer = true;

    gif &add(const image &img);
    gif &add(const extension &ext);
    gif &add_bytes(const std::string &bytes);
};

// The whole file.
std::string write(const gif &g);

// A table of n entries, padded to the next power of two (2 at least) with
// black when written.
std::vector<rgb> gray_table(int n);

// The codes of the pixels, LZW coded as the options say (clear and end
// codes included).
std::vector<int> lzw_codes(const std::vector<uint8_t> &pixels, int min_code_size,
                           const lzw_options &opt);
// Codes packed least significant bit first at the widths a decoder reads
// them (growing as its table fills, back to the start after a clear code).
std::string pack_codes(const std::vector<int> &codes, int min_code_size);
// Codes packed at the widths given, one width a code.
std::string pack_bits(const std::vector<std::pair<int, int>> &codes_and_widths);
// Bytes cut into data sub-blocks, with the empty block after them when asked.
std::string sub_blocks(const std::string &bytes, int block_size = 255, bool empty_block = true);

}  // namespace gifwrite
