// Stand-ins for the capture and attack rules, behind rules/rules.h.  The
// action operations refuse every action with "action-error" (37) until
// their rules are built.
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
