// Who plays each side of a saved game, as the tests of networked games read
// it from the save's text.
#ifndef PELKO_TESTS_NET_SAVED_SEATS_H
#define PELKO_TESTS_NET_SAVED_SEATS_H

#include <map>
#include <string>

#include "tests/support/text.h"

namespace nettest {

// The seats a saved game gives: the player of each side by number, and
// each player's texts ("name", "display-name", "ai-type-name", ...) by id.
struct SavedSeats {
    std::map<int, int> player_of_side;
    std::map<int, std::map<std::string, std::string>> properties;
};

inline SavedSeats seats_of(const std::string &save)
{
    SavedSeats seats;
    int side = -1, player = -1;
    for (const std::string &line : pelko_test::lines_of(save)) {
        // "(side 3" opens a side's own form; "(player 3" a player's, whose
        // properties follow one a line, as " (name \"ann\")".
        if (line.rfind("(side ", 0) == 0 && line.find(' ', 6) == std::string::npos)
            side = std::stoi(line.substr(6));
        else if (line.rfind("(", 0) == 0)
            side = -1;
        if (side >= 0 && line.rfind("  (player ", 0) == 0)
            seats.player_of_side[side] = std::stoi(line.substr(10));
        if (line.rfind("(player ", 0) == 0) {
            player = std::stoi(line.substr(8));
            seats.properties[player];
        } else if (line.rfind(" (", 0) != 0) {
            player = -1;
        }
        const size_t open = line.find('"'), close = line.rfind('"');
        if (player >= 0 && line.rfind(" (", 0) == 0 && open != std::string::npos && close > open)
            seats.properties[player][line.substr(2, line.find(' ', 2) - 2)] = line.substr(open + 1, close - open - 1);
    }
    return seats;
}

// Who plays each side of a saved game, by side number: "name display ai",
// with "-" for each that the player lacks.
inline std::map<int, std::string> players_of_sides(const std::string &save)
{
    SavedSeats seats = seats_of(save);
    std::map<int, std::string> sides;
    for (const auto &[number, id] : seats.player_of_side) {
        std::string text;
        for (const char *property : {"name", "display-name", "ai-type-name"}) {
            const auto found = seats.properties[id].find(property);
            text += (text.empty() ? "" : " ") + (found != seats.properties[id].end() ? found->second : "-");
        }
        sides[number] = text;
    }
    return sides;
}

}  // namespace nettest

#endif
