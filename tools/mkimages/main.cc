// mkimages ROOT: draws the image library and the font into ROOT/lib and
// ROOT/images (both must exist).
#include <cstdio>

#include "tools/mkimages/library.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: mkimages ROOT\n");
        return 2;
    }
    return mkimages::write_library(argv[1]);
}
