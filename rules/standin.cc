// Stand-ins for the capture rules, behind rules/rules.h.  The
// action operations refuse every action with "action-error" (37) until
// their rules are built.
#include "rules/rules.h"

#include "text/nlang.h"
#include "world/unit.h"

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
int check_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }

// ---- capture_unit until capture lands ----
// The plainest capture: the unit goes over to the captor's side.
void capture_unit(a_unit *captor, a_unit *unit, int reason)
{
    if (captor == nullptr || unit == nullptr || !alive(unit))
        return;
    change_unit_side(unit, captor->side, reason, captor);
}
