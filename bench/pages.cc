// Pages benchmark: the memory the system keeps for the engine, which
// depends on the system and on the machine's load, so that no test asserts
// it.  Each figure is printed beside what it should be.
//
// The page readier: a range readied while the caller writes into it, how
// long the readier takes to have every page in memory; a request stopped at
// once and its pages given back (none should come back); a request that
// finds the readier behind (the caller readies the first half itself); a
// process forked after the readier started (it readies nothing).
//
// The object arena: the pages a small game holds beside what its objects
// fill (readied ahead at most as far again, and a few pages more); the
// pages taken page by page until the objects fill large_page_arena_bytes,
// and the large pages among them (none); a large game's pages, and what
// the engine's reset keeps of them (its first 16 MiB and a large page's
// worth around their end).
//
// Usage: bench_pages
//   (sanitized builds ready no pages, so run it from a plain build.)

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/platform.h"
#include "setup/init.h"

namespace {

const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Pages of [from, from + bytes) that the process holds in memory.
size_t resident_pages(const char *from, size_t bytes)
{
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

double kib(size_t bytes) { return static_cast<double>(bytes) / 1024.0; }

char *fresh_range(size_t bytes)
{
    void *room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    if (room == MAP_FAILED) {
        perror("mmap");
        exit(1);
    }
    return static_cast<char *>(room);
}

void readied_while_written()
{
    const size_t bytes = (size_t)24 << 20;
    char *base = fresh_range(bytes);
    const size_t all = bytes / page;
    const auto start = std::chrono::steady_clock::now();
    platform_ready_pages(base, base + bytes);
    // Written meanwhile, from the far end back, so that some pages are
    // written before and some after the readier reaches them.
    for (size_t at = bytes - page; at < bytes; at -= 3 * page)
        base[at + 7] = 1;
    const auto until = start + std::chrono::seconds(20);
    while (resident_pages(base, bytes) < all && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    printf("readier: a range of %zu pages, a third written meanwhile: %zu in memory %.1f ms after "
           "the request (all expected)\n",
           all, resident_pages(base, bytes), bench::seconds_since(start) * 1000);
    platform_stop_readying_pages();

    // Asked again, stopped at once and given back.
    madvise(base, bytes, MADV_DONTNEED);
    platform_ready_pages(base, base + bytes);
    platform_stop_readying_pages();
    madvise(base, bytes, MADV_DONTNEED);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printf("readier: stopped at once and given back: %zu pages in memory 50 ms later (0 expected)\n",
           resident_pages(base, bytes));
    munmap(base, bytes);
}

void first_half_by_the_caller()
{
    const size_t bytes = (size_t)16 << 20;
    char *base = fresh_range(bytes);
    const size_t half = bytes / 2 / page;
    for (int round = 0; round < 3; ++round) {
        platform_stop_readying_pages();
        madvise(base, bytes, MADV_DONTNEED);
        platform_ready_pages(base, base + bytes);
        printf("readier: a request finding it behind, round %d: %zu of the first half's %zu pages in "
               "memory as it answers (all expected)\n",
               round + 1, resident_pages(base, bytes / 2), half);
        platform_stop_readying_pages();
    }
    munmap(base, bytes);
}

void forked_child()
{
    const size_t bytes = (size_t)4 << 20;
    char *base = fresh_range(bytes);
    // The parent's readier is running.
    platform_ready_pages(base, base + bytes / 2);
    platform_stop_readying_pages();
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        perror("pipe");
        exit(1);
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        alarm(10);
        madvise(base, bytes, MADV_DONTNEED);
        platform_ready_pages(base, base + bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform_stop_readying_pages();
        const size_t resident = resident_pages(base, bytes);
        _exit(write(pipe_fds[1], &resident, sizeof resident) == sizeof resident ? 0 : 1);
    }
    close(pipe_fds[1]);
    size_t resident = 0;
    const bool told = child > 0 && read(pipe_fds[0], &resident, sizeof resident) == sizeof resident;
    close(pipe_fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (told)
        printf("readier: a forked process's request: %zu of %zu pages in memory 100 ms later (0 "
               "expected)\n",
               resident, bytes / page);
    else
        printf("readier: the forked process told nothing (status %d)\n", status);
    munmap(base, bytes);
}

// Kilobytes of the mappings over [from, to) that large pages back.
size_t large_page_kib(const char *from, const char *to)
{
    std::ifstream smaps("/proc/self/smaps");
    bool over = false;
    size_t total = 0;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long lo = 0, hi = 0;
        char dash = 0;
        std::istringstream in(line);
        if (in >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(':') > line.find(' ')) {
            over = lo < reinterpret_cast<uintptr_t>(to) && hi > reinterpret_cast<uintptr_t>(from);
            continue;
        }
        const std::string key = "AnonHugePages:";
        if (over && line.rfind(key, 0) == 0)
            total += std::stoul(line.substr(key.size()));
    }
    return total;
}

void small_games()
{
    // Every page of the arena given back first, as in a new process: the
    // reset leaves them zero-filled, so giving them back changes nothing.
    reset_engine();
    const char *base = lisp_store::arena_base;
    const size_t span = (size_t)32 << 20;
    if (base != nullptr)
        madvise(const_cast<char *>(base), span, MADV_DONTNEED);
    init_lisp();
    base = lisp_store::arena_base;
    for (size_t want : {(size_t)16 << 10, (size_t)200 << 10, (size_t)1 << 20}) {
        while (lisp_store::arena_bytes_used() < want)
            cons(lispnil, lispnil);
        const size_t used = lisp_store::arena_bytes_used();
        const size_t most = 2 * used + ((size_t)64 << 10) + 4 * page;
        printf("arena: a game of %.0f KiB of objects holds %.0f KiB (%.0f..%.0f KiB expected)\n", kib(used),
               kib(resident_pages(base, span) * page), kib(used), kib(most));
    }
}

void up_to_large_pages()
{
    reset_engine();
    init_lisp();
    const char *base = lisp_store::arena_base;
    const char *reached = nullptr;
    for (int i = 0; lisp_store::arena_bytes_used() < static_cast<size_t>(large_page_arena_bytes); ++i) {
        a_obj *list = lispnil;
        for (int k = 0; k < 64; ++k)
            list = cons(new_number(100000 + k), list);
        char name[48];
        snprintf(name, sizeof name, "list-%d-of-the-pages-bench", i);
        setq(intern_symbol(name), list);
        a_obj *text = new_string(copy_game_text("a text beside the objects, long enough to show"));
        reached = reinterpret_cast<const char *>(text) + sizeof(a_obj);
    }
    const size_t used = lisp_store::arena_bytes_used();
    printf("arena: objects filling the %.0f KiB before large pages hold %.0f KiB (at most %.0f KiB "
           "expected), %zu KiB of it in large pages (0 expected)\n",
           kib(static_cast<size_t>(large_page_arena_bytes)), kib(resident_pages(base, reached - base) * page),
           kib(used + ((size_t)2 << 20) + 2 * page), large_page_kib(base, reached));
}

void large_game_and_reset()
{
    reset_engine();
    init_lisp();
    // Far more than the reset keeps: about 48 MiB of objects.
    const int n = 4 << 20;
    a_obj *list = lispnil;
    for (int i = 0; i < n; ++i)
        list = cons(lispnil, list);
    const char *base = lisp_store::arena_base;
    const size_t used = lisp_store::arena_bytes_used();
    printf("arena: a game of %.1f MiB of objects holds %.1f MiB (about as much expected)\n",
           kib(used) / 1024, kib(resident_pages(base, used) * page) / 1024);
    reset_engine();
    init_lisp();
    // Pages readied ahead of the last objects go back with them.
    printf("arena: after the reset it holds %.1f MiB (at most 18 expected)\n",
           kib(resident_pages(base, used + ((size_t)8 << 20)) * page) / 1024);
}

}  // namespace

int main()
{
    bench::start_program();
    headless::set_counting_only(true);
    warnings_logged = 0;
    readied_while_written();
    first_half_by_the_caller();
    forked_child();
    small_games();
    up_to_large_pages();
    large_game_and_reset();
    return 0;
}
