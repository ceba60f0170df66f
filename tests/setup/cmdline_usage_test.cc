// The usage, help, version and error texts of the command line, each run
// in a child process of its own: output compared byte for byte, exit status
// checked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/setup/startup_support.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

using pelko_test::ChildRun;
using pelko_test::run_startup;
using startup_test::library;

// The usage is put together from separate texts: this one, then player_usage, then the game info
// if a game was loaded for help, then the variant section. The expectations below join the same
// pieces, so a change to one piece is made in one place.
const std::string general_usage =
    "Usage:\n\tpelko [ -options ... ]\n\n"
    "General options:\n\n"
    "    -c n\t\tcheckpoint every <n> turns\n"
    "    -f filename\t\trun <filename> as a game\n"
    "    -g gamename\t\tfind <gamename> in library and run it\n"
    "    -help\t\tdisplay this help info\n"
    "    -host HOST:PORT\thost the game at this address\n"
    "    -join HOST:PORT\tjoin the game hosted at this address\n"
    "    -L pathname\t\tset <pathname> to be library location\n"
    "    -w\t\t\tsuppress warnings\n"
    "    -x\t\t\tuse game setup dialogs to choose game and options\n"
    "    -design\t\tmake every player a designer\n"
    "    --help\t\tdisplay this help info\n"
    "    --version\t\tdisplay version info\n";

// This part follows general_usage wherever the full usage is expected, but "-vhelp" leaves both
// out. It opens with the blank line that separates the two, so the pieces can be joined without
// adding anything.
const std::string player_usage =
    "\nPlayer setup options:\n\n"
    "    [[name][,ai][/config]@]host[+advantage]\tadd player\n"
    "        ai\t\t= name of AI type or \"ai\" for default type\n"
    "        config\t\t= name of config file\n"
    "        host\t\t= name of player's host machine or display\n"
    "        advantage\t= numerical initial advantage (default 1)\n"
    "    -e[,ai] number\tadd <number> computer players\n"
    "    -h number\t\tadd <number> human players\n"
    "    -noai\t\tsuppress all AIs\n"
    "    -r\t\t\tno default player on local display\n";

// This section stands in when no game has been named at all. A game that is named but has nothing
// to show gets a heading with its name and "No variants available." instead, as the cases for
// "bare" expect.
const std::string no_game_variants =
    "\nGame variant options:\n\n    No game loaded, no information available.\n\n";

// Every kind of variant line, defaults from the module included.
const std::string standard_variants =
    "\nGame variant options for \"standard\":\n\n"
    "    -v\t\t\tIf set, world's terrain will be seen at start of game. (default false)\n"
    "    -V\t\t\tIf set, everything in the game is seen all the time. (default true)\n"
    "    -seq\t\tIf set, each side moves one at a time. (default false)\n"
    "    -sim\t\tSides move simultaneously (opposite of -seq)\n"
    "    -M wid[xhgt][Wcircumf]\tset world size (default 30x20W120)\n"
    "    -tgame mins\t\tlimit game time to <mins> minutes (default 10)\n"
    "    -tside mins\t\tlimit each player <mins> minutes in all (default 2)\n"
    "    -tturn mins\t\tlimit each turn to <mins> minutes (default 1)\n"
    "    -vlong-game[=value]\tPlay for 200 turns. (default false)\n"
    "    -vshort-game[=value]\tPlay for 20 turns. (default true)\n"
    "    -vquiet[=value]\tNo help given here. (default false)\n"
    "    -vlevel[=value]\tHow hard the game is. (default hard)\n"
    "    -vturns[=value]\tTurns in the game. (default 150)\n"
    "    -vpeople[=value]\tIf set, cities have populations and can grow in size. "
    "(default false)\n";

// The heading is the title followed by the module's name in brackets. A module without a title
// shows its name alone, and one without a blurb shows "(no description)", as "bare" does below.
const std::string standard_info =
    "\nGame info:\n\nStart-up Test Game (standard)\n    Two sides on a small world.\n";

// One start-up of the program and everything it must leave behind. The arguments include the
// program's name as the first one, and the two output streams are kept apart because usage goes to
// the one and errors to the other.
struct UsageCase {
    const char *what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

TEST(CommandLineTexts, UsageHelpVersionAndErrors)
{
    const std::string version_line = std::string("Pelko (pelko) version ") + version_string() + "\n";
    // Errors print the usage on standard output, the message on standard error, and exit with 1,
    // while requested help exits with 0. "--version" does not stop the parsing, so a missing
    // argument after it is still reported. "-help" waits until the whole line has been read, which
    // is why a "-g" after it still decides the game described. An address that "-join" refuses
    // gets its own message and no usage.
    const UsageCase cases[] = {
        {"a lone -c lacks its argument", {"pelko", "-c"},
         general_usage + player_usage + no_game_variants,
         "Error: `-c' requires an argument, exiting now\n", 1},
        {"every option with an argument reports it missing at the end",
         {"pelko", "-w", "-M"}, general_usage + player_usage + no_game_variants,
         "Error: `-M' requires an argument, exiting now\n", 1},
        {"--version alone", {"pelko", "--version"}, version_line, "", 0},
        {"--version with an error", {"pelko", "--version", "-g"},
         version_line + general_usage + player_usage + no_game_variants,
         "Error: `-g' requires an argument, exiting now\n", 1},
        {"-help loads the named game", {"pelko", "-help", "-g", "standard"},
         general_usage + player_usage + standard_info + standard_variants, "", 0},
        {"--help loads the standard game", {"pelko", "--help"},
         general_usage + player_usage + standard_info + standard_variants, "", 0},
        {"a game without title, blurb or variants", {"pelko", "-g", "bare", "-help"},
         general_usage + player_usage + "\nGame info:\n\nbare\n    (no description)\n"
             + "\nGame variant options for \"bare\":\n\n    No variants available.\n\n",
         "", 0},
        {"-vhelp prints the variants only", {"pelko", "-vhelp"}, standard_variants, "", 0},
        {"an unknown option fails in the last pass", {"pelko", "-w", "-zap", "-V"},
         general_usage + player_usage + no_game_variants, "Unrecognized option `-zap'\n", 1},
        {"a named game not yet loaded has no variants to show",
         {"pelko", "-g", "standard", "-zap"},
         general_usage + player_usage
             + "\nGame variant options for \"standard\":\n\n    No variants available.\n\n",
         "Unrecognized option `-zap'\n", 1},
        {"the second game named replaces the first", {"pelko", "-g", "bare", "-g", "standard", "-vhelp"},
         "Warning: game module already specified, will replace" + standard_variants, "", 0},
        {"-v and -t words nobody knows", {"pelko", "-tminute", "5", "-vhelp"},
         standard_variants, "Realtime option not one of -tgame, -tside, -tturn, ignoring\n", 0},
        // The usage gives -host and -join the address form that a joiner
        // is refused without, not a form the program cannot take.
        {"-host without its address", {"pelko", "-host"},
         general_usage + player_usage + no_game_variants,
         "Error: `-host' requires an argument, exiting now\n", 1},
        {"-join without its address", {"pelko", "-join"},
         general_usage + player_usage + no_game_variants,
         "Error: `-join' requires an argument, exiting now\n", 1},
        {"-join with an address of another form", {"pelko", "-join", "standard@far"}, "",
         "Cannot join a game at \"standard@far\": give the address as HOST:PORT, such as "
         "127.0.0.1:4000\n",
         1},
    };
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both games are in the library in each case, so which of them is described depends on the
        // arguments alone. The empty second list adds nothing to the environment.
        ChildRun run = run_startup(c.args, {library({"standard.g", "bare.g"}), {}});
        // Warnings about a replaced game go to standard output and carry no newline of their own;
        // the one that opens the variant section ends the line.
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
}

// The variant lines of each kind from defaults given in other shapes.
TEST(CommandLineTexts, VariantHelpOfEveryKindAndDefault)
{
    // The lines come in an order that differs between modules, but "-seq" brings its "-sim" line
    // with it and the three time limits appear together. A variant without help text gets a
    // placeholder, and its default is printed as it stands, here -1. The world size default can
    // carry more than a circumference, as in "12x10W60+30+40".
    struct Case {
        const char *module;
        std::string lines;
    } cases[] = {
        {"players",
         "    -M wid[xhgt][Wcircumf]\tset world size (default 12x10W60+30+40)\n"
         "    -V\t\t\tIf set, everything in the game is seen all the time. (default false)\n"
         "    -seq\t\tIf set, each side moves one at a time. (default true)\n"
         "    -sim\t\tSides move simultaneously (opposite of -seq)\n"
         "    -v\t\t\tIf set, world's terrain will be seen at start of game. (default true)\n"},
        {"instructions-text",
         "    -M wid[xhgt][Wcircumf]\tset world size (default 25x25W360)\n"
         "    -tgame mins\t\tlimit game time to <mins> minutes (default 5)\n"
         "    -tside mins\t\tlimit each player <mins> minutes in all (default 0)\n"
         "    -tturn mins\t\tlimit each turn to <mins> minutes (default 0)\n"
         "    -V\t\t\tIf set, everything in the game is seen all the time. (default true)\n"
         "    -vodd[=value]\t(No help is available.) (default -1)\n"},
        {"instructions-list",
         "    -M wid[xhgt][Wcircumf]\tset world size (default 60x60W360)\n"
         "    -seq\t\tIf set, each side moves one at a time. (default false)\n"
         "    -sim\t\tSides move simultaneously (opposite of -seq)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        // The library holds just the module under test, so the description can come from no other
        // game.
        ChildRun run = run_startup({"pelko", "-g", c.module, "-vhelp"},
                                   {library({std::string(c.module) + ".g"}), {}});
        // The comparison is exact, which also shows that "-vhelp" prints neither the general usage
        // nor the game info before the variants.
        EXPECT_EQ(run.out, "\nGame variant options for \"" + std::string(c.module) + "\":\n\n"
                               + c.lines);
        EXPECT_EQ(run.status, 0);
    }
}

// A module's name, title, blurb, variant help and defaults and its
// instructions reach the console with each control character as '?', in
// the help and at the start of the game alike.
TEST(CommandLineTexts, AModulesTextsReachTheConsoleInPrintableCharacters)
{
    // The directory has to outlive both child runs below, since each of them is given the file
    // from it.
    pelko_test::TempDir source;
    // Control characters are put into every text that the console can show: name, title, blurb,
    // instructions, variant help and variant default. In C++ a \x escape takes in all the hex
    // digits that follow, so each one here is followed by a character that is not a hex digit;
    // keep to that when changing the texts.
    source.write("noisy.g",
                 "(game-module \"no\x1b]0;x\x07isy\"\n"
                 "  (title \"Bell\x07 Game\")\n"
                 "  (blurb \"Clears \x1b[2J the screen.\")\n"
                 "  (instructions (\"Win\r\x1b]0;x\x07 now.\"))\n"
                 "  (variants\n"
                 "    (\"Odd\" odd \"Rings\x07 twice.\" \"a\x1b[5mb\")))\n"
                 "(unit-type infantry (hp-max 2) (acp-per-turn 1))\n"
                 "(terrain-type plains (char \"+\"))\n"
                 "(area 10 8)\n");
    const pelko_test::ChildSettings settings{{source.file("noisy.g")}, {}};
    const ChildRun help = run_startup({"pelko", "-f", "noisy.g", "--help"}, settings);
    EXPECT_EQ(help.status, 0) << help.err;
    // Newlines and tabs belong to the layout of the help and do not count here; an empty result
    // means that no other control character was found.
    EXPECT_EQ(pelko_test::first_control_byte(help.out), "") << help.out;
    // Each control character becomes exactly one "?", and the printable ones around it stay. The
    // name, an escape followed by "]0;x" and a bell, therefore reads "no?]0;x?isy".
    EXPECT_NE(help.out.find("\nBell? Game (no?]0;x?isy)\n    Clears ?[2J the screen.\n"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("\nGame variant options for \"no?]0;x?isy\":\n"), std::string::npos) << help.out;
    // A default that is a string is printed in quotes, with the replacement made inside them.
    EXPECT_NE(help.out.find("    -vodd[=value]\tRings? twice. (default \"a?[5mb\")\n"), std::string::npos)
        << help.out;
    // Instructions are not part of the help, so a second child starts the game without "--help"
    // and calls print_instructions() itself once the start-up is done.
    const ChildRun instructions =
        run_startup({"pelko", "-f", "noisy.g"}, settings, [] { print_instructions(); });
    EXPECT_EQ(pelko_test::first_control_byte(instructions.out), "") << instructions.out;
    // The carriage return and the escape after it are replaced one by one, which gives the two
    // question marks in a row.
    EXPECT_NE(instructions.out.find("\nWin??]0;x? now.\n"), std::string::npos) << instructions.out;
}

// The game that help describes when none is named: the standard game,
// or the one "PELKOSTANDARDGAME" names; an empty name counts as unset.
TEST(CommandLineTexts, StandardGameFromTheEnvironment)
{
    // This is the full help for a module that has no title, blurb or variants. It differs from
    // standard_help in everything after the player options, so the two outcomes cannot be mistaken
    // for each other.
    const std::string bare_help = general_usage + player_usage
                                  + "\nGame info:\n\nbare\n    (no description)\n"
                                  + "\nGame variant options for \"bare\":\n\n    No variants available.\n\n";
    const std::string standard_help = general_usage + player_usage + standard_info + standard_variants;
    // Neither case names a game on the command line, since a "-g" would settle the choice before
    // the environment is asked. The second case sets the variable to "" and expects the same text
    // as when it is not set.
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, const char *>> environment;
        std::string out;
    } cases[] = {
        {"another standard game", {"pelko", "--help"}, {{"PELKOSTANDARDGAME", "bare"}}, bare_help},
        {"an empty standard game name", {"pelko", "--help"}, {{"PELKOSTANDARDGAME", ""}},
         standard_help},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both modules are available in each run, so a wrong choice shows up as the other game's
        // help and not as a missing file.
        ChildRun run = run_startup(c.args, {library({"standard.g", "bare.g"}), c.environment});
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(CommandLineTexts, VersionAndCopyrightAreConstantsOfTheBuild)
{
    // regex_match has to match the whole string, so nothing may stand before the three numbers or
    // after the date in brackets.
    EXPECT_TRUE(std::regex_match(version_string(),
                                 std::regex(R"([0-9]+\.[0-9]+\.[0-9]+ \([0-9]{4}-[0-9]{2}-[0-9]{2}\))")))
        << version_string();
    EXPECT_TRUE(std::regex_match(copyright_string(),
                                 std::regex(R"(Copyright \(C\) [0-9]{4} the Pelko authors)")))
        << copyright_string();
    // The copyright year is the release's.
    EXPECT_EQ(std::string(copyright_string()).substr(14, 4),
              std::string(version_string()).substr(std::string(version_string()).find('(') + 1, 4));
    // Asking twice must give the same answer, so the text cannot depend on when or how often it is
    // requested.
    EXPECT_EQ(version_string(), version_string());
}

}  // namespace
