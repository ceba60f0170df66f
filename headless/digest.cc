// The FNV-1a digest shared by every printed checksum.
#include "headless/digest.h"

#include <cstdio>

namespace headless {

// Folds bytes into the running digest one at a time, xor before multiply, so cutting the same
// input into different calls gives the same value; the number, text and file forms all feed
// through here.
void fnv1a::add_bytes(const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) {
        value ^= p[i];
        value *= 1099511628211ull;
    }
}

void fnv1a::add(int64_t number)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(number) >> (8 * i));
    add_bytes(bytes, sizeof bytes);
}

void fnv1a::add(const char *text)
{
    // Null counts as empty text. The end is not added, so "ab" then "c" gives the same digest as
    // "abc".
    for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p)
        add_bytes(p, 1);
}

bool fnv1a_file(const char *path, uint64_t *digest)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr)
        return false;
    fnv1a h;
    unsigned char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, fp)) > 0)
        h.add_bytes(buf, got);
    // A read error also ends the loop, and ferror must be asked before fclose.
    bool ok = !ferror(fp);
    fclose(fp);
    *digest = h.value;
    return ok;
}

}  // namespace headless
