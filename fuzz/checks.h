// The checks the fuzz targets make of one input, kept apart from libFuzzer
// so that the ordinary tests can run the inputs of earlier faults through
// them.  Each starts a fresh game itself and answers the empty text when
// the input was handled soundly, or a description of what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The input read as forms until its end; every form printed and read back
// must give an equal form.
std::string check_read_form(const uint8_t *data, size_t size);

// The first three bytes choose the area and the writing, the rest is a
// layer's forms; see layer_rows.cc.  Read, written and read again, the layer
// must keep its cells (after clamping) on a hexagonal and a wrapping area.
std::string check_layer_rows(const uint8_t *data, size_t size);

// The input read as a module through the form interpreter, then the game's
// validity check; the game read is then saved, and the save read back on a
// fresh game the same way.
std::string check_module(const uint8_t *data, size_t size);

// The committed saved game fuzz/saved_game.g with part of it replaced: the
// first four bytes of the input (little-endian) choose where, the next four
// how much is cut there (below 256 unless the eighth byte's top bit is set),
// and the rest is put in its place.  Shorter inputs leave it whole.
std::string splice_saved_game(const uint8_t *data, size_t size);
// That text read as a module the way check_module reads its input, then
// saved and read back.
std::string check_saved_game(const uint8_t *data, size_t size);

// The input's lines as the arguments of a command line: the general,
// variant and player passes, then the variants and players of a small test
// game; each line also read as a player spec.  Consumed arguments must be
// consumed whole and no budget passed.
std::string check_cmdline(const uint8_t *data, size_t size);

// The input as a game (a module that synthesises its world, or a saved
// game) run by the program's start-up with every side under a machine
// player; played a few turns with checkpoints, saved, read back through the
// same start-up and saved again alike to the byte, then played on.  Games
// larger than the target's bounds are set up but not played.
std::string check_play(const uint8_t *data, size_t size);

// The whole of a file, or "" when it cannot be read.
std::string read_file(const char *path);

}  // namespace fuzz
