// Start-up and per-input reset shared by the fuzz targets.  Each process
// works in a scratch directory of its own, removed when the process ends,
// so that the warnings log, a game's home and any file a module names stay
// inside it.
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "world/world.h"

namespace fuzz {
namespace {

std::string scratch_dir;

void remove_scratch()
{
    if (scratch_dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch_dir, ignored);
}

// The seed every input starts from.
constexpr int fixed_seed = 12345;

// Inputs in the corpus directories, inputs run so far, and the resident
// size past which the process ends between inputs (0: never).
long corpus_files = 0;
long inputs_run = 0;
long restart_mb = 0;
// The resident size when the current input started.
long input_start_mb = 0;

long resident_mb()
{
    FILE *fp = fopen("/proc/self/statm", "r");
    if (fp == nullptr)
        return 0;
    long pages = 0, resident = 0;
    if (fscanf(fp, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(fp);
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

}  // namespace

void start(int argc, char **argv)
{
    if (!scratch_dir.empty())
        return;
    // Every file in the directories named on the command line is an input
    // libFuzzer runs first.
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (argv[i][0] == '-' || !std::filesystem::is_directory(argv[i], error))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file(error))
                ++corpus_files;
    }
    const char *restart = getenv("PELKO_FUZZ_RESTART_MB");
    if (restart != nullptr && *restart != '\0')
        restart_mb = atol(restart);
    std::string base = std::filesystem::temp_directory_path().string() + "/pelko-fuzz-XXXXXX";
    std::string pattern = base;
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    scratch_dir = pattern;
    atexit(remove_scratch);
    if (chdir(scratch_dir.c_str()) != 0) {
        perror(scratch_dir.c_str());
        abort();
    }
    setenv("PELKO_HOME", scratch_dir.c_str(), 1);
    setenv("HOME", scratch_dir.c_str(), 1);
    unsetenv("ZODUVEVO");
    unsetenv("PELKOSTANDARDGAME");
    install_engine_hooks();
}

void fresh_game()
{
    reset_engine();
    init_data_structures();
    // An init error ends the reading of this input, not the process.
    headless::throw_init_errors(true);
    warnings_logged = 0;
    init_xrandom(fixed_seed);
}

std::string as_text(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(strnlen(text.c_str(), size));
    return text;
}

void before_input()
{
    ++inputs_run;
    long mb = resident_mb();
    input_start_mb = mb;
    if (restart_mb <= 0 || inputs_run <= corpus_files + 1 || mb < restart_mb)
        return;
    fprintf(stderr, "pelko-fuzz: restarting after %ld inputs at %ld MB\n", inputs_run - 1, mb);
    fflush(stderr);
    _exit(0);
}

int run_input(const uint8_t *data, size_t size, size_t max_size,
              std::string (*check)(const uint8_t *data, size_t size))
{
    if (size > max_size)
        return -1;
    before_input();
    return report(check(data, size));
}

int report(const std::string &fault)
{
    if (!fault.empty()) {
        fprintf(stderr, "pelko-fuzz: fault: %s\n", fault.c_str());
        fflush(stderr);
        abort();
    }
    // The corpus given at start is kept whole: its heavy seeds are there to
    // be mutated.
    if (inputs_run <= corpus_files + 1)
        return 0;
    return resident_mb() - input_start_mb > heavy_input_mb ? -1 : 0;
}

}  // namespace fuzz
