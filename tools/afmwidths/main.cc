// Makes the PostScript writer's width tables from font metric (AFM) files:
//
//   afmwidths OUTPUT NARROW.afm REGULAR.afm BOLD.afm
//
// The three files are the faces the documents name Helvetica-Narrow,
// Helvetica and Helvetica-Bold, or faces whose metrics match them.  For each
// it reads the advance width (WX) of the characters 32 to 126 and writes
// them, in thousandths of the font size, as the table ps_char_widths of
// ui/ps.h into the C++ source OUTPUT.  A file that cannot be read, or that
// lacks the width of one of those characters, ends the run with status 1
// and no output.  The build runs it; its output is never kept with the
// sources.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int first_char = 32, last_char = 126;
constexpr int num_chars = last_char - first_char + 1;

const char *const face_names[3] = {"Helvetica-Narrow", "Helvetica", "Helvetica-Bold"};

// The widths of characters 32..126 of one metrics file; false, with the
// reason on standard error, when the file is unusable.
bool read_widths(const char *path, std::vector<int> &widths)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "afmwidths: cannot read %s\n", path);
        return false;
    }
    widths.assign(num_chars, -1);
    std::string line;
    bool in_metrics = false;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("StartCharMetrics", 0) == 0) {
            in_metrics = true;
            continue;
        }
        if (line.rfind("EndCharMetrics", 0) == 0)
            break;
        if (!in_metrics)
            continue;
        // "C code ; WX width ; N name ; B ... ;": keys and values separated
        // by semicolons, in any order after the code.
        int code = -2, width = -1;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ';')) {
            std::istringstream words(field);
            std::string key;
            if (!(words >> key))
                continue;
            if (key == "C") {
                if (!(words >> code))
                    code = -2;
            } else if (key == "WX" || key == "W0X") {
                if (!(words >> width))
                    width = -1;
            }
        }
        if (code < first_char || code > last_char)
            continue;
        if (width < 0 || width > 32767) {
            std::fprintf(stderr, "afmwidths: %s:%d: no usable width for character %d\n", path,
                         lineno, code);
            return false;
        }
        widths[code - first_char] = width;
    }
    for (int i = 0; i < num_chars; ++i) {
        if (widths[i] < 0) {
            std::fprintf(stderr, "afmwidths: %s gives no width for character %d\n", path,
                         i + first_char);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: afmwidths OUTPUT NARROW.afm REGULAR.afm BOLD.afm\n");
        return 2;
    }
    std::vector<int> widths[3];
    for (int f = 0; f < 3; ++f)
        if (!read_widths(argv[2 + f], widths[f]))
            return 1;

    std::ostringstream out;
    out << "// Made by the build (tools/afmwidths) from font metric files; never edited.\n"
        << "#include \"ui/ps.h\"\n\n"
        << "const int16_t ps_char_widths[3][" << num_chars << "] = {\n";
    for (int f = 0; f < 3; ++f) {
        out << "    // " << face_names[f] << ", from " << argv[2 + f] << "\n    {";
        for (int i = 0; i < num_chars; ++i) {
            if (i % 12 == 0)
                out << "\n        ";
            else
                out << ' ';
            out << widths[f][i] << ',';
        }
        out << "\n    },\n";
    }
    out << "};\n";

    // Written beside the output and moved over it, so that a failed run
    // leaves no half-written source for the next build to compile.
    std::string output = argv[1];
    std::string temp = output + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            std::fprintf(stderr, "afmwidths: cannot write %s\n", temp.c_str());
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "afmwidths: cannot write %s\n", output.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
