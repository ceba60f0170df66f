// The check of the command-line fuzz target: the input's lines are the
// arguments of a command line, which goes through the general, variant and
// player passes and then sets the variants and players of a small test
// game; every line also goes to the player-spec reader as it stands.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util.h"
#include "fuzz/checks.h"
#include "fuzz/harness.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "turns/run2.h"
#include "world/side.h"

namespace fuzz {
namespace {

// Most arguments taken from one input.
constexpr size_t max_arguments = 4096;

// A game with variants of every kind and players of its own.
const char test_module[] =
    "(game-module \"fuzz-cmdline\"\n"
    "  (variants (world-seen false) (see-all true) (sequential) (world-size (20 12 80))\n"
    "    (real-time (10 2 1)) (\"Long\" long \"Longer.\" 0 (1 (set last-turn 200)))\n"
    "    (people)))\n"
    "(unit-type a (hp-max 2) (acp-per-turn 1))\n"
    "(terrain-type p (char \"+\"))\n"
    "(player 1 (name \"one\"))\n"
    "(player 2 (name \"two\"))\n"
    "(side 1 (player 1))\n"
    "(side 2 (player 2))\n";

}  // namespace

std::string check_cmdline(const uint8_t *data, size_t size)
{
    fresh_game();
    throw_command_line_exits(true);
    std::string text = as_text(data, size);
    std::vector<std::string> args = {"pelko"};
    for (size_t start = 0; start <= text.size() && args.size() < max_arguments;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> texts = args;
    std::vector<char *> argv;
    for (std::string &arg : texts)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());
    try {
        for (int pass : {0, 1, 2})
            parse_command_line(argc, argv.data(), pass);
    } catch (const command_line_exit &) {
    } catch (const headless::init_error_end &) {
    }
    // Every argument is consumed whole or left as it was, cut to the
    // longest kept.
    size_t most_used = 0;
    for (int i = 0; i < argc; ++i) {
        std::string original = args[i].substr(0, max_argument_length);
        most_used += original.size() + 2;
        if (argv[i] == nullptr || argv[i][0] == '\0')
            continue;
        if (original != argv[i])
            return "argument " + std::to_string(i) + " changed to " + argv[i];
    }
    if (args_used.size() > most_used)
        return "more arguments used than given";
    if (raw_player_specs.size() > static_cast<size_t>(max_raw_player_specs))
        return "more player specs than the budget";
    try {
        a_module *module = create_game_module("fuzz-cmdline");
        module->contents = copy_string(test_module);
        mainmodule = module;
        load_all_modules();
        check_game_validity();
        set_variants_from_options();
        set_players_from_options();
    } catch (const command_line_exit &) {
    } catch (const headless::init_error_end &) {
    }
    // A player of its own for each text; the texts it takes live with the
    // game and go back in the next reset.
    for (const std::string &arg : args) {
        a_player scratch{};
        parse_player_spec(&scratch, arg.c_str());
    }
    return "";
}

}  // namespace fuzz
