// The bytes the process holds in heap blocks right now, for tests that show
// that memory goes back: under the sanitizers their allocator's own count,
// otherwise the C library's.  And the pages of a range that are in memory.
#ifndef PELKO_TESTS_SUPPORT_HEAP_H
#define PELKO_TESTS_SUPPORT_HEAP_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef PELKO_SANITIZED
// The sanitizers' runtime answers this; not every compiler ships its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace pelko_test {

inline size_t heap_bytes_in_use()
{
#ifdef PELKO_SANITIZED
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Pages of [from, from + bytes) that the process holds in memory.
inline size_t resident_pages(const char *from, size_t bytes)
{
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = reinterpret_cast<uintptr_t>(from) / page * page;
    size_t count = (reinterpret_cast<uintptr_t>(from) + bytes - start + page - 1) / page;
    std::vector<unsigned char> in_core(count);
    if (mincore(reinterpret_cast<void *>(start), count * page, in_core.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char c : in_core)
        resident += c & 1;
    return resident;
}

}  // namespace pelko_test

#endif
