// Copies that leave a networked game: every side is told which player
// left and what becomes of its sides, and a client whose host has left
// saves the game, which cannot go on without its master, and ends; once
// the game is over, the host has only left it, and nothing is saved.  A
// client the host dropped from a game that goes on is told why; a host
// that ends with an error tells the other copies the error.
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
    refused,  // the master sent it away before the game started (the reason says why)
    failed,   // the host ended with an error (the reason is the error)
};

// Text that came from another copy (a player's name or spec, a reason),
// as this copy keeps and shows it: every character outside printable
// ASCII becomes "?", so that no control sequence reaches a console, and
// at most limit characters are kept.
std::string printable_text(const char *text, size_t limit);

// The player's name in a copy's player spec, as a copy is named by it (in
// printable characters, at most 40 of them); empty when the spec names
// no display, and so no player of a copy.
std::string spec_player_name(const char *spec);

// The copy as the players know it: "#2 (ann)", its number and the name
// of its player (in printable characters, at most 40 of them).
std::string copy_desig(int32_t rid);
// Tells every side, once per copy, who left and what becomes of its sides
// (reason, when given, says why it was lost): a side still in the game
// stays with nobody to play it, one its player gave up is said to be
// given up.  On a client, the master's departure ends the game here: see
// host_has_left.  Once this copy leaves itself, nothing more is told.  A
// copy that leaves once the game is being set up, before it has a side,
// is told of once the sides are made, with what became of the side it
// would have played.
void announce_departure(int32_t rid, departure how, const char *reason = nullptr);
// The copies that left while the game was set up and had no player when
// the sides were made.
int copies_gone_before_their_sides();
// The sides the game was made without because those copies left (the
// trial assignments say so as they make the sides, before they give the
// sides their players).
void note_sides_not_made(int count);
// The sides are made: the copies that left before are told of now.
void tell_departures_before_the_sides();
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
// The error the host said it ended with (in printable characters), or
// empty.
const std::string &host_error();
// 1 once the host has said that it dropped this copy from a game under
// way (refusal_reason says why).
int dropped_by_host();

// The host ends with an error (the text, as the front end shows it): every
// other copy online is told it before the connections close.  Nothing on
// a copy that is not the master of a networked game.
void tell_copies_of_error(const char *text);

// The host's reason for refusing this copy ("B" and the reason), kept in
// printable characters; empty when it gave none.  Once the game is under
// way, the host's "B" says why it dropped this copy.
void note_refusal(const char *reason);
const std::string &refusal_reason();

void reset_departures();

#endif
