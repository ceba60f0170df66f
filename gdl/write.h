// Writing game state back out in the definition language: where the text
// goes, the run-length coding of cell layers and the mapping between area
// cells and the cells of a reshaped output.
#pragma once

#include <cstdint>
#include <cstdio>

struct a_module;

// Where written text goes.  Null means nowhere: nothing is written.
extern FILE *write_output;

// Whether the module being written is reshaped, and which module holds the
// reshape parameters.  Off until reshaped output is asked for.
extern int reshaping_output;
extern a_module *reshaping_module;

// Reads one cell of a layer (area coordinates); 0 outside the area.
using layer_getter = int (*)(int x, int y);

// Writes the rows of one layer to write_output, top row first, one quoted
// string per line.  Values are clamped to lo..hi (no clamping when lo > hi)
// and the number clamped is reported once.  compress joins equal
// neighbouring cells into runs.
void write_layer(layer_getter getter, int lo, int hi, int compress);
// Writes one run of count cells holding value.
void write_layer_run(int count, int value);

// Area cell to output cell under the reshape parameters of
// reshaping_module.
void reshape_xy(int x, int y, int *xout, int *yout);
// Output cell to area cell; answers 1 when the area cell lies in the
// interior of the area.
int unreshape_xy(int x, int y, int *xout, int *yout);

// Writes the whole game to the file path (until the writer is built, a
// stand-in in gdl/standin.cc makes an empty file); 1 on success, 0 when nothing
// could be written.
int write_entire_game_state(const char *path);

// The layer coding's reading and writing state as in a fresh process.
void reset_layer_coding();
