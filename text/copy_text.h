// Copying a composed text into a caller's buffer, for the text writers
// that fill one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Copies text into buf of size bytes, cut to fit and always terminated;
// nothing for a null or empty buffer.
inline void copy_into(char *buf, size_t size, const std::string &text)
{
    if (buf == nullptr || size == 0)
        return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
}
