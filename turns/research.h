// Research of the sides and the per-side vectors of what a side may
// research, build, develop and carry.  run_research,
// update_canbuild_vector and update_cancarry_vector are declared in
// turns/run.h.
#pragma once

struct a_side;

// Recomputes which advances the side may research now: those it does not
// know whose needed advances it knows.
void update_canresearch_vector(a_side *side);
// Picks the side's next topic among the advances it may research, with one
// draw; with none left the side stops researching (topic -1).
void auto_pick_side_research(a_side *side);
// The research, build and carry vectors of the side computed afresh; when
// play starts, for every side, and for a side added during play.
void update_side_vectors(a_side *side);
