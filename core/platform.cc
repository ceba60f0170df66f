// The Linux side of the few operating-system services the engine needs:
// character reading that drops a CR before LF as text mode does, a view of
// a stream's read buffer for scanning it in place, blocks
// backed by large pages, monotonic
// milliseconds, directory creation and file tests, and signal installation
// that lets a handler be re-entered.
#include "core/platform.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The engine runs in one thread, so the stream needs no locking.
int text_getc(FILE *fp)
{
    int c = getc_unlocked(fp);
    if (c == '\r') {
        int next = getc_unlocked(fp);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            ungetc(next, fp);
    }
    return c;
}

// The C library's stream record shows its read buffer: the same fields its
// own getc macro reads and advances.
size_t platform_stream_window(FILE *fp, const unsigned char **begin)
{
#if defined(__GLIBC__)
    *begin = reinterpret_cast<const unsigned char *>(fp->_IO_read_ptr);
    if (fp->_IO_read_ptr == nullptr || fp->_IO_read_end <= fp->_IO_read_ptr)
        return 0;
    return static_cast<size_t>(fp->_IO_read_end - fp->_IO_read_ptr);
#else
    (void)fp;
    *begin = nullptr;
    return 0;
#endif
}

void platform_stream_take(FILE *fp, size_t n)
{
#if defined(__GLIBC__)
    fp->_IO_read_ptr += n;
#else
    (void)fp;
    (void)n;
#endif
}

void *platform_large_page_block(size_t size)
{
    void *block = aligned_alloc(platform_large_page, size);
    if (block == nullptr)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: where the system declines, the block is used as it is.
    madvise(block, size, MADV_HUGEPAGE);
#endif
    memset(block, 0, size);
    return block;
}

int64_t platform_ticks_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int platform_mkdir(const char *path)
{
    return mkdir(path, 0777);
}

bool platform_exists(const char *path)
{
    return access(path, F_OK) == 0;
}

int platform_install_handler(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER;
    return sigaction(sig, &sa, nullptr);
}
