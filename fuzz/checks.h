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
// validity check; the game topics of the help and those of the first type
// of each kind must render the same twice;
// the game read is then saved, and the save read back on a fresh game the
// same way.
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

// The input as a GIF file read from memory.  A picture decoded must lie
// within the reader's size limits, with every pixel value below 2 to the
// power of its minimum code size and a key of 1 to 12 transparent colours.
std::string check_gif(const uint8_t *data, size_t size);

// The input as a family file that an index names for its families: each
// looked up as the display looks it up, three rounds over, its images
// converted; the file is read once and each picture decoded at most once.
// Then the input read as forms, its image-family forms interpreted, every
// family written (W1), read on a fresh game and written again (W2), and
// once more (W3): W3 must equal W2.  Then the input read as an imf.dir
// index: at most 2048 families, every name valid, no family file opened.
std::string check_imf(const uint8_t *data, size_t size);

// The input's first form applied as the preferences file.  Applying it a
// second time changes no destination, and every 16-bit field holds the
// last number its bindings gave, saturated.
std::string check_prefs(const uint8_t *data, size_t size);

// Reads the text as the module of that name and checks the game: false
// when reading ended in an init error.
bool read_as_module(const std::string &text, const char *name);

// Whatever the game read holds, it can be saved, and the save reads back
// on a fresh game: "" when so, else what went wrong.
std::string save_and_reload();

// The input's bytes arriving at one connection's receiving state, a number
// at a time that the first byte chooses: every packet handed on has at
// most 254 characters and no zero byte, and framed again decodes to itself.
std::string check_net_frames(const uint8_t *data, size_t size);

// The input's lines as packets from a client for the dispatcher on a small
// game: the first byte chooses whether this copy is the master (the client
// plays side 1) or a client.  The master relays only what the client may
// give, a client nothing; after the input the game saves and reads back.
std::string check_net_dispatch(const uint8_t *data, size_t size);

// The whole of a file, or "" when it cannot be read.
std::string read_file(const char *path);

}  // namespace fuzz
