// The headless start-up on the standard test module: variants, players and
// the random state it reaches at the player-setup stage; the messages of
// variant and player options the module cannot take; the instructions; the
// setup stages of a game that is not networked and of a master.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "setup/startup.h"
#include "tests/setup/startup_support.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/ports.h"
#include "tests/support/tempdir.h"

namespace {

using pelko_test::ChildRun;
using pelko_test::ChildSettings;
using pelko_test::run_startup;
using startup_test::library;

// The library files are the modules a case can name with -g, and the two variables come back in
// the summaries as the default player's name and config: "player 0 name tester config mycfg".
// Setting them here keeps those lines independent of the account that runs the tests.
ChildSettings standard_settings()
{
    return {library({"standard.g", "bare.g", "players.g", "instructions-text.g",
                     "instructions-list.g", "instructions-number.g", "obsolete.g"}),
            {{"USER", "tester"}, {"VIZIZURUZID", "mycfg"}}};
}

// The random state right after seeding with the seed.
int seeded(int seed)
{
    // This seeds the generator of the test process, not the child's, so the expected number is
    // computed rather than written down. It matches a child's summary only while the start-up
    // draws no random number between seeding and stage 4; an added draw there would break the
    // tests that use it.
    init_xrandom(seed);
    return randstate;
}

// The output is compared whole, so an extra player or a changed global fails the test as well as a
// wrong value. The players come in a fixed order: the default player, the two of -e 2, then the
// one from the spec.
TEST(HeadlessStartUp, StandardModuleReachesPlayerSetupWithOptionsApplied)
{
    // The spec reads as name, machine-player type after the comma, config after the slash, display
    // after the at sign and advantage after the plus: Alice, iplayer, cfg, box and 3. The bare
    // "+2" makes no player of its own; it sets the default player's advantage to 2. The long-game
    // variant raises the last turn from the default 20 to 200.
    ChildRun run = run_startup({"pelko", "-M", "40x24W160", "-R", "77", "-e", "2", "-vlong-game",
                                "-vshort-game=0", "-seq", "Alice,iplayer/cfg@box+3", "+2"},
                               standard_settings(), startup_test::print_state_summary);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "stage 4\narea 40x24 world 160\n"
              "seen 0 see-all 1 sequential 1 people 0 last-turn 200 rt 10 2 1\n"
              "random " + std::to_string(seeded(77)) + "\n"
              "player 0 name tester config mycfg display WinSDL ai - adv 2\n"
              "player 1 name - config - display - ai mplayer adv 1\n"
              "player 2 name - config - display - ai mplayer adv 1\n"
              "player 3 name Alice config cfg display box ai iplayer adv 3\n");
}

// What the module's defaults give without options, and the same seed
// giving the same state again.
TEST(HeadlessStartUp, DefaultsAndTheSameSeedTwice)
{
    // The expected text is built once, outside the loop, so two runs that both equal it also equal
    // each other. Anything that varied between processes, such as a seed taken from elsewhere,
    // would show up as a difference in one of them.
    const std::string want = "stage 4\narea 30x20 world 120\n"
                             "seen 0 see-all 1 sequential 0 people 0 last-turn 20 rt 10 2 1\n"
                             "random " + std::to_string(seeded(5)) + "\n"
                             "player 0 name tester config mycfg display WinSDL ai - adv 1\n"
                             "player 1 name - config - display - ai mplayer adv 1\n";
    for (int run_number = 0; run_number < 2; ++run_number) {
        ChildRun run = run_startup({"pelko", "-R", "5"}, standard_settings(),
                                   startup_test::print_state_summary);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, want);
    }
}

// One row for the two table tests below. A row runs in a child of its own, so options of one row
// cannot leak into the next.
struct OptionCase {
    const char *what;
    // Holds the program name as the first word, as a real argument vector does.
    std::vector<std::string> args;
    // The whole standard error, compared exactly: an empty string demands that the start-up print
    // nothing there.
    std::string err;
    // Lines the summary must hold.
    std::vector<std::string> lines;
};

TEST(HeadlessStartUp, VariantAndPlayerOptionsTheModuleCannotTake)
{
    // Options are applied newest first, so of two that set the same thing the one given first
    // wins: with -sim -seq, -seq is applied and then -sim, leaving sequential 0. The messages come
    // in that order too, bar before foo. Real-time limits are multiplied by 60: -tgame 30 becomes
    // 1800 and -tturn 1 becomes 60, while the per-side limit that was not given becomes 0 instead
    // of the module's 2. A plain -M 60 gives a square 60x60 area and world 0.
    const OptionCase cases[] = {
        {"no world-size or real-time variant", {"pelko", "-g", "bare", "-M", "60", "-tgame", "30"},
         "World size variant not available, -M ignored\nReal time variants not available, ignored\n",
         {"area 10x8 world 0"}},
        {"a world-size variant but no real-time one",
         {"pelko", "-g", "players", "-M", "60", "-tgame", "30"},
         "Real time variants not available, ignored\n", {"area 60x60 world 0"}},
        {"real-time limits alone", {"pelko", "-g", "bare", "-tturn", "3"},
         "Real time variants not available, ignored\n", {"area 10x8 world 0"}},
        {"a square world and a real-time variant", {"pelko", "-M", "60", "-tgame", "30", "-tturn", "1"},
         "", {"area 60x60 world 0", "seen 0 see-all 1 sequential 0 people 0 last-turn 20 rt 1800 0 60"}},
        {"unknown variants, newest first", {"pelko", "-vfoo=3", "-vbar"},
         "No variant `bar' known, ignored\nNo variant `foo' known, ignored\n", {}},
        {"the first setting of a variant is applied last", {"pelko", "-V0", "-V", "-vpeople", "-Vfalse"},
         "", {"seen 0 see-all 0 sequential 0 people 1 last-turn 20 rt 10 2 1"}},
        {"-sim after -seq", {"pelko", "-sim", "-seq", "-v"},
         "", {"seen 1 see-all 1 sequential 0 people 0 last-turn 20 rt 10 2 1"}},
        {"a value after =", {"pelko", "-vshort-game=0", "-vlong-game=1"},
         "", {"seen 0 see-all 1 sequential 0 people 0 last-turn 200 rt 10 2 1"}},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.what);
        ChildRun run = run_startup(c.args, standard_settings(), startup_test::print_state_summary);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        // The added newline ties the match to the end of a line, so "adv 1" is not satisfied by
        // "adv 10". A row with no lines, like the one with unknown variants, checks just the
        // status and the messages.
        for (const std::string &line : c.lines)
            EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
    }
}

// In "-e 2,iplayer" the type after the number has no effect and both players are mplayer; in
// "-e,iplayer 1" it belongs to the option word and counts. A spec with no at sign is read as a
// display, so dan becomes the display of Cy. The players module has three places: the default
// player with +4 takes the second, dan the third, and eve finds none left and is reported.
TEST(HeadlessStartUp, PlayersFromTheModuleOrTheCommandLine)
{
    // At the player-setup stage every player is bound to a side and a
    // player who asked for no advantage has taken the side's.
    const OptionCase cases[] = {
        {"-r without specs still makes the default player", {"pelko", "-r", "-g", "bare"}, "",
         {"player 0 name tester config mycfg display WinSDL ai - adv 1"}},
        {"-r with a spec makes only the spec's player", {"pelko", "-r", "-g", "bare", "zed@here"}, "",
         {"player 0 name zed config - display here ai - adv 1"}},
        {"-noai clears every machine player, those of specs too",
         {"pelko", "-g", "bare", "-noai", "-e", "1", "x,mplayer@y"}, "",
         {"player 1 name - config - display - ai - adv 1",
          "player 2 name x config - display y ai - adv 1"}},
        {"the machine-player type comes only from the option word",
         {"pelko", "-g", "bare", "-e", "2,iplayer", "-e,iplayer", "1", "-e/c", "1"}, "",
         {"player 1 name - config - display - ai mplayer adv 1",
          "player 2 name - config - display - ai mplayer adv 1",
          "player 3 name - config - display - ai iplayer adv 1",
          "player 4 name - config c display - ai mplayer adv 1"}},
        {"a hosting copy makes no default player", {"pelko", "-g", "bare", "-host", "127.0.0.1:0", "ann@x"},
         "", {"player 0 name ann config - display x ai - adv 1"}},
        {"-h adds places for remote humans", {"pelko", "-g", "bare", "-h", "1", "-e", "0"}, "",
         {"player 1 name ? config - display - ai - adv 1"}},
        {"the module's players: the default player is the second",
         {"pelko", "-g", "players", "+4", "dan", "eve"}, "Excess player spec `eve', ignoring\n",
         {"player 1 name Ann config - display - ai - adv 1",
          "player 2 name Bob config - display - ai - adv 4",
          "player 3 name Cy config - display dan ai - adv 1"}},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.what);
        ChildRun run = run_startup(c.args, standard_settings(), startup_test::print_state_summary);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        // The id is part of the expected line, so a player with the right fields in the wrong
        // place fails too.
        for (const std::string &line : c.lines)
            EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
    }
}

// What the resolver says of a host name it finds no address for.
std::string resolver_reason(const char *host, const char *port)
{
    // The wording differs between systems, so it is asked of the resolver at run time. An empty
    // answer means the name does have an address on this machine; the case built on it could not
    // hold then, and the check says why.
    const std::string reason = pelko_test::resolver_failure(host, port);
    EXPECT_NE(reason, "") << host << " has an address here";
    return reason;
}

// The address is split at the colon and not at the at sign: "game@far:7000" gives the host
// "game@far" and the port "7000". In the second case the exact match on standard error also shows
// that no message about ignored variants comes before the failed connection.
TEST(HeadlessStartUp, ExitStatusesOfTheStartUp)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"no host has the name", {"pelko", "-join", "game@far:7000"}, "",
         "Cannot connect to the game host at \"game@far:7000\": " + resolver_reason("game@far", "7000")
             + "\n",
         1},
        // A joining copy skips the variant options; the host is tried first.
        {"joining with variant options", {"pelko", "-join", "h:1", "-M", "50"}, "",
         "Cannot connect to the game host at \"h:1\": " + resolver_reason("h", "1") + "\n", 1},
        {"an init error while loading", {"pelko", "-g", "obsolete"}, "", "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildRun run = run_startup(c.args, standard_settings());
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
    // The init error goes to the log and not to standard error, which is why the table row above
    // expects an empty text there. This second run checks the log itself.
    ChildRun run = run_startup({"pelko", "-g", "obsolete"}, standard_settings());
    EXPECT_EQ(run.warnings, "INIT ERROR: \"obsolete\" is probably an obsolete Pelko file; in any "
                            "case, it cannot be used.\n");
}

// The game the command line names must give the game something: a file or
// module that is missing, holds nothing, or holds only forms that mean
// nothing ends the start-up with one init error naming it, even when a
// form on the way loaded the standard game; a file with one form that
// means something goes on.  The design check's own errors come only after.
TEST(HeadlessStartUp, AGameFileThatHoldsNoGameEndsTheStartUpNamingIt)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
        // Null and the empty string differ: null writes no file at all, while "" puts an empty
        // given.g in the library.
        const char *text;   // of the file "given.g", or null for none
        bool with_standard; // the standard game in the library
        std::string error;  // the last line of the log; empty when it goes on
        // Checked for failing cases too, since the count is printed before the check that ends the
        // process. The first case expects 2 because its unknown form made the standard game load;
        // a file from which no form could be read loads nothing and gives 0.
        int types;          // unit types after the load, when a form loaded any
    } cases[] = {
        {"forms that mean nothing", {"-f", "given.g"}, "(frobnicate 1)\n(not a game)\n5\n", true,
         "The file \"given.g\" holds no game: not one of its 3 forms means anything", 2},
        {"an empty file", {"-f", "given.g"}, "", true,
         "The file \"given.g\" holds no game: not one form could be read from it", 0},
        {"comments alone", {"-f", "given.g"}, "; a note\n#| and more |#\n", true,
         "The file \"given.g\" holds no game: not one form could be read from it", 0},
        {"a form that does not close", {"-f", "given.g"}, "(unit-type tank", true,
         "The file \"given.g\" holds no game: not one form could be read from it", 0},
        {"a missing file", {"-f", "nowhere.g"}, nullptr, true,
         "The file \"nowhere.g\" was not found, so there is no game to play", 0},
        {"a missing module", {"-g", "nosuch"}, nullptr, true,
         "The module \"nosuch\" was not found, so there is no game to play", 0},
        {"no standard game", {}, nullptr, false,
         "The module \"standard\" was not found, so there is no game to play", 0},
        {"a unit among useless forms", {"-f", "given.g"}, "(frobnicate 1)\n(town 1 1)\n", true, "",
         2},
        {"a game-module form alone", {"-f", "given.g"}, "(game-module \"given\")\n", true, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a given.g from an earlier one cannot be found. The
        // settings hold a path inside it, so it has to stay in scope until the child has run.
        pelko_test::TempDir source;
        ChildSettings settings;
        if (c.with_standard)
            settings.files = library({"standard.g"});
        if (c.text != nullptr) {
            source.write("given.g", c.text);
            settings.files.push_back(source.file("given.g"));
        }
        std::vector<std::string> args = {"pelko"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The steps are called one by one instead of through run_startup, so that the number of
        // types can be printed between loading and the check.
        ChildRun run = pelko_test::run_in_child(
            [&args] {
                // The pointers lead into the strings of args, so args must not grow or change
                // after this point. The closing null is not counted in the size passed on.
                std::vector<char *> argv;
                for (std::string &text : args)
                    argv.push_back(text.data());
                argv.push_back(nullptr);
                start_engine_from_command_line(static_cast<int>(args.size()), argv.data());
                start_game_load_stage();
                load_all_modules();
                printf("types %d\n", numutypes);
                // The check may end the process, so the line is pushed out of the buffer first.
                // "read" appears only when the check returns.
                fflush(stdout);
                check_main_module_read();
                printf("read\n");
            },
            settings);
        const std::vector<std::string> logged = pelko_test::lines_of(run.warnings);
        if (c.error.empty()) {
            EXPECT_EQ(run.status, 0) << run.warnings;
            EXPECT_EQ(run.out, "types " + std::to_string(c.types) + "\nread\n");
            EXPECT_EQ(run.warnings.find("INIT ERROR"), std::string::npos) << run.warnings;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        // The standard game was loaded on the way where a form asked for it.
        EXPECT_EQ(run.out, "types " + std::to_string(c.types) + "\n");
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged.
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), "INIT ERROR: " + c.error);
        EXPECT_EQ(run.warnings.find("no unit types"), std::string::npos) << run.warnings;
    }
    // Both front ends' start-up ends there, before the design check.
    for (const char *text : {"(frobnicate 1)\n", ""}) {
        pelko_test::TempDir source;
        source.write("given.g", text);
        ChildSettings settings = standard_settings();
        settings.files.push_back(source.file("given.g"));
        // The callback would print "set up" once the start-up was done; the empty output expected
        // below shows that it was not reached.
        ChildRun run = run_startup({"pelko", "-f", "given.g"}, settings, [] { printf("set up\n"); });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> logged = pelko_test::lines_of(run.warnings);
        ASSERT_FALSE(logged.empty());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The rest of the message differs between the two texts.
        EXPECT_EQ(logged.back().rfind("INIT ERROR: The file \"given.g\" holds no game: ", 0), 0u)
            << run.warnings;
    }
}

// A joining copy takes neither variants nor players from its command line,
// nor -noai, and says so once.
TEST(HeadlessStartUp, AJoiningCopyIgnoresVariantAndPlayerOptions)
{
    const std::string variants = "Not the host, ignoring variant settings\n";
    const std::string players = "Not the host, ignoring player options\n";
    const std::string no_ai = "Not the host, ignoring -noai: this copy follows the host's choice\n";
    // The messages come in a fixed order, variants, players, then -noai, whatever the order of the
    // options: the last case gives -noai before -e, yet the player message is printed first.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"p", "-join", "h:1", "-M", "50", "-e", "2"}, variants + players},
        {{"p", "-join", "h:1", "-vq"}, variants},
        {{"p", "-join", "h:1", "-tgame", "5", "ann"}, variants + players},
        {{"p", "-join", "h:1", "-noai"}, no_ai},
        {{"p", "-join", "h:1", "-r"}, players},
        {{"p", "-join", "h:1", "-h", "1"}, players},
        {{"p", "-join", "h:1", "+3"}, players},
        {{"p", "-join", "h:1", "-w", "-c", "2", "-R", "7"}, ""},
        {{"p", "-join", "h:1", "-V", "-noai", "-e", "1"}, variants + players + no_ai},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ChildRun run = pelko_test::run_in_child([&c] {
            init_data_structures();
            // The case is const and the parser takes writable strings, so it works on a copy.
            std::vector<std::string> texts = c.args;
            std::vector<char *> argv;
            for (std::string &text : texts)
                argv.push_back(text.data());
            // The same arguments are parsed several times, and the exact match on standard error
            // shows that the passes do not repeat a message.
            for (int pass : {0, 1, 2, 4})
                parse_command_line(static_cast<int>(argv.size()), argv.data(), pass);
            a_module *module = create_game_module("joined");
            module->contents = copy_string("(game-module (variants (world-size (9 9 40)) (q)))\n");
            mainmodule = module;
            load_all_modules();
            set_variants_from_options();
            set_players_from_options();
            // These four values would give away an option that was taken after all: a player added
            // by -e would raise the 0, -M 50 would replace the 9 that the module's world-size
            // starts with, and -noai would set the last flag.
            printf("%s %d %d %d", default_player_spec, numplayers, mainmodule->variants[0].newvalues[0],
                   initially_no_ai);
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "WinSDL 0 9 0");
    }
}

// The instructions as print_instructions shows them after the start-up.
TEST(HeadlessStartUp, Instructions)
{
    struct Case {
        const char *module;
        std::string out;
        // How many "Instructions are of wrong type" reports print_instructions makes. In the list
        // module one such report does not stop the other lines from being shown. The texts with
        // %d, %s and %n are expected unchanged, so they must not be used as a format.
        int wrong_type_warnings;
    } cases[] = {
        {"standard", "\nTake the other side's towns.\nKeep your own.\n", 0},
        {"instructions-text", "\nWin by %d%s alone.\n", 0},
        {"instructions-list", "\nFirst %s line.\nThen %n and 100%.\n", 1},
        {"instructions-number", "\n", 1},
        {"bare", "\n(no instructions supplied)\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        // Reports from the start-up are cleared first, so that the count covers print_instructions
        // alone. The dashes mark where its output begins, and the count travels back on standard
        // error, which must therefore hold nothing else.
        ChildRun run = run_startup({"pelko", "-g", c.module}, standard_settings(), [] {
            fflush(stdout);
            headless::clear();
            printf("----");
            print_instructions();
            int warnings = 0;
            for (const headless::Report &report : headless::reports())
                warnings += report.kind == headless::ReportKind::RunWarning
                            && report.text == "Instructions are of wrong type";
            fprintf(stderr, "%d", warnings);
        });
        EXPECT_EQ(run.status, 0);
        size_t mark = run.out.find("----");
        // Without the mark the position is npos, and adding 4 would wrap round to 3 and cut the
        // output at a meaningless place.
        ASSERT_NE(mark, std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(mark + 4), c.out);
        EXPECT_EQ(run.err, std::to_string(c.wrong_type_warnings));
    }
}

// The stages a game walks in the start-up, for a game that is not
// networked and for a master, with their effects.
class SetupStages : public pelko_test::EngineTest {};

TEST_F(SetupStages, LocalGameAndMasterWalkStagesOneThreeFourFive)
{
    for (int master : {0, 1}) {
        SCOPED_TRACE(master ? "master" : "not networked");
        // This test runs in the test process itself, so the second round would otherwise begin at
        // the stage where the first one ended.
        reset_engine();
        // A master is a copy whose own id equals the master's id, here 1, with one remote counted.
        // The other round leaves these as the reset made them.
        if (master) {
            my_rid = master_rid = 1;
            numremotes = 1;
        }
        init_data_structures();
        EXPECT_EQ(current_stage, STAGE_NOT_STARTED);
        a_module *module = create_game_module("staged");
        module->contents = copy_string(
            "(game-module \"staged\" (variants (people 1)))\n"
            "(unit-type a (hp-max 1))\n(terrain-type p)\n");
        mainmodule = module;
        start_game_load_stage();
        EXPECT_EQ(current_stage, STAGE_GAME_LOAD);
        load_all_modules();
        check_game_validity();
        // Loading and checking leave the variant's default of 1 unapplied; the value changes on
        // entering the next stage. Were it applied at load, this line would fail.
        EXPECT_EQ(g_people(), 0);
        start_player_pre_setup_stage();
        // The module's variants were applied on entering the stage.
        EXPECT_EQ(current_stage, STAGE_PLAYER_PRE_SETUP);
        EXPECT_EQ(g_people(), 1);
        EXPECT_EQ(mainmodule->variants[0].used, 1);
        start_player_setup_stage();
        EXPECT_EQ(current_stage, STAGE_PLAYER_SETUP);
        start_game_ready_stage();
        EXPECT_EQ(current_stage, STAGE_GAME_READY);
        // A client's stage 2 is entered by its own setter.
        start_variant_setup_stage();
        // The stage goes back from 5 to 2 here, so the setter does not insist on a rising order.
        EXPECT_EQ(current_stage, STAGE_VARIANT_SETUP);
    }
}

TEST_F(SetupStages, ResetReturnsToStageZero)
{
    // Moves off stage 0 first, so that a reset that left the stage alone would fail.
    start_game_load_stage();
    reset_engine();
    EXPECT_EQ(current_stage, STAGE_NOT_STARTED);
}

}  // namespace
