// Copies that leave a networked game: every side is told which player
// left and what becomes of its sides, and a client whose host has left
// saves the game, which cannot go on without its master, and ends; once
// the game is over, the host has only left it, and nothing is saved.
#ifndef PELKO_NET_DEPARTURES_H
#define PELKO_NET_DEPARTURES_H

#include <cstddef>
#include <cstdint>
#include <string>

// How a copy left the game.
enum class departure {
    quit,  // it said so itself
    left,  // the master relayed its quit: it quit or was lost
    lost,  // its connection ended, or it was dropped, without a quit
};

// Text that came from another copy (a player's name or spec, a reason),
// as this copy keeps and shows it: every character outside printable
// ASCII becomes "?", so that no control sequence reaches a console, and
// at most limit characters are kept.
std::string printable_text(const char *text, size_t limit);

// The copy as the players know it: "#2 (ann)", its number and the name
// of its player (in printable characters, at most 40 of them).
std::string copy_desig(int32_t rid);
// Tells every side, once per copy, who left and what becomes of its sides
// (reason, when given, says why it was lost): a side still in the game
// stays with nobody to play it, one its player gave up is said to be
// given up.  On a client, the master's departure ends the game here: see
// host_has_left.  Once this copy leaves itself, nothing more is told.
void announce_departure(int32_t rid, departure how, const char *reason = nullptr);
// This copy leaves the game: the others end their part because of it, so
// their departures are not news here.
void note_leaving();
// 1 once this client's host has left, the game saved (when it was under
// way and not over) and the players told, on standard output, that the
// host left (it quit) or that the connection to it was lost, or, after
// the game's end, only that it left; the front end then ends the program
// with status 0.
int host_has_left();
// 1 when the host that left said that it quit; 0 when it was lost.
int host_has_quit();

// The host's reason for refusing this copy ("B" and the reason), kept in
// printable characters; empty when it gave none.
void note_refusal(const char *reason);
const std::string &refusal_reason();

void reset_departures();

#endif
