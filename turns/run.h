// Turn execution state that the readers and writers of games look at.
#pragma once

// Set when a game in progress was loaded; the next turn start restores
// instead of starting a turn.
extern int midturnrestore;
// 1 only while a network state dump of the whole game is written.
extern int debugging_state_sync;
// Set when an event is recorded while after-event scorekeepers exist.
extern int need_post_event_scores;
