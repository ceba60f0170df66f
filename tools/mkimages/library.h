// The image library: every picture sheet, family file and the index that
// the standard game and the window ask for, plus the font, drawn from this
// tool's own tables.  The same calls always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace mkimages {

struct library_file {
    std::string path;  // under the source tree: "lib/..." or "images/..."
    std::string bytes;
};

// Every file of the library, in a fixed order.
std::vector<library_file> library();

// Writes the files under root; answers 0, or 1 after a message on stderr.
int write_library(const std::string &root, const std::vector<library_file> &files);
int write_library(const std::string &root);

}  // namespace mkimages
