// The GIF writer of tools/gifwrite.h.
#include "tools/gifwrite.h"

#include <memory>
#include <utility>

namespace gifwrite {

namespace {

// Appends the low byte first, as GIF stores its numbers: 24 becomes 18 00 in hex. Bits above the
// sixteenth are dropped.
void put16(std::string &out, int v)
{
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

// The exponent field of a table of n entries: 2 << field >= n.
int table_field(size_t n)
{
    // For n = 5 the room grows 2, 4, 8 and the field is 2. The stop at 7, room for 256 entries,
    // keeps the field within the three bits that the callers OR into their flag bytes.
    int field = 0;
    while ((size_t)(2 << field) < n && field < 7)
        ++field;
    return field;
}

// A reader works out the table's length from the field alone, so the bytes written must fill that
// room exactly: 3 entries take 4 places, 12 bytes, the last one black. Entries past the 256th are
// not written.
void put_table(std::string &out, const std::vector<rgb> &table)
{
    size_t room = (size_t)2 << table_field(table.size());
    for (size_t i = 0; i < room; ++i) {
        rgb c = i < table.size() ? table[i] : rgb{0, 0, 0};
        out += (char)c.r;
        out += (char)c.g;
        out += (char)c.b;
    }
}

// Finds the highest pixel value and the bits that hold it: a top of 3 gives 2, a top of 4 gives 3.
// It starts at 2, the least GIF allows, which is also the answer for no pixels.
int needed_code_size(const std::vector<uint8_t> &pixels)
{
    int top = 0;
    for (uint8_t p : pixels)
        top = p > top ? p : top;
    int size = 2;
    while ((1 << size) <= top)
        ++size;
    return size;
}

// The pixels in the order an interlaced image stores them.
std::vector<uint8_t> interlace(const image &img)
{
    std::vector<uint8_t> out;
    // Four passes over the rows: a height of 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9. The
    // pixels must hold width * height values, as whole rows are copied without a check.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < img.height; y += step[pass])
            out.insert(out.end(), img.pixels.begin() + (long)y * img.width,
                       img.pixels.begin() + (long)(y + 1) * img.width);
    return out;
}

}  // namespace

gif &gif::add(const image &img)
{
    block b;
    b.kind = block::IMAGE;
    b.img = img;
    blocks.push_back(b);
    return *this;
}

gif &gif::add(const extension &ext)
{
    block b;
    b.kind = block::EXTENSION;
    b.ext = ext;
    blocks.push_back(b);
    return *this;
}

gif &gif::add_bytes(const std::string &bytes)
{
    block b;
    b.kind = block::BYTES;
    b.bytes = bytes;
    blocks.push_back(b);
    return *this;
}

std::vector<rgb> gray_table(int n)
{
    std::vector<rgb> table;
    for (int i = 0; i < n; ++i) {
        // Spreads the greys evenly from black to white: n = 4 gives 0, 85, 170, 255. A single
        // entry is black, which also avoids dividing by zero.
        auto v = (uint8_t)(n > 1 ? i * 255 / (n - 1) : 0);
        table.push_back({v, v, v});
    }
    return table;
}

std::vector<int> lzw_codes(const std::vector<uint8_t> &pixels, int min_code_size,
                           const lzw_options &opt)
{
    // With a minimum size of 2, pixels are codes 0 to 3, clear is 4, end is 5 and the first string
    // gets 6. Pixels must therefore be below clear.
    const int clear = 1 << min_code_size, end = clear + 1;
    std::vector<int> codes;
    // The string table, flat: entry (code << 8 | pixel) holds the code of
    // that string plus one, 0 when absent; `used` lists the entries set, for
    // clearing.
    std::unique_ptr<uint16_t[]> table(new uint16_t[(size_t)4096 << 8]());
    std::vector<size_t> used;
    int next = clear + 2;
    if (opt.clear_first)
        codes.push_back(clear);
    // current is the code of the longest known string read so far but not yet put out, or -1
    // before the first pixel. Pixels 1 1 1 at size 2 give the codes 4 1 6 5: the first pair puts
    // out 1 and enters 1 1 as 6, which the last two pixels then match.
    int current = -1;
    for (uint8_t p : pixels) {
        if (current < 0) {
            current = p;
            continue;
        }
        size_t key = (size_t)current << 8 | p;
        if (table[key] != 0) {
            current = table[key] - 1;
            continue;
        }
        codes.push_back(current);
        if (next < 4096) {
            // The increment comes before the store, so the entry holds the new string's code plus
            // one: when next is 6 it stores 7, and the lookup above takes the one off again.
            table[key] = (uint16_t)(++next);
            used.push_back(key);
        } else if (opt.clear_when_full) {
            // The clear follows the code just put out, and the table is emptied at the same point,
            // so no later code names a string the decoder has dropped. The pending string restarts
            // from the single pixel p, which needs no table entry.
            codes.push_back(clear);
            for (size_t k : used)
                table[k] = 0;
            used.clear();
            next = clear + 2;
        }
        current = p;
    }
    // The last string is still pending when the pixels run out. With no pixels there is none, and
    // just the clear and end codes remain, if asked for.
    if (current >= 0)
        codes.push_back(current);
    if (opt.end_code)
        codes.push_back(end);
    return codes;
}

std::string pack_bits(const std::vector<std::pair<int, int>> &codes_and_widths)
{
    std::string out;
    uint32_t acc = 0;
    int count = 0;
    for (auto [code, width] : codes_and_widths) {
        // New bits go above those still waiting: codes 4 and 1 at 3 bits each give 4 + 8 = 0x0C.
        // The mask keeps a code too large for its width from spilling into the next one. Up to 7
        // bits may be waiting, so a width must not pass 25.
        acc |= (uint32_t)(code & ((1 << width) - 1)) << count;
        count += width;
        while (count >= 8) {
            out += (char)(acc & 0xFF);
            acc >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        out += (char)(acc & 0xFF);
    return out;
}

std::string pack_codes(const std::vector<int> &codes, int min_code_size)
{
    // The widths follow the decoder: it adds a table entry for every code
    // but the first after a clear, and widens its codes when the next free
    // entry reaches the current limit.
    const int clear = 1 << min_code_size;
    int size = min_code_size + 1, next = clear + 2, limit = 2 * clear;
    bool first = true;
    std::vector<std::pair<int, int>> sized;
    for (int code : codes) {
        // The width is recorded before the state changes, so a clear code, or the code that brings
        // on a wider size, still goes out at the old width.
        sized.push_back({code, size});
        if (code == clear) {
            size = min_code_size + 1;
            next = clear + 2;
            limit = 2 * clear;
            first = true;
            continue;
        }
        if (first) {
            first = false;
            continue;
        }
        if (next < 4096) {
            ++next;
            // At minimum size 2, next starts at 6 and the limit at 8. After a clear the first code
            // adds nothing, the second makes next 7 and the third makes it 8, so the fourth is the
            // first at 4 bits. Widening ends when the limit is 4096, at 12 bits.
            if (next >= limit && limit < 4096) {
                limit *= 2;
                ++size;
            }
        }
    }
    return pack_bits(sized);
}

std::string sub_blocks(const std::string &bytes, int block_size, bool empty_block)
{
    std::string out;
    // A length must fit one byte, and zero would mark the end of the data as well as keep the loop
    // below from advancing. 300 bytes at 255 become blocks of 255 and 45.
    if (block_size < 1)
        block_size = 1;
    if (block_size > 255)
        block_size = 255;
    for (size_t at = 0; at < bytes.size(); at += (size_t)block_size) {
        std::string part = bytes.substr(at, (size_t)block_size);
        out += (char)part.size();
        out += part;
    }
    if (empty_block)
        out += '\0';
    return out;
}

std::string write(const gif &g)
{
    std::string out = "GIF" + g.version;
    const image *first = nullptr;
    for (const block &b : g.blocks)
        if (b.kind == block::IMAGE) {
            first = &b.img;
            break;
        }
    // Width and height fall back separately to the first image's, or to 1 when there is no image.
    put16(out, g.width > 0 ? g.width : first ? first->width : 1);
    put16(out, g.height > 0 ? g.height : first ? first->height : 1);
    int flags = 0;
    if (!g.global_table.empty())
        flags = 0x80 | 0x70 | table_field(g.global_table.size());
    out += (char)flags;
    out += (char)g.background;
    out += (char)g.aspect;
    if (!g.global_table.empty())
        put_table(out, g.global_table);
    for (const block &b : g.blocks) {
        if (b.kind == block::BYTES) {
            out += b.bytes;
        } else if (b.kind == block::EXTENSION) {
            out += '!';
            out += (char)b.ext.label;
            // Unlike image data, these parts are not cut up: one must be 1 to 255 bytes long for
            // its length byte to be right and not read as the closing zero.
            for (const std::string &part : b.ext.blocks) {
                out += (char)part.size();
                out += part;
            }
            out += '\0';
        } else {
            const image &img = b.img;
            out += ',';
            put16(out, img.left);
            put16(out, img.top);
            put16(out, img.width);
            put16(out, img.height);
            int iflags = img.interlaced ? 0x40 : 0;
            if (!img.local_table.empty())
                iflags |= 0x80 | table_field(img.local_table.size());
            out += (char)iflags;
            if (!img.local_table.empty())
                put_table(out, img.local_table);
            if (img.raw) {
                out += img.raw_data;
                continue;
            }
            // The same size goes into the file, the coder and the packer; they must agree, or the
            // clear code and the widths would not be those a reader derives from the size byte. A
            // size set by the caller is used as it is, so it must hold the highest pixel.
            int size = img.lzw.min_code_size > 0 ? img.lzw.min_code_size
                                                 : needed_code_size(img.pixels);
            out += (char)size;
            // Rows are reordered before coding, because the LZW strings run on across row ends in
            // stored order.
            std::vector<uint8_t> order = img.interlaced ? interlace(img) : img.pixels;
            std::string data = pack_codes(lzw_codes(order, size, img.lzw), size);
            out += sub_blocks(data, img.lzw.block_size, img.lzw.empty_block);
        }
    }
    if (g.trailer)
        out += ';';
    return out;
}

}  // namespace gifwrite
