// The GIF reader: the block structure of GIF87a and GIF89a files, their
// colour tables, extensions and LZW-coded image data.
#include "ui/gif.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/util.h"
#include "setup/init.h"
#include "ui/imf.h"

namespace {

constexpr int lzw_table_size = 4096;
constexpr int lzw_end = -1;    // the data ended
constexpr int lzw_error = -2;  // the data are broken

// The decoder's state: one decode at a time.  The image data are read code
// by code: each entry of the table knows its string's length and first
// character, so that reading a code costs the same however long its string
// is, and the pixels are spelled out of the table only when they are kept.
struct gif_decoder {
    FILE *fp;
    uint8_t global_map[256][3];
    uint8_t local_map[256][3];
    // The data sub-blocks being read and the bits not yet taken as codes.
    uint8_t block[256];
    int block_len, block_pos;
    bool data_done;
    uint32_t bits;
    int bit_count;
    // LZW.
    int min_code_size, code_size, clear_code, end_code, max_code, max_code_size;
    int oldcode;
    bool fresh, ended;
    uint16_t prefix[lzw_table_size];
    uint8_t suffix[lzw_table_size];
    uint8_t first[lzw_table_size];
    uint16_t length[lzw_table_size];
    // A string spelled out, last character first; an entry's string is
    // never longer than the table.
    uint8_t spelled[lzw_table_size];
    // The codes read from the file are kept in *record when it is set;
    // while replay is set, the codes come from there instead of the file.
    std::vector<uint16_t> *record;
    const std::vector<uint16_t> *replay;
    size_t replayed;
};

gif_decoder dec;
int first_code_size = 0;

// One data sub-block into buf: its length, 0 for the empty block that ends
// a sequence, -1 on a read error.
int read_gif_data_block(uint8_t *buf)
{
    int count = getc(dec.fp);
    if (count == EOF) {
        run_warning("error in getting DataBlock size");
        return -1;
    }
    if (count > 0 && fread(buf, 1, (size_t)count, dec.fp) != (size_t)count) {
        run_warning("error in reading DataBlock");
        return -1;
    }
    return count;
}

void skip_data_blocks()
{
    uint8_t buf[256];
    while (read_gif_data_block(buf) > 0) {
    }
}

void read_gif_colormap(uint8_t (*map)[3], int count)
{
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (fread(rgb, 1, 3, dec.fp) != 3) {
            init_warning("bad colormap");
            continue;
        }
        memcpy(map[i], rgb, 3);
    }
}

void read_gif_extension(int label)
{
    uint8_t buf[256];
    const char *name = nullptr;
    char unknown[32];
    switch (label) {
    case 0xF9:
        if (read_gif_data_block(buf) > 0)
            skip_data_blocks();
        return;
    case 0xFE:
        skip_data_blocks();
        return;
    case 0x01:
        name = "Plain Text Extension";
        break;
    case 0xFF:
        name = "Application Extension";
        break;
    default:
        snprintf(unknown, sizeof unknown, "UNKNOWN (0x%02x)", label);
        name = unknown;
        break;
    }
    run_warning("got a '%s' extension", name);
    skip_data_blocks();
}

// The next code of the data, least significant bit first across the
// sub-blocks, or lzw_end when they ran out.
int read_lzw_code()
{
    if (dec.replay != nullptr)
        return dec.replayed < dec.replay->size() ? (*dec.replay)[dec.replayed++] : lzw_end;
    while (dec.bit_count < dec.code_size) {
        if (dec.block_pos >= dec.block_len) {
            if (dec.data_done) {
                if (dec.bit_count == 0)
                    init_warning("ran off the end of my bits");
                return lzw_end;
            }
            int n = read_gif_data_block(dec.block);
            if (n <= 0) {
                dec.data_done = true;
                continue;
            }
            dec.block_len = n;
            dec.block_pos = 0;
        }
        dec.bits |= (uint32_t)dec.block[dec.block_pos++] << dec.bit_count;
        dec.bit_count += 8;
    }
    int code = (int)(dec.bits & ((1u << dec.code_size) - 1));
    dec.bits >>= dec.code_size;
    dec.bit_count -= dec.code_size;
    if (dec.record != nullptr)
        dec.record->push_back((uint16_t)code);
    return code;
}

void init_lzw(int min_code_size)
{
    dec.min_code_size = min_code_size;
    dec.clear_code = 1 << min_code_size;
    dec.end_code = dec.clear_code + 1;
    dec.code_size = min_code_size + 1;
    dec.max_code_size = 2 * dec.clear_code;
    dec.max_code = dec.clear_code + 2;
    dec.fresh = true;
    dec.ended = false;
    dec.block_len = dec.block_pos = 0;
    dec.data_done = false;
    dec.bits = 0;
    dec.bit_count = 0;
    memset(dec.prefix, 0, sizeof dec.prefix);
    memset(dec.suffix, 0, sizeof dec.suffix);
    memset(dec.first, 0, sizeof dec.first);
    memset(dec.length, 0, sizeof dec.length);
    for (int i = 0; i < dec.clear_code; ++i) {
        dec.suffix[i] = dec.first[i] = (uint8_t)i;
        dec.length[i] = 1;
    }
}

// The end code: the empty block should follow the sub-block that held it.
int end_of_data()
{
    dec.ended = true;
    if (!dec.data_done && dec.replay == nullptr) {
        int n = read_gif_data_block(dec.block);
        dec.data_done = true;
        if (n > 0) {
            skip_data_blocks();
            run_warning("missing EOD in data stream (common occurence)");
        }
    }
    return lzw_end;
}

// The first code after a clear code stands for itself.
int first_value(int code)
{
    if (code < 0) {
        dec.ended = true;
        return lzw_end;
    }
    if (code == dec.end_code)
        return end_of_data();
    if (code >= dec.clear_code) {
        init_warning("bad LZW code");
        return lzw_error;
    }
    return code;
}

// The entry of the table whose string the next code gives (the first code
// after a clear code gives a single character, which is its own entry),
// lzw_end or lzw_error.
int read_lzw_string()
{
    if (dec.ended)
        return lzw_end;
    if (dec.fresh) {
        dec.fresh = false;
        do {
            dec.oldcode = read_lzw_code();
        } while (dec.oldcode == dec.clear_code);
        return first_value(dec.oldcode);
    }
    int code = read_lzw_code();
    if (code < 0) {
        dec.ended = true;
        return lzw_end;
    }
    if (code == dec.clear_code) {
        dec.code_size = dec.min_code_size + 1;
        dec.max_code_size = 2 * dec.clear_code;
        dec.max_code = dec.clear_code + 2;
        dec.oldcode = read_lzw_code();
        return first_value(dec.oldcode);
    }
    if (code == dec.end_code)
        return end_of_data();
    if (code > dec.max_code) {
        init_warning("bad LZW code");
        return lzw_error;
    }
    // The last string and a character more: its own first character when
    // the code is the one about to be made.  Codes are at most 12 bits, so
    // a full table is never asked for the entry past it.
    if (dec.max_code < lzw_table_size) {
        const int old = dec.oldcode;
        dec.prefix[dec.max_code] = (uint16_t)old;
        dec.suffix[dec.max_code] = dec.first[code == dec.max_code ? old : code];
        dec.first[dec.max_code] = dec.first[old];
        dec.length[dec.max_code] = (uint16_t)(dec.length[old] + 1);
        ++dec.max_code;
        if (dec.max_code >= dec.max_code_size && dec.max_code_size < lzw_table_size) {
            dec.max_code_size *= 2;
            ++dec.code_size;
        }
    }
    dec.oldcode = code;
    return code;
}

// The characters of an entry's string, into dec.spelled.
void spell(int entry)
{
    for (int k = dec.length[entry] - 1; k >= 0; --k) {
        dec.spelled[k] = dec.suffix[entry];
        entry = dec.prefix[entry];
    }
}

// The rows of an image in the order its data give them.
void row_order(int height, bool interlaced, int *rows)
{
    int k = 0;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows[k++] = y;
        return;
    }
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows[k++] = y;
}

// One image's data read through, code by code: the first image's, of the
// given number of pixels, into its codes, the others' to their end.  False
// on failure.  No pixel is written here: a picture that fails later costs
// no more than its input, and the codes of one that does not are spelled
// into its pixels afterwards.
bool read_gif_image_data(int64_t pixels, std::vector<uint16_t> *codes)
{
    int size = getc(dec.fp);
    if (size == EOF) {
        init_warning("EOF / read error on image data");
        return false;
    }
    if (size < 2 || size > 8) {
        init_warning("bad LZW code size %d", size);
        return false;
    }
    init_lzw(size);
    if (codes == nullptr) {
        int v;
        while ((v = read_lzw_string()) >= 0) {
        }
        return v != lzw_error;
    }
    first_code_size = size;
    dec.record = codes;
    int64_t filled = 0;
    int v = 0;
    while (filled < pixels && (v = read_lzw_string()) >= 0)
        filled += dec.length[v];
    // A picture whose data end early keeps what they gave.
    if (v == lzw_end || v == lzw_error) {
        dec.record = nullptr;
        return v == lzw_end;
    }
    // One pixel more: the rest of the last string, or the next code's.
    if (filled > pixels || read_lzw_string() >= 0)
        run_warning("too much input data, ignoring extra...");
    dec.record = nullptr;
    return true;
}

// The first image's pixels out of its codes, read again as they were read
// from the file, in the order of its rows.
void spell_gif_pixels(const std::vector<uint16_t> &codes, int code_size, int width, int height,
                      bool interlaced, uint8_t *pixels)
{
    std::vector<int> rows((size_t)height);
    row_order(height, interlaced, rows.data());
    init_lzw(code_size);
    dec.replay = &codes;
    dec.replayed = 0;
    const int64_t total = (int64_t)width * height;
    int64_t at = 0;
    int entry;
    while (at < total && (entry = read_lzw_string()) >= 0) {
        spell(entry);
        int64_t count = std::min<int64_t>(dec.length[entry], total - at);
        gif_pixels_written += count;
        for (int64_t k = 0; k < count;) {
            int64_t y = at / width, x = at % width;
            int64_t run = std::min<int64_t>(count - k, width - x);
            memcpy(pixels + (int64_t)rows[(size_t)y] * width + x, dec.spelled + k, (size_t)run);
            k += run;
            at += run;
        }
    }
    dec.replay = nullptr;
}

uint16_t le16(const uint8_t *b) { return (uint16_t)(b[0] | (b[1] << 8)); }

// The block structure; on success the first image's size, pixels (drawn
// from the image budget) and colour table with its count.
bool decode_gif(int *width, int *height, uint8_t **pixels, uint8_t (*map)[3], int *count,
                std::vector<uint16_t> *codes, bool *interlaced_first)
{
    uint8_t buf[16];
    if (fread(buf, 1, 6, dec.fp) != 6) {
        init_warning("error reading magic number");
        return false;
    }
    if (memcmp(buf, "GIF", 3) != 0) {
        init_warning("not a GIF file");
        return false;
    }
    if (memcmp(buf + 3, "87a", 3) != 0 && memcmp(buf + 3, "89a", 3) != 0) {
        init_warning("bad version number, not '87a' or '89a'");
        return false;
    }
    if (fread(buf, 1, 7, dec.fp) != 7) {
        init_warning("failed to read screen descriptor");
        return false;
    }
    int global_count = 0;
    if (buf[4] & 0x80) {
        global_count = 2 << (buf[4] & 7);
        read_gif_colormap(dec.global_map, global_count);
    }
    int aspect = buf[6];
    if (aspect != 0 && aspect != 49) {
        double r = (aspect + 15) / 64.0;
        init_warning("warning - non-square pixels; to fix do a 'pnmscale -%cscale %g'",
                     r < 1 ? 'x' : 'y', r < 1 ? 1 / r : r);
    }
    int image_count = 0;
    for (;;) {
        int c = getc(dec.fp);
        if (c == EOF) {
            init_warning("EOF / read error on image data");
            return false;
        }
        if (c == ';') {
            if (image_count > 0) {
                *pixels = static_cast<uint8_t *>(image_data_alloc((int64_t)*width * *height));
                return *pixels != nullptr;
            }
            init_warning("only %d image%s found in file", 0, "");
            return false;
        }
        if (c == '!') {
            int label = getc(dec.fp);
            if (label == EOF) {
                init_warning("EOF / read error on extention function code");
                return false;
            }
            read_gif_extension(label);
            continue;
        }
        if (c != ',') {
            run_warning("bogus character 0x%02x, ignoring", c);
            continue;
        }
        if (fread(buf, 1, 9, dec.fp) != 9) {
            init_warning("couldn't read left/top/width/height");
            return false;
        }
        int w = le16(buf + 4), h = le16(buf + 6), flags = buf[8];
        bool local = (flags & 0x80) != 0;
        int local_count = local ? 1 << ((flags & 7) + 1) : 0;
        if (local) {
            if (image_count == 0)
                memset(dec.local_map, 0, sizeof dec.local_map);
            uint8_t (*into)[3] = dec.local_map;
            uint8_t scratch[256][3];
            if (image_count > 0)
                into = scratch;
            read_gif_colormap(into, local_count);
        }
        bool interlaced = (flags & 0x40) != 0;
        if (image_count == 0) {
            if (w < 1 || w > max_gif_side || h < 1 || h > max_gif_side) {
                init_warning("bad image size %dx%d", w, h);
                return false;
            }
            // The pixels are taken once the whole file has been read; one
            // that could not be taken stops the decode here, as it always
            // did.
            if ((int64_t)w * h > image_bytes_limit - image_bytes_used) {
                image_data_alloc((int64_t)w * h);
                return false;
            }
            *width = w;
            *height = h;
            first_code_size = 0;
            if (local) {
                memcpy(map, dec.local_map, sizeof dec.local_map);
                *count = local_count;
            } else {
                memcpy(map, dec.global_map, sizeof dec.global_map);
                *count = global_count;
            }
            *interlaced_first = interlaced;
            if (!read_gif_image_data((int64_t)w * h, codes))
                return false;
        } else if (!read_gif_image_data(-1, nullptr)) {
            return false;
        }
        ++image_count;
    }
}

}  // namespace

int read_gif_file_image(a_file_image *fimg, FILE *fp)
{
    // A picture is one source of warnings: its repeats are counted, not
    // written again and again.
    warning_source_scope source;
    memset(&dec, 0, sizeof dec);
    first_code_size = 0;
    dec.fp = fp;
    int width = 0, height = 0, count = 0;
    uint8_t *pixels = nullptr;
    uint8_t map[256][3];
    memset(map, 0, sizeof map);
    std::vector<uint16_t> codes;
    bool interlaced = false;
    bool ok = decode_gif(&width, &height, &pixels, map, &count, &codes, &interlaced);
    dec.fp = nullptr;
    if (!ok) {
        image_data_free(pixels);
        return 0;
    }
    spell_gif_pixels(codes, first_code_size, width, height, interlaced, pixels);
    image_data_free(fimg->pixels);
    release_color_table(fimg->color_table);
    fimg->pixels = pixels;
    fimg->width = (int16_t)width;
    fimg->height = (int16_t)height;
    fimg->color_count = (int16_t)count;
    fimg->color_table = new_color_table();
    for (int i = 0; i < 256; ++i) {
        int32_t *e = fimg->color_table + 4 * i;
        e[0] = i;
        e[1] = map[i][0] * 256;
        e[2] = map[i][1] * 256;
        e[3] = map[i][2] * 256;
    }
    // The key of transparent colours: the first pixel's colour, then every
    // second pixel's until the first colour comes again.
    int64_t total = (int64_t)width * height;
    uint8_t first = pixels[0];
    fimg->transparent_colors[0] = first;
    fimg->transparent_count = 1;
    for (int64_t k = 2; k < total && fimg->transparent_count < 12; k += 2) {
        if (pixels[k] == first)
            break;
        fimg->transparent_colors[fimg->transparent_count++] = pixels[k];
    }
    return 1;
}

int get_gif(a_file_image *fimg)
{
    if (fimg == nullptr || !is_plain_file_name(fimg->name))
        return 0;
    std::string path = std::string("../images/") + fimg->name;
    FILE *fp = fopen(path.c_str(), "rb");
    for (a_library_path *lib = pelko_libs; fp == nullptr && lib != nullptr; lib = lib->next) {
        path = make_pathname(lib->path, fimg->name, nullptr);
        fp = fopen(path.c_str(), "rb");
    }
    if (fp == nullptr)
        return 0;
    int ok = read_gif_file_image(fimg, fp);
    fclose(fp);
    return ok;
}

int last_gif_code_size() { return first_code_size; }

int64_t gif_pixels_written;

void reset_gif()
{
    memset(&dec, 0, sizeof dec);
    first_code_size = 0;
    gif_pixels_written = 0;
}
