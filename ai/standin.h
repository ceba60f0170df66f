// Machine-player services used before the machine players are built.
#pragma once

struct a_goal;
struct a_obj;
struct a_side;

// Replaced by the goal code: a new goal with its arguments 0.
a_goal *create_goal(int type, a_side *side, int tf);
// Replaced by the goal code: "<goal sN [not ]NAME ARGS>" in a 255-byte
// buffer, "<null goal>" for none.
const char *goal_desig(a_goal *goal);
// Replaced by the machine players: nothing is saved.
void ai_save_state(a_side *side);
// Replaced by the machine players: the message is dropped.
void ai_receive_message(a_side *side, a_side *sender, const char *text);
// Replaced by the machine players: nothing is computed.
void ai_init_shared();
