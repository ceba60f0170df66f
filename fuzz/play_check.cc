// The check of the playing fuzz target: the input is a game (a module that
// synthesises its world, or a saved game) started as the program starts one
// from its command line, every side under a machine player and one of them
// shown on the headless display.  It plays a few turns with a checkpoint at
// every turn, is saved, read back through the same start-up and saved again,
// the two texts alike to the byte, and then plays on from what it read.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "fuzz/checks.h"
#include "fuzz/harness.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace fuzz {
namespace {

// The bounds of a game this target plays, so that an input ends well within
// libFuzzer's limit under the sanitizers.  Games past them are read and
// set up but not launched.
// Most cells of the area, and the least width and height of one that is
// synthesised.
constexpr int64_t max_play_cells = 48 * 32;
constexpr int min_play_dimension = 12;
// Most sides besides the independents.
constexpr int max_play_sides = 6;
// Largest country radius asked of the synthesis, and most units it may be
// asked to put in each country.
constexpr int max_play_country_radius = 12;
constexpr int64_t max_play_country_units = 60;
// Most units when play begins; a game with more is saved without playing.
constexpr int max_play_units = 400;
// Turns played after the launch's, and again after the game is read back.
constexpr int play_turns = 2;
constexpr int replay_turns = 1;
// Passes of the game driver per turn played.
constexpr int64_t passes_per_turn = 400;

// Every input sees the same wall clock: the first second of 2000.
int64_t pinned_clock() { return 946684800; }

bool write_file(const char *path, const std::string &text)
{
    FILE *fp = fopen(path, "wb");
    if (fp == nullptr)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    return fclose(fp) == 0 && ok;
}

// A fresh engine, then the program's start-up on a command line that runs
// the file as the game, with a checkpoint every turn; a new game gets a
// seed and its first player shown, a saved one keeps its own.  False when
// an init error or the command line ended the start-up, or no game was
// loaded.
bool start_up_on(const char *file, bool new_game)
{
    fresh_game();
    wall_clock = pinned_clock;
    headless::set_counting_only(true);
    throw_command_line_exits(true);
    std::vector<std::string> words = {"pelko", "-f", file, "-c", "1"};
    if (new_game)
        for (const char *word : {"-R", "7", "-r", "fuzz,mplayer@headless"})
            words.push_back(word);
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    try {
        headless::start_up(static_cast<int>(words.size()), argv.data());
    } catch (const headless::init_error_end &) {
        return false;
    } catch (const command_line_exit &) {
        return false;
    }
    return mainmodule != nullptr && mainmodule->loaded && numutypes > 0 && numttypes > 0;
}

// Whether the game set up so far is small enough to play here.
bool within_play_bounds()
{
    if (numsides > max_play_sides || g_sides_wanted() > max_play_sides
        || g_sides_min() > max_play_sides)
        return false;
    if (g_radius_min() > max_play_country_radius || g_radius_max() > max_play_country_radius)
        return false;
    int64_t country_units = 0;
    for (int u = 0; u < numutypes; ++u)
        country_units += u_start_with(u) + u_indep_near_start(u);
    if (country_units > max_play_country_units)
        return false;
    int width = area.width, height = area.height;
    if (width <= 0 || height <= 0) {
        // A world the synthesis will size from the variants or the
        // command line.
        width = option_world_width;
        height = option_world_height;
    }
    if (width < min_play_dimension || height < min_play_dimension)
        return false;
    return int64_t{width} * height <= max_play_cells;
}

// Every side in the game under a machine player, as the player-setup
// stage would leave it when asked; the first side that has a player is
// shown, unless one is already.
void machine_players_everywhere()
{
    bool shown = false;
    for (int row = 1; row < numtotsides; ++row)
        if (a_player *player = assignments[row].player; player != nullptr)
            shown |= player->display_name != nullptr && player->display_name[0] != '\0';
    for (int row = 1; row < numtotsides; ++row) {
        a_player *player = assignments[row].player;
        if (player == nullptr || assignments[row].side == nullptr
            || !assignments[row].side->ingame)
            continue;
        if (player->ai_type_name == nullptr || player->ai_type_name[0] == '\0')
            set_ai_for_player(row, "mplayer");
        if (!shown) {
            player->display_name = copy_game_text("headless");
            shown = true;
        }
    }
}

// Whether every side reads back from the save as it is.  A side form that
// stops at a malformed binding leaves a noun without the plural noun it
// would derive; the save gives the noun alone, and reading it back derives
// the plural.  Such a game's save is read back but not compared.
bool sides_read_back_as_they_are()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->noun != nullptr && side->plural_noun == nullptr)
            return false;
    return true;
}

// The launch and a few turns.  False when an init error ended the launch
// or there was nothing to show.
bool launch_and_play(int turns)
{
    try {
        if (!headless::launch_game())
            return false;
        if (numunits > max_play_units)
            return true;
        headless::drive_options options;
        options.until_turn = g_turn() + turns;
        options.max_passes = passes_per_turn * (turns + 1);
        // A machine player's side that holds its turn open is finished
        // here, as the other games this engine plays without a screen do.
        options.finish_machine_sides = true;
        headless::drive_game(options);
    } catch (const headless::init_error_end &) {
        return false;
    }
    return true;
}

}  // namespace

std::string check_play(const uint8_t *data, size_t size)
{
    const char *input = "play-input.g";
    const char *played = "played.g";
    if (!write_file(input, as_text(data, size)))
        return "cannot write the input to the scratch directory";
    if (!start_up_on(input, true) || !within_play_bounds())
        return "";
    machine_players_everywhere();
    if (!launch_and_play(play_turns))
        return "";
    const int turn = g_turn();
    // The checkpoint of the turn last begun is there.
    const std::string checkpoint = last_checkpoint_name();
    if (!checkpoint.empty()) {
        if (FILE *fp = fopen(checkpoint.c_str(), "rb"))
            fclose(fp);
        else
            return "the checkpoint " + checkpoint + " named last is not there";
    }
    if (write_entire_game_state(played) != 1)
        return write_stopped() ? "" : "the played game could not be saved";
    std::string first = read_file(played);
    const bool comparable = sides_read_back_as_they_are();

    // The save read back through the same start-up, and saved again before
    // anything runs.
    if (!start_up_on(played, false))
        return "the save of a played game (turn " + std::to_string(turn)
               + ") ends its start-up: "
               + (headless::reports().empty() ? std::string() : headless::reports().back().text);
    // Saved again under the same name, which the save holds, once the
    // world's derived values are worked out as for every game that starts
    // (the sun's place among them).
    calculate_world_globals();
    if (write_game_state_sections(played) != 1)
        return "the save of a played game read back could not be saved again";
    std::string second = read_file(played);
    if (comparable && first != second) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        size_t line_start = first.rfind('\n', at == 0 ? 0 : at - 1);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        size_t line = 1;
        for (size_t i = 0; i < line_start; ++i)
            line += first[i] == '\n';
        return "the save of a played game (turn " + std::to_string(turn)
               + ") reads back different at line " + std::to_string(line) + ":\n  saved:  "
               + first.substr(line_start, first.find('\n', at) - line_start) + "\n  reread: "
               + second.substr(line_start, second.find('\n', at) - line_start);
    }

    // The machine players take up the game they saved.
    machine_players_everywhere();
    launch_and_play(replay_turns);
    return "";
}

}  // namespace fuzz
