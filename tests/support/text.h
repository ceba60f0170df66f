// Reading files, splitting texts and catching what is written to a stream,
// in tests.
#ifndef PELKO_TESTS_SUPPORT_TEXT_H
#define PELKO_TESTS_SUPPORT_TEXT_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelko_test {

// The whole file, or "" when it cannot be read.
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The lines of a text: a last line without its newline counts, and a
// carriage return before a newline is dropped.
inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The first byte of a text that a console must not be sent and where it
// is, as "0x1b at 12"; "" when there is none.  A console must not be sent
// a byte below 32 other than newline and tab, nor 127, nor an 8-bit control
// (U+0080 to U+009F), nor a byte that is no part of well-formed UTF-8.
inline std::string first_control_byte(const std::string &text)
{
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    auto shown = [&](size_t i) {
        char line[48];
        snprintf(line, sizeof line, "0x%02x at %zu", at(i), i);
        return std::string(line);
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            if ((c < 32 && c != '\n' && c != '\t') || c == 127)
                return shown(i);
            ++i;
            continue;
        }
        // The well-formed sequences, by their first two bytes.
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            if (c == 0xC2)
                lo = 0xA0;  // C2 80 to C2 9F are the 8-bit controls
        } else if (c == 0xE0) {
            length = 3, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = 3;
        } else if (c == 0xED) {
            length = 3, hi = 0x9F;
        } else if (c == 0xF0) {
            length = 4, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4, hi = 0x8F;
        } else {
            return shown(i);
        }
        if (at(i + 1) < lo || at(i + 1) > hi)
            return shown(i);
        for (size_t k = 2; k < length; ++k)
            if (at(i + k) < 0x80 || at(i + k) > 0xBF)
                return shown(i);
        i += length;
    }
    return "";
}

// How many times part stands in text, overlapping ones counted.
inline size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What print(fp) writes to a stream, caught in memory.
template <typename Print> std::string stream_text(Print print)
{
    char *data = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&data, &size);
    print(fp);
    fclose(fp);
    std::string out(data, size);
    free(data);
    return out;
}

}  // namespace pelko_test

#endif
