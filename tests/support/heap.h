// The bytes the process holds in heap blocks right now, for tests that show
// that memory goes back: under the sanitizers their allocator's own count,
// otherwise the C library's.
#ifndef PELKO_TESTS_SUPPORT_HEAP_H
#define PELKO_TESTS_SUPPORT_HEAP_H

#include <cstddef>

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

}  // namespace pelko_test

#endif
