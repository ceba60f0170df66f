// The standard game played headless: synthesised at 60 x 30 for two sides
// and played for fifty turns through the autogame driver, each game in a
// process of its own.  Two runs from one seed write the same saved game
// byte for byte, another seed another game; nothing is reported, no side
// loses, and every stock stays within what its unit can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/autogame.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int kTurns = 50;

// What one child finds after its game, one fact a line.
void describe_game(const headless::autogame_figures &f)
{
    printf("ok %d %s\n", f.ok ? 1 : 0, f.error.c_str());
    printf("digest %016llx\n", static_cast<unsigned long long>(f.digest));
    printf("turns %d\n", f.turns_played);
    printf("size %d %d\n", area.width, area.height);
    for (const headless::Report &r : headless::reports())
        printf("report %s\n", r.text.c_str());
    printf("ended %d\n", endofgame);
    int players = 0;
    for (a_side *side = side_n(1); side != nullptr; side = side->next) {
        ++players;
        int places = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            places += unit->side == side && in_play(unit) && u_point_value(unit->type) > 0;
        printf("side %d ingame %d status %d places %d\n", side_number(side),
               side->ingame ? 1 : 0, side->status, places);
    }
    printf("players %d\n", players);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!alive(unit))
            continue;
        for (int m = 0; m < nummtypes; ++m) {
            const int held = unit->supply[m], room = um_storage_x(unit->type, m);
            if (held < 0 || held > room)
                printf("stock %s %d of %s: %d, room %d\n", utypes[unit->type].name, unit->id,
                       mtypes[m].name, held, room);
        }
    }
}

struct Game {
    std::vector<std::string> facts;
    std::string save;
    std::string warnings_file;
};

Game play_in_child(int seed)
{
    pelko_test::TempDir dir;
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        headless::autogame_options o;
        o.world = "60x30";
        o.types = "standard";
        o.seed = seed;
        o.sides = 2;
        o.turns = kTurns;
        o.outdir = dir.path();
        o.libdir = std::string(PELKO_SOURCE_DIR) + "/lib";
        describe_game(headless::play_autogame(o));
    });
    EXPECT_EQ(run.status, 0) << run.err;
    return {pelko_test::lines_of(run.out), dir.read("autogame.plk"), run.warnings};
}

bool has(const std::vector<std::string> &facts, const std::string &fact)
{
    for (const std::string &f : facts)
        if (f == fact)
            return true;
    return false;
}

std::vector<std::string> starting(const std::vector<std::string> &facts, const std::string &word)
{
    std::vector<std::string> out;
    for (const std::string &f : facts)
        if (f.compare(0, word.size() + 1, word + " ") == 0)
            out.push_back(f);
    return out;
}

std::string joined(const std::vector<std::string> &facts)
{
    std::string all;
    for (const std::string &f : facts)
        all += f + "\n";
    return all;
}

TEST(StandardHeadlessGame, FiftyTurnsPlayQuietlyAndRepeatByteForByte)
{
    const Game first = play_in_child(7);
    ASSERT_TRUE(has(first.facts, "ok 1 ")) << joined(first.facts);
    EXPECT_TRUE(has(first.facts, "turns " + std::to_string(kTurns)));
    EXPECT_TRUE(has(first.facts, "size 60 30"));
    // Nothing reported, in the front end or in a warnings file.
    EXPECT_EQ(starting(first.facts, "report"), std::vector<std::string>{});
    EXPECT_EQ(first.warnings_file, "");
    // Both sides still play, each holding at least the two places it
    // started with (the machine players may take more).
    EXPECT_TRUE(has(first.facts, "ended 0"));
    EXPECT_TRUE(has(first.facts, "players 2"));
    for (const std::string side : {"1", "2"}) {
        const std::string head = "side " + side + " ingame 1 status 0 places ";
        const std::vector<std::string> found = starting(first.facts, "side " + side);
        ASSERT_EQ(found.size(), 1u) << joined(first.facts);
        ASSERT_EQ(found[0].compare(0, head.size(), head), 0) << joined(first.facts);
        EXPECT_GE(std::stoi(found[0].substr(head.size())), 2) << joined(first.facts);
    }
    // Every stock within 0..storage.
    EXPECT_EQ(starting(first.facts, "stock"), std::vector<std::string>{});
    ASSERT_FALSE(first.save.empty());

    const Game again = play_in_child(7);
    EXPECT_TRUE(first.save == again.save) << "the saves differ";
    EXPECT_EQ(starting(first.facts, "digest"), starting(again.facts, "digest"));

    const Game other = play_in_child(8);
    ASSERT_TRUE(has(other.facts, "ok 1 "));
    EXPECT_FALSE(first.save == other.save) << "another seed plays another game";
    EXPECT_NE(starting(first.facts, "digest"), starting(other.facts, "digest"));
}

}  // namespace
