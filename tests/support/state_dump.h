// A canonical text of the whole game state, for comparing the game that
// wrote a saved game with the game that read it back.  Every record that a
// saved game carries is listed field by field in a fixed order; what a save
// does not carry (the generator state, id counters, scratch and region
// layers, defined symbols, side and unit defaults, unit specs, the side,
// player and unit fields the writer leaves out, unit-view links, event end
// dates, variant help texts and the version) is left out, as are values
// derived again at start-up.
#ifndef PELKO_TESTS_SUPPORT_STATE_DUMP_H
#define PELKO_TESTS_SUPPORT_STATE_DUMP_H

#include <string>

struct a_obj;

namespace pelko_test {

// The whole dump: one section per kind of record, one line per field.
std::string dump_game_state();

// A fresh game as the round-trip programs start one: the definition
// language, the types, the globals and the world at their start, no module,
// warnings shown and not logged, and libdir the only library directory
// (none when empty).
void start_fresh_game(const std::string &libdir);

// The start-up steps a loaded game passes before play begins: the validity
// check, which places the module's units, the players' assignment to the
// sides they play, the world's derived values and the sides' scores.
void start_up_loaded_game();

// The definition-language text of a value, printed by the engine's printer.
std::string printed_object(a_obj *obj);

}  // namespace pelko_test

#endif
