// The few operating-system services the engine needs, in one place.
#ifndef PELKO_CORE_PLATFORM_H
#define PELKO_CORE_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads one character of a text file: 0..255, or EOF at the end.  A CR right
// before an LF is dropped so that CRLF files read as LF files; a lone CR is
// kept.  Every reader of text files goes through this.
int text_getc(FILE *fp);

// The bytes a stream has read ahead and not yet given out, so that a reader
// can scan them in place: *begin is set to the first and their count is
// answered (none where the stream does not show them; the reader then goes
// through text_getc).  platform_stream_take gives out the first n of them,
// as n calls of getc would.
size_t platform_stream_window(FILE *fp, const unsigned char **begin);
void platform_stream_take(FILE *fp, size_t n);

// A range of addresses of the given size, page-aligned, private to the
// process and reading as zeros, with no memory behind it until a page is
// first written; null where the system cannot give that many addresses.
// Kept to the end of the process.
void *platform_reserve(size_t size);

// The size of the system's large pages, and the advice that the pages of
// [from, to) (a reserved range, from aligned to a large page) be backed by
// large pages from now on, so that filling them takes few page faults;
// answers whether the system took the advice.
constexpr size_t platform_large_page = (size_t)2 * 1024 * 1024;
bool platform_advise_large_pages(char *from, char *to);

// Gives the pages of [from, to) (whole pages of a reserved range) back to
// the system: they read as zeros afterwards.  False where the system did not
// take them; the caller then clears them itself.
bool platform_give_back_pages(char *from, char *to);

// Asks for the pages of [from, to), inside a private anonymous mapping, to
// be made ready for writing by a thread of its own, so that the first
// writes into them find them there instead of each stopping for the
// system to clear a page and map it.  Answers at once, unless the thread
// has not reached the range yet: the caller then readies the first half
// itself, in one call.  A later range supersedes an earlier one, and what
// the pages hold never changes.  Where the system cannot ready pages this
// way, and in sanitized builds, nothing is done.
void platform_ready_pages(char *from, char *to);
// Waits until no page is being readied and forgets the range asked for:
// called before pages are given back, so that none is taken again behind.
void platform_stop_readying_pages();

// Milliseconds from a steady clock (counting from boot, never going back).
int64_t platform_ticks_ms();

// Creates a directory (permissions 0777 before the umask).  0 on success.
int platform_mkdir(const char *path);

// Whether something exists at the path.
bool platform_exists(const char *path);

// Installs a handler for a signal.  The handler stays installed while it runs
// and may be entered again by a signal raised inside it.  0 on success.
int platform_install_handler(int sig, void (*handler)(int));

#endif
