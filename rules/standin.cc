// Stand-ins for the material, making, capture and attack rules, behind
// rules/rules.h.  The action operations refuse every
// action with "action-error" (37) until their rules are built.
#include "rules/rules.h"

#include "text/nlang.h"

// Replaced by the capture rules.  The plainest part of an attempt: a unit
// that cannot be captured stays as it is, so nothing changes; the attempt
// is told to the captor's side, so that callers can be followed.
void attempt_capture(a_unit *captor, a_unit *target)
{
    if (captor == nullptr || target == nullptr)
        return;
    report_combat(captor, target, "attempt-capture");
}

namespace {

constexpr int ACTION_ERROR = 37;

}  // namespace

// Replaced by the combat rules.
int check_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }

// Replaced by the material, making and terrain rules.
int check_produce_action(a_unit *, a_unit *, int, int) { return ACTION_ERROR; }
int do_produce_action(a_unit *, a_unit *, int, int) { return ACTION_ERROR; }
int check_extract_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_extract_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_transfer_action(a_unit *, a_unit *, int, int, a_unit *) { return ACTION_ERROR; }
int do_transfer_action(a_unit *, a_unit *, int, int, a_unit *) { return ACTION_ERROR; }
int check_develop_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_develop_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_toolup_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_toolup_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_create_in_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int do_create_in_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int check_create_at_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_create_at_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_build_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_build_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int check_repair_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_repair_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int check_disband_action(a_unit *, a_unit *) { return ACTION_ERROR; }
int do_disband_action(a_unit *, a_unit *) { return ACTION_ERROR; }
int check_transfer_part_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int do_transfer_part_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int check_change_type_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_change_type_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_change_side_action(a_unit *, a_unit *, a_side *) { return ACTION_ERROR; }
int do_change_side_action(a_unit *, a_unit *, a_side *) { return ACTION_ERROR; }
int check_alter_cell_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int do_alter_cell_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int check_add_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_add_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_remove_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_remove_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
