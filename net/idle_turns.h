// The master's end of a networked machine side's turn that stays open
// while nothing happens.  A unit whose last task's outcome waits for its
// machine player, and which that player never looks at (an unfinished
// sentry, a failed attack), keeps its side's turn open while doing
// nothing: alone, some other unit's task soon lets the outcome go, but in
// a networked game a side down to a unit or two can stand still like this
// every turn, and the copies would then wait for each other for ever.
// Each front end's networked loop hands the master's passes to it, so that
// every front end plays the same game.
#ifndef PELKO_NET_IDLE_TURNS_H
#define PELKO_NET_IDLE_TURNS_H

#include <cstdint>

// Passes of the master in a row that did nothing, after which the turns of
// the sides played by this copy's machine players end: they decide before
// every pass, so a side of theirs that did nothing for that long will do
// nothing more.
constexpr int64_t IDLE_OWN_MACHINE_PASSES = 200;
// The same for the sides of every machine player, another copy's too:
// those decide at least every tenth of a second, so twice as many passes
// leave them time to answer.
constexpr int64_t IDLE_MACHINE_PASSES = 400;

// Called by the master of a networked game after each of its passes, with
// the pass's result (above 0: it did something).  Counts the passes in a
// row that did nothing, and once play is under way ends the turns of the
// machine sides that keep it open, each with a warning ("... did nothing
// for N passes; its turn ends") and through the command, so that every
// copy ends them alike.  The passes of a game paused while a player
// designs, or of one that has ended, are not idle: the count starts again
// after them.  Elsewhere (a client, a game alone, which keeps its own
// rule) it does nothing.
void end_idle_machine_turns(int pass_result);

void reset_idle_turns();

#endif
