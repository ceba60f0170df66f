// The one 64-bit FNV-1a digest that the benchmarks and the game drivers
// print: of numbers (as eight bytes, low byte first), of texts and of files.
#ifndef PELKO_HEADLESS_DIGEST_H
#define PELKO_HEADLESS_DIGEST_H

#include <cstddef>
#include <cstdint>

namespace headless {

struct fnv1a {
    uint64_t value = 14695981039346656037ull;
    void add_bytes(const void *data, size_t size);
    void add(int64_t number);
    void add(const char *text);
};

// The digest of a file's bytes; false when it cannot be read.
bool fnv1a_file(const char *path, uint64_t *digest);

}  // namespace headless

#endif
