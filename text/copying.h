// The program's licence terms, one line per entry without its newline, in
// the order of the licence file at the top of the source tree; the build
// makes text/copying.cc from that file.
#pragma once

extern const char *const copying_lines[];
extern const int copying_line_count;
