// The weather of every turn: temperatures with their random variation,
// cooling with height and smoothing between neighbours; the snow and mud
// coatings that follow the temperature; drifting clouds carried by the
// winds; winds that turn, change force and mix with their neighbours.
// run_environment, the whole of it, is declared in turns/run2.h.
#pragma once

// 1 when the game has a temperature year (a year of more than no turns and
// a "temperature-year-cycle"); -1 until the weather first runs.
extern short any_annual_temp_change;

// Turns the wind of each interior cell and changes its force at random.
void run_winds();
// Averages the wind of (width x height) / 6 random interior cells with
// their neighbours' winds, each result written at once.
void mix_winds();

// The state of this file as at process start.
void reset_weather();
