# Writes the licence lines of text/copying.h from the licence file, one C++
# string per line with its newline taken off:
#   cmake -DINPUT=COPYING -DOUTPUT=copying.cc -P copying.cmake
# The build runs it whenever the licence file changes; its output is never
# kept with the sources.
if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "copying.cmake needs INPUT and OUTPUT")
endif()
file(READ "${INPUT}" text)
# Every line ends in a newline; a last line without one counts all the same.
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\t" "\\t" text "${text}")
string(REPLACE "\n" "\",\n    \"" text "${text}")
file(WRITE "${OUTPUT}.tmp"
"// Made by the build from the licence file; edit that file, not this one.
#include \"text/copying.h\"

const char *const copying_lines[] = {
    \"${text}\",
};

const int copying_line_count = static_cast<int>(sizeof copying_lines / sizeof copying_lines[0]);
")
# Written only when it changed, so that a rerun rebuilds nothing.
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
