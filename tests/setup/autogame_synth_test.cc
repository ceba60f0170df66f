// Synthesised headless games: the autogame module makes its whole world for
// the size asked, its sides are played by machine players, and a game
// played in a process of its own writes the same saved game byte for byte
// as another process given the same arguments, on a hexagonal and on a
// wrapping world; another seed gives another game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "headless/autogame.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// What one child finds in its world after the game, one fact a line.
void describe_world(const headless::autogame_figures &f)
{
    printf("ok %d %s\n", f.ok ? 1 : 0, f.error.c_str());
    printf("digest %016llx\n", static_cast<unsigned long long>(f.digest));
    printf("turns %d\n", f.turns_played);
    for (a_obj *rest = g_synth_done(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        printf("done %s %d %d\n", c_string(car(entry)), c_number(cadr(entry)),
               c_number(car(cddr(entry))));
    }
    // The cell types met, and whether the edge ring is all of the edge
    // terrain.
    std::map<std::string, int> cells;
    bool edge_all_ice = true;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (!in_area(x, y))
                continue;
            std::string name = ttypes[terrain_at(x, y)].name;
            ++cells[name];
            if (!inside_area(x, y) && name != "ice")
                edge_all_ice = false;
        }
    printf("wrap %d edge-ice %d\n", area.xwrap, edge_all_ice ? 1 : 0);
    for (const auto &[name, n] : cells)
        printf("terrain %s\n", name.c_str());
    // Each side's machine player, and how many of its units it moved away
    // from where they were (not counting boarding in the same cell).
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int moved = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            moved += unit->side == side && in_play(unit) && unit->prevx >= 0
                     && (unit->prevx != unit->x || unit->prevy != unit->y);
        printf("player %d %s %d moved %d\n", side_number(side),
               side->player != nullptr && side->player->ai_type_name != nullptr
                   ? side->player->ai_type_name
                   : "none",
               side->ai != nullptr ? 1 : 0, moved);
    }
    // The units in play by side number (0 for the independents) and type,
    // and those each side had when the game began.
    std::map<std::pair<int, std::string>, int> units;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (in_play(unit))
            ++units[{side_number(unit->side), utypes[unit->type].name}];
    for (const auto &[key, n] : units)
        printf("units %d %s %d\n", key.first, key.second.c_str(), n);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        for (int u = 0; u < numutypes && side->gain_counts != nullptr; ++u)
            if (int n = side->gain_counts[u * num_gain_reasons + initial_gain]; n > 0)
                printf("start %d %s %d\n", side_number(side), utypes[u].name, n);
}

struct Game {
    std::string out;   // the child's description of its world
    std::string save;  // the saved game's bytes
};

Game play_in_child(const std::string &world, int seed)
{
    pelko_test::TempDir dir;
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        headless::autogame_options o;
        o.world = world;
        o.seed = seed;
        o.sides = 3;
        o.turns = 10;
        o.outdir = dir.path();
        o.libdir = std::string(PELKO_SOURCE_DIR) + "/bench/lib";
        describe_world(headless::play_autogame(o));
    });
    EXPECT_EQ(run.status, 0) << run.err;
    return {run.out, dir.read("autogame.plk")};
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &word)
{
    std::vector<std::string> found;
    for (const std::string &line : pelko_test::lines_of(text))
        if (line.compare(0, word.size() + 1, word + " ") == 0)
            found.push_back(line.substr(word.size() + 1));
    return found;
}

TEST(AutogameSynth, SameArgumentsSameFileInTwoProcesses)
{
    struct Case {
        const char *world;
        int wrap;
    };
    for (const Case &c : {Case{"60x30", 0}, Case{"60x30W60", 1}}) {
        SCOPED_TRACE(c.world);
        Game one = play_in_child(c.world, 7);
        Game two = play_in_child(c.world, 7);
        ASSERT_EQ(lines_starting(one.out, "ok"), std::vector<std::string>{"1 "}) << one.out;
        EXPECT_EQ(lines_starting(one.out, "turns"), std::vector<std::string>{"10"});
        EXPECT_GT(one.save.size(), 1000u);
        EXPECT_TRUE(one.save == two.save) << "the saved games differ";
        EXPECT_EQ(one.out, two.out);
        EXPECT_EQ(lines_starting(one.out, "wrap"),
                  std::vector<std::string>{std::to_string(c.wrap) + " edge-ice 1"});

        // Every default method ran once and found work to do.
        const std::vector<std::string> done = {
            "make-fractal-percentile-terrain 1 1", "make-rivers 1 1",
            "make-countries 1 1",                  "make-independent-units 1 1",
            "make-initial-materials 1 1",          "name-units-randomly 1 1",
            "name-geographical-features 1 1",      "make-roads 1 1",
            "make-weather 1 1"};
        EXPECT_EQ(lines_starting(one.out, "done"), done);

        // The fractal terrain holds sea and land.
        std::vector<std::string> terrain = lines_starting(one.out, "terrain");
        for (const char *type : {"sea", "plains", "ice"})
            EXPECT_NE(std::find(terrain.begin(), terrain.end(), type), terrain.end()) << type;
        EXPECT_GE(terrain.size(), 5u);

        // Each side started with at least the units it starts with, and
        // there were independent towns: the units of the game's start, as
        // counted when it began, since the sides play and lose some.
        std::map<std::pair<int, std::string>, int> units;
        for (const std::string &line : lines_starting(one.out, "start")) {
            std::istringstream in(line);
            int side = 0, n = 0;
            std::string type;
            in >> side >> type >> n;
            units[{side, type}] = n;
        }
        for (int side = 1; side <= 3; ++side) {
            SCOPED_TRACE(side);
            EXPECT_GE((units[{side, "town"}]), 1);
            EXPECT_GE((units[{side, "soldier"}]), 4);
            EXPECT_GE((units[{side, "rider"}]), 2);
        }
        EXPECT_GE((units[{0, "town"}]), 1);
        EXPECT_EQ((units[{0, "soldier"}]), 0);
        EXPECT_EQ(units.count({4, "town"}), 0u);

        // The sides are played by the general machine player, and each
        // moved some of its units.
        std::vector<std::string> players = lines_starting(one.out, "player");
        ASSERT_EQ(players.size(), 4u);
        EXPECT_EQ(players[0], "0 none 0 moved 0");
        for (int side = 1; side <= 3; ++side) {
            SCOPED_TRACE(side);
            const std::string head = std::to_string(side) + " mplayer 1 moved ";
            ASSERT_EQ(players[side].compare(0, head.size(), head), 0) << players[side];
            EXPECT_GT(std::stoi(players[side].substr(head.size())), 0);
        }

        // Another seed gives another game.
        Game other = play_in_child(c.world, 8);
        std::vector<std::string> digests = lines_starting(one.out, "digest");
        std::vector<std::string> other_digests = lines_starting(other.out, "digest");
        ASSERT_EQ(digests.size(), 1u);
        ASSERT_EQ(other_digests.size(), 1u);
        EXPECT_NE(digests, other_digests);
        EXPECT_FALSE(one.save == other.save);
    }
}

}  // namespace
