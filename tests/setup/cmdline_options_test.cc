// The options of the command line: which pass takes each, what each
// remembers or sets, how numbers are read, and how arguments are consumed.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "turns/run2.h"

namespace {

// Arguments that the passes may change in place, as a process's are.
class Args {
  public:
    explicit Args(std::vector<std::string> args) : texts_(std::move(args))
    {
        // The pointers lead into the strings of texts_, so they are taken only once the vector has
        // its final contents. Growing texts_ afterwards could move the strings and leave argv_
        // dangling.
        for (std::string &text : texts_)
            argv_.push_back(text.data());
        // C promises that argv[argc] is null. argc() counts texts_, so this extra entry is not
        // counted as an argument.
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(texts_.size()); }
    // The passes write through this array in two ways that at() tells apart: a consumed option
    // reads as "", while a consumed plain argument becomes a null pointer and reads as "(none)".
    char **argv() { return argv_.data(); }
    // The argument as the passes left it; "(none)" for no text.
    std::string at(int i) const { return argv_[i] != nullptr ? argv_[i] : "(none)"; }

  private:
    std::vector<std::string> texts_;
    std::vector<char *> argv_;
};

class CommandLine : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the data structures the parser fills. The two
        // switches let a test go on where an option would otherwise end the process; the per-pass
        // test below catches the exceptions they bring.
        EngineTest::SetUp();
        init_data_structures();
        throw_command_line_exits(true);
        headless::throw_init_errors(true);
    }

    // The passes 0, 1 and 2, as the start-up runs them.
    static void parse(Args &args)
    {
        // The order matters: general options go in pass 0, variants in pass 1, and plain arguments
        // are read as player specs only in pass 2, when the options before them have been emptied.
        for (int pass : {0, 1, 2})
            parse_command_line(args.argc(), args.argv(), pass);
    }

    static std::string settings_text()
    {
        char text[256];
        // The limit is one less than the buffer, which leaves room for the terminating null.
        sprintlisp(text, variant_settings, 255);
        return text;
    }
};

TEST_F(CommandLine, NumbersAreReadLikeAtoiButSaturate)
{
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit, so "  42x" gives 42 and "x42" gives 0. One past either end of int, such as
    // 2147483648, stays at the limit instead of wrapping.
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"", 0},           {"12", 12},       {"+7", 7},           {"-7", -7},
        {"  42x", 42},     {"x42", 0},       {"4 2", 4},          {"-", 0},
        {"2147483647", INT_MAX},  {"2147483648", INT_MAX},  {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999999999999", INT_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(command_line_number(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(CommandLine, RealTimeLimitsAreMinutesTimesSixtySaturated)
{
    // 30 minutes become 1800 seconds. 40000000 fits an int, but times 60 it is 2400000000, above
    // INT_MAX, so the multiplication has to saturate as well as the reading.
    Args args({"p", "-tgame", "30", "-tside", "40000000", "-tturn", "-40000000"});
    parse(args);
    EXPECT_EQ(option_game_time_limit, 1800);
    EXPECT_EQ(option_side_time_limit, INT_MAX);
    EXPECT_EQ(option_turn_time_limit, INT_MIN);
}

TEST_F(CommandLine, WorldSize)
{
    // A width alone also sets the height, so "60" is 60 by 60. Once an "x" is present the height
    // is its own, and a missing width stays 0, as in "x5". "W" may come first, "7W" without digits
    // gives circumference 0, and the second "x" part of "20x30x40" is dropped.
    struct Case {
        const char *arg;
        int width, height, circumference;
    } cases[] = {
        {"60", 60, 60, 0},   {"80x40W320", 80, 40, 320}, {"x5", 0, 5, 0},
        {"W9x3", 0, 3, 9},   {"7W", 7, 7, 0},            {"20x30x40", 20, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        // Each row starts from a fresh engine, so that the 0 expected as the circumference of "x5"
        // cannot be confused with the 320 set by the row before.
        reset_engine();
        init_data_structures();
        Args args({"p", "-M", c.arg});
        parse(args);
        EXPECT_EQ(option_world_width, c.width);
        EXPECT_EQ(option_world_height, c.height);
        EXPECT_EQ(option_world_circumference, c.circumference);
    }
}

TEST_F(CommandLine, DebugFlagsFromTheOptionWord)
{
    // "-D" turns Debug on, and the letters after it adjust that: M and G add their own flags, "-"
    // turns Debug off again, and other letters change nothing. In "-DM-" the final "-" clears
    // Debug but leaves DebugM set.
    struct Case {
        const char *word;
        int debug, debugm, debugg;
    } cases[] = {
        {"-D", 1, 0, 0}, {"-Dx", 1, 0, 0}, {"-D-M", 0, 1, 0}, {"-DGM", 1, 1, 1}, {"-DM-", 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        reset_engine();
        init_data_structures();
        Args args({"p", c.word});
        parse(args);
        EXPECT_EQ(Debug, c.debug);
        EXPECT_EQ(DebugM, c.debugm);
        EXPECT_EQ(DebugG, c.debugg);
        // The flags are zeroed by hand so that the DebugG set by "-DGM" does not reach the "-DM-"
        // row, which expects 0, or a later test.
        Debug = DebugM = DebugG = 0;
    }
}

TEST_F(CommandLine, PlayerSpecsFromOptionsAndPlainArguments)
{
    Args args({"p", "-e", "2", "-h", "1", "ann@x", "+3", "-e,iplayer", "1", "@d", "-e/cfg", "2",
               "-h", "-3", "-e", "0"});
    parse(args);
    // Specs keep the order of the command line. "-e 2" adds two of the default AI, "-h 1" adds
    // "?@", and a suffix on "-e" either names the AI (",iplayer") or is appended to the default
    // one ("/cfg"). "-h -3" and "-e 0" add nothing.
    EXPECT_EQ(raw_player_specs,
              (std::vector<std::string>{",mplayer", ",mplayer", "?@", "ann@x", ",iplayer",
                                        ",mplayer/cfg", ",mplayer/cfg"}));
    // The last "+" or "@" argument.
    EXPECT_EQ(raw_default_player_spec, "@d");
    // The "-h" counts are summed even when negative: 1 + (-3) = -2.
    EXPECT_EQ(option_num_to_wait_for, -2);
    EXPECT_EQ(args.at(5), "(none)");
    EXPECT_EQ(args.at(6), "(none)");
}

TEST_F(CommandLine, CountsBeyondTheBudgetAddNoMoreSpecs)
{
    Args args({"p", "-e", "2147483647", "-h", "99999999999"});
    parse(args);
    // The first option alone uses up the budget, so "-h" finds no room for a spec. Its count,
    // saturated while being read, is still recorded in full as the number to wait for.
    EXPECT_EQ(raw_player_specs.size(), static_cast<size_t>(max_raw_player_specs));
    EXPECT_EQ(option_num_to_wait_for, INT_MAX);
}

TEST_F(CommandLine, VariantSettingsNewestFirst)
{
    // Each option puts its setting at the front of the list, and repeats are kept, not merged: "-V
    // -V0 -Vfalse" leaves three see-all entries. The name ends at the first "=" after its first
    // character, so "-v=x" names "=x" with the value 1, while "-va=b=c" gives a the number read
    // from "b=c", which is 0.
    struct Case {
        std::vector<std::string> args;
        const char *settings;
    } cases[] = {
        {{"p", "-vfoo=3", "-vbar"}, "((bar 1) (foo 3))"},
        {{"p", "-v", "-V", "-V0", "-Vfalse"}, "((see-all 0) (see-all 0) (see-all 1) (world-seen 1))"},
        {{"p", "-seq", "-sim"}, "((sequential 0) (sequential 1))"},
        {{"p", "-v=x", "-va=b=c", "-vn=-4", "-vq=7z"}, "((q 7) (n -4) (a 0) (=x 1))"},
        {{"p", "-w"}, "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings);
        reset_engine();
        init_data_structures();
        Args args(c.args);
        parse(args);
        EXPECT_EQ(settings_text(), c.settings);
    }
}

TEST_F(CommandLine, GeneralOptionsTakeEffectAtOnce)
{
    Args args({"p", "-c", "5", "-design", "-w", "-x", "-host", "g:1", "-join", "h:2", "-R", "9",
               "-noai", "-r", "-f", "some.g"});
    parse(args);
    EXPECT_EQ(checkpoint_interval, 5);
    EXPECT_EQ(want_checkpoints, 1);
    EXPECT_EQ(allbedesigners, 1);
    EXPECT_EQ(warnings_suppressed, 1);
    EXPECT_EQ(option_popup_new_game_dialog, 1);
    EXPECT_STREQ(option_game_to_host, "g:1");
    EXPECT_STREQ(option_game_to_join, "h:2");
    EXPECT_EQ(initially_no_ai, 1);
    EXPECT_EQ(option_add_default_player, 0);
    ASSERT_NE(mainmodule, nullptr);
    EXPECT_STREQ(mainmodule->filename, "some.g");
    EXPECT_STREQ(mainmodule->name, "");
    // The state left by "-R 9" is saved before init_xrandom(9) overwrites it; equal states show
    // that the option seeds the generator with its argument.
    int seeded_state = randstate;
    init_xrandom(9);
    EXPECT_EQ(seeded_state, randstate);
    // args_used follows the order of consumption, not of the command line: "-noai" and "-r" stand
    // before "-f" in the arguments but come after it here, because a later pass takes them.
    EXPECT_EQ(args_used, " -c 5 -design -w -x -host g:1 -join h:2 -R 9 -f some.g -noai -r");
    for (int i = 1; i < args.argc(); ++i)
        EXPECT_EQ(args.at(i), "") << i;
}

TEST_F(CommandLine, CheckpointsAreSwitchedOnlyByAPositiveInterval)
{
    for (const char *n : {"0", "-2", "x"}) {
        SCOPED_TRACE(n);
        // Starting from 1 makes the expected 0 a change made by the option. "x" reads as 0, so it
        // acts like "-c 0".
        want_checkpoints = 1;
        Args args({"p", "-c", n});
        parse(args);
        EXPECT_EQ(want_checkpoints, 0);
    }
}

TEST_F(CommandLine, LibraryDirectoriesFromTheCommandLine)
{
    pelko_test::ProcessSettingsKept kept;
    setenv("ZODUVEVO", "/lib-d", 1);
    // "-L" directories go ahead of those from the environment, in the order given. "-L -" empties
    // the whole list, the environment's entries included, so a later "-L c" leaves just c.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> paths;
    } cases[] = {
        {{"p"}, {"/lib-d", "/lib-d/../images"}},
        {{"p", "-L", "a", "-L", "b"}, {"a", "b", "/lib-d", "/lib-d/../images"}},
        {{"p", "-L", "-", "-L", "c"}, {"c"}},
        {{"p", "-L", "-"}, {}},
    };
    for (const auto &c : cases) {
        reset_engine();
        init_data_structures();
        // The environment's directories must be in the list before parsing, or "-L -" would have
        // nothing to remove.
        init_library_path(nullptr);
        Args args(c.args);
        parse(args);
        std::vector<std::string> paths;
        for (a_library_path *lib = pelko_libs; lib != nullptr; lib = lib->next)
            paths.push_back(lib->path);
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(CommandLine, LongArgumentsAreCutIn)
{
    std::string long_spec(2000, 's');
    std::string long_option = "-v" + std::string(1998, 'v');
    Args args({"p", long_spec, long_option});
    parse(args);
    ASSERT_EQ(raw_player_specs.size(), 1u);
    // Arguments are cut to 1023 characters. The option keeps its dash and 1022 letters; taking off
    // "-v" leaves the 1021 characters of the setting's name checked at the end.
    EXPECT_EQ(raw_player_specs[0], std::string(1023, 's'));
    // The option is taken in pass 1, the spec in pass 2.
    EXPECT_EQ(args_used, " -" + std::string(1022, 'v') + " " + std::string(1023, 's'));
    EXPECT_EQ(strlen(c_string(car(car(variant_settings)))), 1021u);
}

TEST_F(CommandLine, AnOptionOfAnotherPassLeavesItsArgumentToBeReadAlone)
{
    // In pass 1 "-c" is not taken, so "-V" after it is read as an option.
    Args args({"p", "-c", "-V"});
    // Pass 1 runs before pass 0 here, against the usual order, to show what an option sees when
    // the argument after it has already been consumed.
    parse_command_line(args.argc(), args.argv(), 1);
    EXPECT_EQ(args.at(1), "-c");
    EXPECT_EQ(args.at(2), "");
    EXPECT_EQ(settings_text(), "((see-all 1))");
    // Pass 0 then gives "-c" the emptied argument.
    parse_command_line(args.argc(), args.argv(), 0);
    EXPECT_EQ(args.at(1), "");
    EXPECT_EQ(checkpoint_interval, 0);
    // Plain arguments wait for pass 2.
    Args plain({"p", "ann", "-w"});
    parse_command_line(plain.argc(), plain.argv(), 1);
    EXPECT_EQ(plain.at(1), "ann");
    parse_command_line(plain.argc(), plain.argv(), 2);
    EXPECT_EQ(plain.at(1), "(none)");
    // Pass 0 never ran on these arguments, so "-w" is still there. Pass 2 leaves it alone without
    // an error, since it is a known option of another pass.
    EXPECT_EQ(plain.at(2), "-w");
}

// Every row of the option table is taken in its own pass only; run in a
// child each, since some end the program.
TEST(CommandLinePasses, EachOptionInItsOwnPassOnly)
{
    EXPECT_EQ(NUMOPTIONS, 26);
    for (const a_command_option *row = option_table; row->name != nullptr; ++row) {
        for (int pass : {0, 1, 2, 4}) {
            SCOPED_TRACE(std::string(row->name) + " in pass " + std::to_string(pass));
            pelko_test::ChildRun run = pelko_test::run_in_child([row, pass] {
                reset_engine();
                init_data_structures();
                throw_command_line_exits(true);
                headless::throw_init_errors(true);
                // An option that takes an argument gets "3", which can be read as a number, a name
                // or, when left over in pass 2, a player spec.
                std::vector<std::string> texts = {"p", row->name};
                if (row->argument != nullptr)
                    texts.push_back("3");
                Args args(texts);
                init_options();
                // An option that ends the program throws instead, so the report below is printed
                // for it too.
                try {
                    parse_command_line(args.argc(), args.argv(), pass);
                } catch (const command_line_exit &) {
                } catch (const headless::init_error_end &) {
                }
                // The report is the last thing written to the error stream. The parent therefore
                // compares only the tail, whatever the option printed before it.
                fprintf(stderr, "[%s][%s]", args.at(1).c_str(),
                        row->argument != nullptr ? args.at(2).c_str() : "");
            });
            bool taken = pass == row->pass;
            // Left alone, the option's argument is read on its own: in
            // pass 2 as a player spec.
            std::string left_argument = row->argument == nullptr ? ""
                                        : pass == 2                ? "(none)"
                                                                   : "3";
            std::string want =
                taken ? "[][]" : "[" + std::string(row->name) + "][" + left_argument + "]";
            // Without this check a shorter output would make the unsigned subtraction below wrap
            // round, and substr would throw instead of giving a readable failure.
            ASSERT_GE(run.err.size(), want.size()) << run.err;
            EXPECT_EQ(run.err.substr(run.err.size() - want.size()), want);
            // Nothing but what the option itself prints, and in the last
            // pass nothing is left unrecognised.
            EXPECT_EQ(run.err.find("Unrecognized"), std::string::npos) << run.err;
        }
    }
}

}  // namespace
