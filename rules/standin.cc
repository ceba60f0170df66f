// Stand-ins for the attack rules, behind rules/rules.h.  The
// action operations refuse every action with "action-error" (37) until
// their rules are built.
#include "rules/rules.h"

namespace {

constexpr int ACTION_ERROR = 37;

}  // namespace

// Replaced by the combat rules.
int check_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
