// Games of machine players on the standard game, played without a screen,
// each in a process of its own: side 1 is watched by "bench" and played by
// a machine player like every other side; the figures count the cells, the
// sides, the turn starts and the units; and two processes given the same
// arguments save the same bytes under the name asked and report the same
// figures, while another seed plays another game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless/autogame.h"
#include "headless/digest.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int kTurns = 8;

// What one child finds after its game, one fact a line.  Nothing timed is
// written except whether the machine players' seconds lie within play.
void describe_game(const headless::autogame_options &o, const headless::autogame_figures &f)
{
    printf("ok %d %s\n", f.ok ? 1 : 0, f.error.c_str());
    printf("digest %016llx\n", static_cast<unsigned long long>(f.digest));
    uint64_t file_digest = 0;
    bool read = headless::fnv1a_file((o.outdir + "/" + o.save_name).c_str(), &file_digest);
    printf("saved %d %d\n", read ? 1 : 0, read && file_digest == f.digest ? 1 : 0);
    printf("default-name %d\n",
           std::filesystem::exists(o.outdir + "/autogame.plk") ? 1 : 0);
    printf("turns %d starts %lld\n", f.turns_played, static_cast<long long>(f.turn_starts));
    printf("cells %d sides %d\n", f.cells, f.sides);
    // The units alive, counted here, against the figures.
    long long living = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        living += alive(unit) ? 1 : 0;
    printf("final %lld counted %lld\n", static_cast<long long>(f.final_units), living);
    printf("unit-turns %lld\n", static_cast<long long>(f.unit_turns));
    printf("forced %lld\n", static_cast<long long>(f.forced_finishes));
    const double play = f.start_seconds + f.move_seconds + f.end_seconds;
    printf("thinking within play %d\n", f.ai_seconds > 0 && f.ai_seconds <= play ? 1 : 0);
    for (a_side *side = side_n(1); side != nullptr; side = side->next) {
        const a_player *p = side->player;
        printf("side %d ai %d player %s/%s/%s\n", side_number(side), side_has_ai(side) ? 1 : 0,
               p != nullptr && p->name != nullptr ? p->name : "-",
               p != nullptr && p->ai_type_name != nullptr ? p->ai_type_name : "-",
               p != nullptr && p->display_name != nullptr ? p->display_name : "-");
    }
}

struct Game {
    std::vector<std::string> facts;
    std::string save;
};

Game play_in_child(const std::string &world, int seed, int sides)
{
    pelko_test::TempDir dir;
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        headless::autogame_options o;
        o.world = world;
        o.types = "standard";
        o.seed = seed;
        o.sides = sides;
        o.turns = kTurns;
        o.outdir = dir.path();
        o.save_name = "game.plk";
        o.libdir = std::string(PELKO_SOURCE_DIR) + "/lib";
        describe_game(o, headless::play_autogame(o));
    });
    EXPECT_EQ(run.status, 0) << run.err;
    return {pelko_test::lines_of(run.out), dir.read("game.plk")};
}

bool has(const std::vector<std::string> &facts, const std::string &fact)
{
    for (const std::string &f : facts)
        if (f == fact)
            return true;
    return false;
}

std::string joined(const std::vector<std::string> &facts)
{
    std::string all;
    for (const std::string &f : facts)
        all += f + "\n";
    return all;
}

// The figure of a fact "word number ...": the number after word.
long long figure(const std::vector<std::string> &facts, const std::string &word)
{
    for (const std::string &f : facts)
        if (f.compare(0, word.size() + 1, word + " ") == 0)
            return std::stoll(f.substr(word.size() + 1));
    ADD_FAILURE() << "no fact " << word << " in\n" << joined(facts);
    return -1;
}

TEST(MachineGame, EverySideIsMachinePlayedAndTheFiguresCountTheGame)
{
    struct Case {
        const char *world;
        int sides;
        int cells;  // a wrapping world has all its cells; a hexagon loses two corners
    };
    for (const Case &c : {Case{"40x20W40", 3, 800}, Case{"40x20", 2, 700}}) {
        SCOPED_TRACE(c.world);
        const Game game = play_in_child(c.world, 5, c.sides);
        const std::vector<std::string> &facts = game.facts;
        ASSERT_TRUE(has(facts, "ok 1 ")) << joined(facts);
        // Saved under the name asked, and the digest is that of its bytes.
        EXPECT_TRUE(has(facts, "saved 1 1")) << joined(facts);
        EXPECT_TRUE(has(facts, "default-name 0"));
        EXPECT_GT(game.save.size(), 1000u);
        EXPECT_TRUE(has(facts, "turns " + std::to_string(kTurns) + " starts "
                                   + std::to_string(kTurns)))
            << joined(facts);
        EXPECT_TRUE(has(facts, "cells " + std::to_string(c.cells) + " sides "
                                   + std::to_string(c.sides)))
            << joined(facts);
        // The final count is that of the units alive, and every turn start
        // counted some.
        const long long final_units = figure(facts, "final");
        EXPECT_TRUE(has(facts, "final " + std::to_string(final_units) + " counted "
                                   + std::to_string(final_units)))
            << joined(facts);
        EXPECT_GT(final_units, 2 * c.sides);
        EXPECT_GE(figure(facts, "unit-turns"), int64_t{kTurns} * 2 * c.sides);
        EXPECT_TRUE(has(facts, "thinking within play 1")) << joined(facts);
        // Side 1 is watched and played by a machine; the others have only
        // a machine player.
        EXPECT_TRUE(has(facts, "side 1 ai 1 player bench/mplayer/headless")) << joined(facts);
        for (int s = 2; s <= c.sides; ++s)
            EXPECT_TRUE(has(facts, "side " + std::to_string(s) + " ai 1 player -/mplayer/-"))
                << joined(facts);
    }
}

TEST(MachineGame, SameArgumentsGiveTheSameGameInTwoProcesses)
{
    const Game first = play_in_child("40x20W40", 11, 3);
    const Game again = play_in_child("40x20W40", 11, 3);
    ASSERT_TRUE(has(first.facts, "ok 1 ")) << joined(first.facts);
    ASSERT_FALSE(first.save.empty());
    EXPECT_TRUE(first.save == again.save) << "the saved games differ";
    // Digest, units, unit-turns and forced finishes alike.
    EXPECT_EQ(first.facts, again.facts);

    const Game other = play_in_child("40x20W40", 12, 3);
    ASSERT_TRUE(has(other.facts, "ok 1 ")) << joined(other.facts);
    EXPECT_FALSE(first.save == other.save) << "another seed plays another game";
    int digests = 0;
    for (const std::string &f : first.facts)
        if (f.rfind("digest ", 0) == 0) {
            ++digests;
            EXPECT_FALSE(has(other.facts, f)) << f;
        }
    EXPECT_EQ(digests, 1);
}

// An output directory that cannot take the saved game is refused before
// anything is loaded: no module is read, no turn played, nothing made
// there; the error names the directory and gives the system's reason.
// It used to be found out only when the game, played in full, was saved.
// The directory without write permission is no bar to the superuser's
// powers, so the child of its row gives them up first and meets the
// permissions as any other user does.
TEST(MachineGame, AnOutputDirectoryThatCannotBeWrittenIsRefusedBeforePlay)
{
    pelko_test::TempDir dir;
    dir.write("plain-file", "not a directory\n");
    const std::string read_only = dir.file("read-only");
    ASSERT_EQ(mkdir(read_only.c_str(), 0555), 0);
    struct Case {
        std::string outdir;
        std::string world;  // synthesised for this size, or generated when empty
        const char *reason;
    };
    const Case cases[] = {
        {dir.file("missing"), "40x20W40", "No such file or directory"},
        {dir.file("missing/deeper"), "", "No such file or directory"},
        {dir.file("plain-file"), "40x20W40", "Not a directory"},
        {dir.file("plain-file/below"), "", "Not a directory"},
        {read_only, "40x20W40", "Permission denied"},
    };
    std::string powers_kept;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outdir + " " + c.world);
        pelko_test::ChildSettings settings;
        settings.bound_by_permissions = c.outdir == read_only;
        pelko_test::ChildRun run = pelko_test::run_in_child([&c] {
            reset_engine();
            headless::autogame_options o;
            o.world = c.world;
            o.types = c.world.empty() ? "autogame" : "standard";
            o.libdir = std::string(PELKO_SOURCE_DIR) + (c.world.empty() ? "/bench/lib" : "/lib");
            o.turns = kTurns;
            o.outdir = c.outdir;
            const headless::autogame_figures f = headless::play_autogame(o);
            printf("ok %d\n%s\n", f.ok ? 1 : 0, f.error.c_str());
            printf("types %d stage %d turns %d units %lld\n", numutypes, current_stage,
                   f.turns_played, static_cast<long long>(f.unit_turns));
        }, settings);
        if (!run.powers_kept.empty()) {
            // This row cannot run here; the others can.
            powers_kept = run.powers_kept;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "ok 0\ncannot save the game in the directory \"" + c.outdir
                               + "\": " + c.reason + "\ntypes 0 stage 0 turns 0 units 0\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
        EXPECT_EQ(dir.read("plain-file"), "not a directory\n");
        EXPECT_TRUE(std::filesystem::is_empty(read_only));
    }
    if (!powers_kept.empty())
        GTEST_SKIP() << "the row of the directory without write permission cannot run: "
                        "its child cannot give up the superuser's powers over permissions ("
                     << powers_kept << ")";
}

}  // namespace
