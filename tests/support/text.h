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

// The first byte of a text that a console must not be sent (one below 32
// other than newline and tab, or 127) and where it is, as "0x1b at 12";
// "" when there is none.
inline std::string first_control_byte(const std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 32 && c != '\n' && c != '\t') || c == 127) {
            char shown[48];
            snprintf(shown, sizeof shown, "0x%02x at %zu", c, i);
            return shown;
        }
    }
    return "";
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
