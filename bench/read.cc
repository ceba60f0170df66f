// Reading benchmark: generates a module of the given size that mixes every
// lexical form of the definition language (comments of both kinds, lists,
// strings with escapes and line breaks, barred and plain symbols, numbers,
// hundredths, percentages, dice, quotes, nil and #) with LF and CRLF line
// ends, reads it form by form, and reports the speed, the reading thread's
// own processor time (steadier than the speed on a loaded machine) and the
// memory used.
// A second input holds many distinct symbol names, ten to a form, and shows
// what interning costs as the symbol table grows.
//
// Beside each generated module it times `wc -l` on the same file, in a
// process of its own, as the rate of merely passing over the bytes. With
// --file it reads the given file instead (a saved game, say) form by form,
// with `wc -l` beside it in the same way.
//
// Usage: bench_read [MB ...] [--names N ...]
//        bench_read --file PATH
//   (defaults 32 MB and 500000 names; several sizes show how the time grows
//   with the size. The names of every run stay interned, so to see one size
//   alone give it alone.)

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/lisp.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"

namespace {

// Appends one top-level form of the module, with its comments, using the
// given line end.
int append_form(std::string &out, long i, const char *eol)
{
    int lines = 0;
    auto line = [&](const std::string &text) {
        out += text;
        out += eol;
        ++lines;
    };
    std::string n = std::to_string(i);
    std::string name = std::to_string(i % 512);
    line("; form " + n + ", a line comment with (parentheses) and \"quotes\"");
    line("(unit-type |infantry " + name + "| (name \"Unit " + n + "\") (hp " + std::to_string(i % 97) +
         ") (speed 1.5) (acp-min -.25)");
    line("  (chance 50%) (damage 2d6+1) (defend 1d4) (bonus 0d6+3) (count " + n + ")");
    line("  #| a block comment #| nested inside |# spanning");
    line("     two lines |# (notes \"first line with \\\"quoted\\\" text and a \\\\ backslash");
    line("second line of the note, then an escape \\0101 and a plain n: \\n\")");
    line("  (symbols plain-" + name + " |bar\\|red " + name + "| a\\ b x1-y.z+ # nil ())");
    line("  (quoted 'q-" + name + " `(b " + name + " (c)) '(1 2 3)) (negatives -12 -3.75 +7 .5 3.)");
    line("  (nested (a (b (c (d (e \"deep " + n + "\")))))) (empty \"\") (big 2147483647))");
    return lines;
}

struct Generated {
    long forms = 0;
    long lines = 0;
    size_t bytes = 0;
};

Generated generate(const std::string &path, size_t target)
{
    Generated g;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    std::string chunk;
    while (g.bytes < target) {
        chunk.clear();
        for (int k = 0; k < 256 && g.bytes + chunk.size() < target; ++k) {
            // Line ends switch between LF and CRLF every three forms.
            g.lines += append_form(chunk, g.forms, (g.forms / 3) % 2 ? "\r\n" : "\n");
            ++g.forms;
        }
        fwrite(chunk.data(), 1, chunk.size(), fp);
        g.bytes += chunk.size();
    }
    fclose(fp);
    return g;
}

// A module of forms holding `count` distinct names, ten to a form. Each name
// is a run tag and a base-36 number, so the names vary in every position.
Generated generate_names(const std::string &path, long count, int run)
{
    Generated g;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string chunk;
    for (long i = 0; i < count;) {
        chunk.clear();
        for (int f = 0; f < 256 && i < count; ++f) {
            chunk += "(names";
            for (int k = 0; k < 10 && i < count; ++k, ++i) {
                std::string name;
                for (long v = i; v > 0 || name.empty(); v /= 36)
                    name += digits[v % 36];
                chunk += " r" + std::to_string(run) + "-" + name;
            }
            chunk += ")\n";
            ++g.forms;
            ++g.lines;
        }
        fwrite(chunk.data(), 1, chunk.size(), fp);
        g.bytes += chunk.size();
    }
    fclose(fp);
    return g;
}

// Seconds of processor time this thread has taken: the reader's own work,
// page faults included, without the time it waited for a processor, so
// that runs on a loaded machine can still be compared.
double thread_cpu_seconds()
{
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double peak_rss_mib()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on this platform
}

// Seconds `wc -l` takes over the file, the best of three runs (the file
// is in the page cache after the first); negative when it cannot run.
double wc_seconds(const std::string &path)
{
    double best = -1;
    // What is still buffered would otherwise be written by the child too.
    fflush(stdout);
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            if (freopen("/dev/null", "w", stdout) == nullptr)
                _exit(127);
            execlp("wc", "wc", "-l", path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (best < 0 || secs < best)
            best = secs;
    }
    return best;
}

// Reads the file form by form and prints the reader's rate beside wc's.
int read_file(const char *path)
{
    struct stat st {};
    if (stat(path, &st) != 0) {
        perror(path);
        return 1;
    }
    double wc = wc_seconds(path);
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        perror(path);
        return 1;
    }
    int start = 1, end = 1;
    long forms = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (read_form(fp, &start, &end) != lispeof)
        ++forms;
    double secs = bench::seconds_since(t0);
    fclose(fp);
    double mb = st.st_size / 1e6;
    double mib = st.st_size / (1024.0 * 1024.0);
    printf("file %s  %.2f MB  forms %ld  lines %d\n", path, mb, forms, end - 1);
    printf("read   %.3f s  %8.1f MB/s  peak RSS %.1f MiB (%.2f x the file)\n", secs, mb / secs,
           peak_rss_mib(), peak_rss_mib() / mib);
    if (wc > 0)
        printf("wc -l  %.3f s  %8.1f MB/s  (the reader at %.1f%% of its rate)\n", wc, mb / wc,
               100.0 * wc / secs);
    else
        printf("wc -l could not be run\n");
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    headless::set_counting_only(true);
    if (argc == 3 && std::string(argv[1]) == "--file") {
        warnings_logged = 0;
        init_lisp();
        return read_file(argv[2]);
    }
    std::vector<double> sizes;
    std::vector<long> namecounts;
    bool names = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--names") {
            names = true;
            continue;
        }
        double n = atof(argv[i]);
        if (n <= 0) {
            fprintf(stderr, "usage: %s [MB ...] [--names N ...]\n", argv[0]);
            return 2;
        }
        if (names)
            namecounts.push_back((long)n);
        else
            sizes.push_back(n);
    }
    if (sizes.empty() && namecounts.empty()) {
        sizes.push_back(32);
        namecounts.push_back(500000);
    }

    warnings_logged = 0;
    init_lisp();

    char pattern[] = "/tmp/pelko-bench-read-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) {
        perror("mkstemp");
        return 1;
    }
    close(fd);
    std::string path = pattern;

    int status = 0;
    for (double mb : sizes) {
        Generated g = generate(path, (size_t)(mb * 1024 * 1024));
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp == nullptr) {
            perror(path.c_str());
            status = 1;
            break;
        }
        int start = 1, end = 1;
        long forms = 0;
        double cpu0 = thread_cpu_seconds();
        auto t0 = std::chrono::steady_clock::now();
        while (read_form(fp, &start, &end) != lispeof)
            ++forms;
        auto t1 = std::chrono::steady_clock::now();
        double cpu = thread_cpu_seconds() - cpu0;
        fclose(fp);
        double secs = std::chrono::duration<double>(t1 - t0).count();
        double size_mb = g.bytes / (1024.0 * 1024.0);
        printf("size %.1f MiB  forms %ld  lines %ld  time %.3f s  %.1f MB/s  %.0f forms/s  %.1f ns/byte  "
               "reader cpu %.3f s  peak RSS %.1f MiB\n",
               size_mb, forms, (long)end - 1, secs, g.bytes / 1e6 / secs, forms / secs, secs * 1e9 / g.bytes,
               cpu, peak_rss_mib());
        double wc = wc_seconds(path);
        if (wc > 0)
            printf("wc -l on the same file %.3f s  %.1f MB/s  (the reader at %.1f%% of its rate)\n", wc,
                   g.bytes / 1e6 / wc, 100.0 * wc / secs);
        if (forms != g.forms || end - 1 != g.lines) {
            fprintf(stderr, "read %ld forms and %d lines, generated %ld and %ld\n", forms, end - 1, g.forms,
                    g.lines);
            status = 1;
        }
    }
    int run = 0;
    for (long count : namecounts) {
        if (status != 0)
            break;
        Generated g = generate_names(path, count, run++);
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp == nullptr) {
            perror(path.c_str());
            status = 1;
            break;
        }
        int start = 1, end = 1;
        long forms = 0;
        long before = numsymbols;
        auto t0 = std::chrono::steady_clock::now();
        while (read_form(fp, &start, &end) != lispeof)
            ++forms;
        auto t1 = std::chrono::steady_clock::now();
        fclose(fp);
        double secs = std::chrono::duration<double>(t1 - t0).count();
        long made = numsymbols - before;
        printf("names %ld  new symbols %ld  forms %ld  time %.3f s  %.1f ns/name  peak RSS %.1f MiB\n", count,
               made, forms, secs, secs * 1e9 / count, peak_rss_mib());
        // "names" itself is interned by the first run.
        if (forms != g.forms || made < count || made > count + 1) {
            fprintf(stderr, "read %ld forms and %ld new symbols, generated %ld forms of %ld names\n", forms,
                    made, g.forms, count);
            status = 1;
        }
    }
    remove(path.c_str());
    return status;
}
