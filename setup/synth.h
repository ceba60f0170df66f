// The table of synthesis methods behind "synthesis-methods" and
// "synthesis-done" (setup/synth.cc), and the resets of the synthesis and
// the final initialisation; the driver and final_init are declared in
// setup/init.h.
#ifndef PELKO_SETUP_SYNTH_H
#define PELKO_SETUP_SYNTH_H

// One method: its keyword code, the method (given its counts of calls and
// successes, answering non-zero when it did its work), whether the default
// list names it, and how often it was called and succeeded.
struct a_synth_method {
    int key;
    int (*fn)(int calls, int runs);
    int dflt;
    int calls;
    int runs;
};

// Number of methods, one per row of synth.def; the table has one more row,
// with the keyword code -1.
constexpr int NUMSYNTHMETHODS = 0
#define DEF_SYNTH(key, fn, dflt) +1
#include "setup/synth.def"
#undef DEF_SYNTH
    ;

extern a_synth_method synthmethods[NUMSYNTHMETHODS + 1];

// The methods' counts back to 0, as at process start.
void reset_synth();
// Forgets the possible unit types that final_init computed.
void reset_final_init();

#endif
