// Reads a saved game in a process of its own and writes it again, so that
// the round-trip tests compare a game with one that never shared memory
// with it.  The saved game is named by its file name alone; the program
// takes it through the start-up steps a loaded game passes, writes the game
// again under the same file name in the output directory (the sections of a
// save, without a new save event), and writes beside it the canonical dump
// of the state (NAME.dump) and every report the engine made (NAME.reports).
//
// With --history the history log is started before the save is read, as
// the game's start-up has it.
//
// Usage: roundtrip_driver [--history] SAVE OUTDIR
// Exit status: 0 when the game was written, 1 when it was not, 2 for bad
// arguments.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/util.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/support/state_dump.h"
#include "world/history.h"

namespace {

std::string base_name(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

int main(int argc, char **argv)
{
    bool history = argc == 4 && std::string(argv[1]) == "--history";
    if (argc != 3 && !history) {
        fprintf(stderr, "usage: %s [--history] SAVE OUTDIR\n", argv[0]);
        return 2;
    }
    std::string save = argv[argc - 2];
    std::string out = std::string(argv[argc - 1]) + "/" + base_name(save);
    install_engine_hooks();
    pelko_test::start_fresh_game("");
    if (history)
        init_history();
    a_module *module = create_game_module(nullptr);
    module->filename = copy_string(save.c_str());
    mainmodule = module;
    load_game_module(module, 1);
    pelko_test::start_up_loaded_game();
    int written = write_game_state_sections(out.c_str());
    write_text(out + ".dump", pelko_test::dump_game_state());
    std::string reports;
    for (const auto &r : headless::reports())
        reports += r.text + "\n";
    write_text(out + ".reports", reports);
    return written ? 0 : 1;
}
