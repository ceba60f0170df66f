// The develop and tool-up actions with their crossovers and threshold
// notices.  Levels are 16-bit: gains and caps are worked out in int,
// crossover products in int64_t, and a level is stored at most 32767.
// The develop step reads the acting unit's side in its check and raises
// the performing unit's side.
#include "rules/develop.h"

#include <algorithm>
#include <cstdint>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Carries out two unit actions, developing a unit type and tooling up for one, each split into
// prepare, check and do. The check answers with a result code and changes nothing; the do step
// tests neither the type index nor the points again, so it must follow a check that passed. Both
// do steps raise one level, announce the thresholds it crossed, let it pull up the levels of
// related types, and charge the acting unit. Tech is an array of the side and tooling an array of
// the unit, both indexed by unit type, and either pointer may be null.
bool valid_utype(int u) { return u >= 0 && u < numutypes; }

// Clamping before the cast keeps a large level from wrapping: 40000 is stored as 32767, not as a
// negative number.
int16_t level_value(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// A side without a tech array counts as level 0. The index is not tested, so u must already have
// passed valid_utype.
int tech_of(const a_side *side, int u)
{
    return side != nullptr && side->tech != nullptr ? side->tech[u] : 0;
}

}  // namespace

// ---- Develop ----

int prep_develop_action(a_unit *unit, a_unit *actee, int u)
{
    return prepare_action(unit, actee, ACTION_DEVELOP, {u});
}

// The order of the tests decides which reason is reported: a unit short of both action points and
// material hears about the points.
int check_develop_action(a_unit *unit, a_unit *actee, int u)
{
    if (!in_play(unit) || !in_play(actee) || !valid_utype(u))
        return H_ACTION_ERROR;
    if (unit->side == indepside && !g_indepside_can_develop())
        return H_ACTION_ERROR;
    int cost = uu_acp_to_develop(actee->type, u);
    if (cost < 1 || !can_have_enough_acp(unit, cost))
        return H_CANNOT_DO;
    if (tech_of(unit->side, u) >= u_tech_max(u))
        return H_ACTION_ERROR;
    if (!has_enough_acp(unit, cost))
        return H_INSUFFICIENT_ACP;
    // The supply looked at is the performing unit's, while the action points above are the acting
    // unit's. Holding exactly the listed amount is enough.
    for (int m = 0; m < nummtypes; ++m)
        if (actee->supply[m] < um_to_develop(actee->type, m))
            return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

int do_develop_action(a_unit *unit, a_unit *actee, int u)
{
    a_side *side = actee->side;
    int cost = uu_acp_to_develop(actee->type, u);
    if (side != nullptr && side->tech != nullptr) {
        int old = side->tech[u];
        int gain = prob_fraction(uu_tech_per_develop(actee->type, u));
        int level = old + gain;
        int init = side->init_tech != nullptr ? side->init_tech[u] : 0;
        // The cap is the per-turn allowance on top of init_tech. With an init of 20 and an
        // allowance of 5, an old level of 23 and a gain of 4 give 27, which is cut to 25.
        level = std::min(level, u_tech_per_turn_max(u) + init);
        side->tech[u] = level_value(level);
        // Read back after the store, because the notices must compare what was really kept, not
        // the unclamped sum.
        int now = side->tech[u];
        if (now != old) {
            notify_tech_thresholds(side, u, old, now);
            update_canbuild_vector(side);
        }
        // Runs even when the level did not change, since another type may still lie below its
        // share.
        apply_tech_crossover(side, u);
    }
    // Outside the block above, so the points are spent even when the side has no tech array.
    use_up_acp(unit, cost);
    return H_ACTION_DONE;
}

// One pass without cascading: tech[u] is skipped by the loop and stays fixed, so the outcome does
// not depend on the order of the types.
void apply_tech_crossover(a_side *side, int u)
{
    if (side == nullptr || side->tech == nullptr || !valid_utype(u))
        return;
    int64_t divisor = static_cast<int64_t>(u_tech_max(u)) * 100;
    if (divisor <= 0)
        return;
    for (int i = 0; i < numutypes; ++i) {
        if (i == u)
            continue;
        // The percent is scaled by the ratio of the two maxima. With a crossover of 50, tech 40,
        // and maxima of 100 for u and 200 for i, 50 * 40 * 200 / 10000 gives 40. Dividing last
        // loses the least to truncation.
        int64_t target = static_cast<int64_t>(uu_tech_crossover(u, i)) * side->tech[u]
                         * u_tech_max(i) / divisor;
        int old = side->tech[i];
        if (old < target) {
            side->tech[i] = level_value(target);
            // A level already at 32767 can be below the target and still not change; then no
            // notice is due.
            if (side->tech[i] != old) {
                notify_tech_thresholds(side, i, old, side->tech[i]);
                update_canbuild_vector(side);
            }
        }
    }
}

void notify_tech_thresholds(a_side *side, int u, int old, int now)
{
    struct Threshold {
        int (*level)(int);
        const char *format;
    };
    static const Threshold thresholds[] = {
        {u_tech_to_see, "You now have the technology to see %s units"},
        {u_tech_to_own, "You now have the technology to own %s units"},
        {u_tech_to_use, "You now have the technology to use %s units"},
        {u_tech_to_build, "You now have the technology to build new %s units"},
    };
    for (const Threshold &th : thresholds) {
        int level = th.level(u);
        // A threshold counts as crossed only when old lies below it, so it is not announced twice.
        // Going from 10 to 30 announces thresholds at 20 and 30 but not one at 10.
        if (old < level && now >= level)
            notify(side, th.format, u_type_name(u));
    }
}

// ---- Tool-up ----

int prep_toolup_action(a_unit *unit, a_unit *actee, int u)
{
    return prepare_action(unit, actee, ACTION_TOOLUP, {u});
}

int check_toolup_action(a_unit *unit, a_unit *actee, int u)
{
    if (!in_play(unit) || !in_play(actee) || !valid_utype(u))
        return H_ACTION_ERROR;
    int cost = uu_acp_to_toolup(actee->type, u);
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return H_CANNOT_DO;
    int tooling = actee->tooling != nullptr ? actee->tooling[u] : 0;
    // Full tooling is refused before points are considered, so it gives H_ACTION_ERROR whether or
    // not the unit could pay.
    if (tooling < uu_tp_max(actee->type, u))
        return has_enough_acp(unit, cost) ? H_ACTION_OK : H_INSUFFICIENT_ACP;
    return H_ACTION_ERROR;
}

int do_toolup_action(a_unit *unit, a_unit *actee, int u)
{
    // Must come before the read below, because the check also passes a unit whose tooling array is
    // still null.
    if (actee->tooling == nullptr)
        init_unit_tooling(actee);
    int old = actee->tooling[u];
    int tpmax = uu_tp_max(actee->type, u);
    int raised = old + uu_tp_per_toolup(actee->type, u);
    // The last step is cut to the maximum: 18 raised by 5 with a maximum of 20 is stored as 20.
    actee->tooling[u] = level_value(raised < tpmax ? raised : tpmax);
    int now = actee->tooling[u];
    if (now != old)
        notify_tooling_threshold(unit->side, actee, u, old, now);
    apply_tooling_crossover(actee, u);
    update_unit_display(unit->side, actee, 1);
    use_up_acp(unit, uu_acp_to_toolup(actee->type, u));
    return H_ACTION_DONE;
}

void apply_tooling_crossover(a_unit *unit, int u)
{
    if (unit->tooling == nullptr || !valid_utype(u))
        return;
    int64_t divisor = static_cast<int64_t>(uu_tp_max(unit->type, u)) * 100;
    if (divisor <= 0)
        return;
    for (int i = 0; i < numutypes; ++i) {
        int cross = uu_tp_crossover(u, i);
        if (i == u || cross <= 0)
            continue;
        // Same scaling as for tech: a crossover of 50, tooling 10, and maxima of 20 for u and 40
        // for i give 50 * 40 * 10 / 2000 = 10.
        int64_t target = static_cast<int64_t>(cross) * uu_tp_max(unit->type, i)
                         * unit->tooling[u] / divisor;
        int old = unit->tooling[i];
        if (old < target) {
            unit->tooling[i] = level_value(target);
            if (unit->tooling[i] != old)
                notify_tooling_threshold(unit->side, unit, i, old, unit->tooling[i]);
        }
    }
}

void notify_tooling_threshold(a_side *side, a_unit *unit, int u, int old, int now)
{
    int level = uu_tp_to_build(unit->type, u);
    if (old < level && now >= level)
        notify(side, "%s is now tooled to build %s units", unit_handle(side, unit), u_type_name(u));
}
