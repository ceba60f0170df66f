// The Linux side of the few operating-system services the engine needs:
// character reading that drops a CR before LF as text mode does, a view of
// a stream's read buffer for scanning it in place, reserved ranges of
// addresses and advice on their pages, pages readied for writing ahead of
// their first use, monotonic milliseconds, directory creation and file
// tests, and signal installation that lets a handler be re-entered.
#include "core/platform.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The engine runs in one thread (the page readier below touches nothing of
// it), so the stream needs no locking.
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

void *platform_reserve(size_t size)
{
    void *room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

bool platform_advise_large_pages(char *from, char *to)
{
#ifdef MADV_HUGEPAGE
    return to > from && madvise(from, static_cast<size_t>(to - from), MADV_HUGEPAGE) == 0;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

bool platform_give_back_pages(char *from, char *to)
{
    return to <= from || madvise(from, static_cast<size_t>(to - from), MADV_DONTNEED) == 0;
}

namespace {

// The thread that readies pages, and the range it was asked for.  The
// thread is made at the first request and lives to the end of the process;
// a process forked from this one has no such thread and readies nothing.
class page_readier {
  public:
    void ask(char *from, char *to)
    {
        if (forked())
            return;
        char *now_to = from;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (unsupported_ || !start())
                return;
            if (done_ > from && done_ <= to) {
                // What was readied already is not walked again.
                from_ = done_;
            } else if (done_ > to) {
                from_ = to;
            } else {
                // The thread has not reached the range, or was kept from
                // running: the caller readies the first half itself, in one
                // call, which costs far less than a fault a page, and the
                // thread goes on beyond it.
                now_to = from + (to - from) / 2;
                from_ = now_to;
            }
            to_ = to;
            wake_.notify_one();
        }
        if (now_to > from && !ready(from, now_to)) {
            std::lock_guard<std::mutex> lock(mutex_);
            unsupported_ = true;
            from_ = to_ = nullptr;
        }
    }

    void stop()
    {
        if (owner_ == 0 || forked())
            return;
        std::unique_lock<std::mutex> lock(mutex_);
        from_ = to_ = done_ = nullptr;
        idle_.wait(lock, [this] { return !busy_; });
    }

  private:
    // A process forked from the one that made the thread: it has no thread,
    // and its copy of the lock may be held by the thread it does not have.
    // Only the engine's thread sets the owner, so it reads it unlocked.
    bool forked() const { return owner_ != 0 && owner_ != getpid(); }

    // The lock is let go between steps, so that a new request or a stop
    // waits for one step at most: a few milliseconds where small pages each
    // cost a stop for the host.
    static constexpr size_t step = (size_t)256 << 10;

    bool start()
    {
        if (owner_ != 0)
            return true;
        // Born with every signal blocked, so that the engine's handlers
        // always run on the engine's own thread.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        bool made = true;
        try {
            std::thread(&page_readier::run, this).detach();
        } catch (const std::system_error &) {
            made = false;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!made) {
            unsupported_ = true;
            return false;
        }
        owner_ = getpid();
        return true;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return from_ < to_; });
            char *from = from_;
            char *to = std::min(to_, from + step);
            busy_ = true;
            lock.unlock();
            bool readied = ready(from, to);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
            if (!readied) {
                unsupported_ = true;
                from_ = to_ = nullptr;
                continue;
            }
            // Unless a stop or a new range came in meanwhile.
            if (from_ == from) {
                from_ = to;
                done_ = to;
            }
        }
    }

    // The system maps the pages and clears those it maps anew; this thread
    // never reads or writes a byte of them, so the caller may write them
    // meanwhile, and what a page holds stays as it is.
    static bool ready(char *from, char *to)
    {
#ifdef MADV_POPULATE_WRITE
        uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t lo = reinterpret_cast<uintptr_t>(from) / page * page;
        uintptr_t hi = reinterpret_cast<uintptr_t>(to);
        return madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_POPULATE_WRITE) == 0;
#else
        (void)from;
        (void)to;
        return false;
#endif
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    pid_t owner_ = 0;
    bool unsupported_ = false;
    bool busy_ = false;
    char *from_ = nullptr;
    char *to_ = nullptr;
    char *done_ = nullptr;
};

// Never destroyed: the thread may still wait on it while the process ends.
page_readier &readier = *new page_readier;

}  // namespace

void platform_ready_pages(char *from, char *to)
{
#ifdef PELKO_SANITIZED
    // The leak checker that ends a sanitized process, a forked child's
    // included, counts on stopping every thread it knows of: no thread of
    // our own there.
    (void)from;
    (void)to;
#else
    readier.ask(from, to);
#endif
}

void platform_stop_readying_pages()
{
    readier.stop();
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
