// What every fuzz target shares: a scratch directory that holds every file
// the engine writes while a target runs, a fresh game state for each input,
// the bound on input size, and the way a broken expectation is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Inputs longer than this are not read.
constexpr size_t max_input_size = (size_t)1 << 20;

// Makes the scratch directory, points the game's home and the current
// directory at it, and installs the engine's hooks.  Called once per process
// from LLVMFuzzerInitialize with libFuzzer's arguments, whose directories
// are the corpus.
void start(int argc, char **argv);

// Called before each input.  The reset before each input gives back what
// the last one built, so the process keeps its size from input to input.
// Should it still pass PELKO_FUZZ_RESTART_MB megabytes (when that is set)
// after running at least its whole corpus, it ends here with status 0,
// between inputs, for fuzz/run.sh to start a fresh one on the same corpus.
void before_input();

// A fault described by a check ends the process with an abort, so that
// libFuzzer keeps the input.  Otherwise answers what LLVMFuzzerTestOneInput
// answers: -1 (do not keep the input in the corpus) when a new input left
// more than heavy_input_mb megabytes above where it started, 0 otherwise.
// Such an input has run and been checked; kept, it and the inputs mutated
// from it would hold the process at that size and slow every pass over the
// corpus.  The corpus the process started with is always kept.
int report(const std::string &fault);

// Megabytes an input may grow the process by and still join the corpus.
constexpr long heavy_input_mb = 48;

// One input of a target: refused (-1) when longer than max_size, else run
// through check after before_input, and the fault it answers reported.
int run_input(const uint8_t *data, size_t size, size_t max_size,
              std::string (*check)(const uint8_t *data, size_t size));

// The engine as in a fresh process, then started as the game starts it: the
// definition language, the world, the types and the globals, no module, no
// library directory, a fixed random seed, warnings kept out of the log file.
void fresh_game();

// The bytes as text ending in a NUL; an embedded NUL ends the text early,
// just as it does for a module read from memory.
std::string as_text(const uint8_t *data, size_t size);


}  // namespace fuzz

// The two entry points libFuzzer calls, for a target whose inputs of up to
// max_size bytes go to check.
#define PELKO_FUZZ_TARGET(check, max_size)                                      \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)               \
    {                                                                          \
        fuzz::start(*argc, *argv);                                             \
        return 0;                                                              \
    }                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)    \
    {                                                                          \
        return fuzz::run_input(data, size, (max_size), (check));               \
    }
