#include "gdl/standin.h"
#include "gdl/write.h"

#include <cstdio>

// Replaced by the saved-game writer.
int write_entire_game_state(const char *path) {
    FILE *fp = fopen(path, "w");
    if (fp == nullptr)
        return 0;
    fclose(fp);
    return 1;
}

// Replaced by the side, doctrine, player, unit-defaults, unit,
// scorekeeper, past-unit, history-event and namer form readers.
std::vector<a_standin_form> standin_forms;
void interp_side(a_obj *form, a_side *side) { standin_forms.push_back({"side", form, side}); }
void interp_doctrine(a_obj *form) { standin_forms.push_back({"doctrine", form, nullptr}); }
void interp_player(a_obj *form) { standin_forms.push_back({"player", form, nullptr}); }
void interp_unit_defaults(a_obj *props) { standin_forms.push_back({"unit-defaults", props, nullptr}); }
a_unit *interp_unit(a_obj *form) {
    standin_forms.push_back({"unit", form, nullptr});
    return nullptr;
}
void interp_scorekeeper(a_obj *form) { standin_forms.push_back({"scorekeeper", form, nullptr}); }
void interp_past_unit(a_obj *form) { standin_forms.push_back({"exu", form, nullptr}); }
void interp_history_event(a_obj *form) { standin_forms.push_back({"evt", form, nullptr}); }
void interp_namer(a_obj *form) { standin_forms.push_back({"namer", form, nullptr}); }

// Replaced by the sides code's record of the independents.
a_side *indepside = nullptr;
