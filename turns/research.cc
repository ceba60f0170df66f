// Research: each movement pass every researching side turns materials of
// its treasury into points on its topic, and a completed advance opens
// further research and new unit types.  The vectors of what a side may
// research, build, develop and carry are recomputed here.
#include "turns/research.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/create.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// No material limits the points at first.
constexpr int64_t unlimited_points = 2000000000;



bool knows(const a_side *side, int a)
{
    return side->advances_done != nullptr && side->advances_done[a] == -2;
}

bool takes_part(const a_side *side)
{
    if (side != indepside)
        return true;
    return g_indepside_can_research() == 1 && g_indepside_has_treasury() == 1;
}

void discover(a_side *side, int topic)
{
    side->advances_done[topic] = -2;
    update_canresearch_vector(side);
    update_canbuild_vector(side);
    notify(side, "Your wise men discover %s!", a_type_name(topic));
    side->current_advance = -3;
    if (!side_has_ai(side) && side->autoresearch)
        auto_pick_side_research(side);
    if (side_has_display(side))
        update_research_display(side);
}

// One side's step; false when a topic consumes a material the side keeps
// no treasury of, which ends the research of this pass for every side.
bool research_of_side(a_side *side)
{
    int topic = side->current_advance;
    if (topic == -3) {
        if (!side_has_ai(side) && side->autoresearch)
            auto_pick_side_research(side);
        return true;
    }
    // No topic, one that names no advance, or one already known.
    if (topic < 0 || topic >= numatypes || side->advances_done[topic] < 0)
        return true;
    int64_t points = unlimited_points;
    for (int m = 0; m < nummtypes; ++m) {
        int use = am_consumption_per_rp(topic, m);
        if (use <= 0)
            continue;
        if (!side_has_treasury(side, m))
            return false;
        points = std::min<int64_t>(points, side->treasury[m] / use);
    }
    if (points == unlimited_points)
        run_error("research is not limited by materials");
    points = std::min<int64_t>(points, int64_t{a_rp(topic)} - side->advances_done[topic]);
    if (points <= 0)
        return true;
    side->advances_done[topic] = saturated<int16_t>(side->advances_done[topic] + points);
    if (side_has_display(side))
        update_research_display(side);
    if (side->advances_done[topic] >= a_rp(topic))
        discover(side, topic);
    for (int m = 0; m < nummtypes; ++m) {
        int use = am_consumption_per_rp(topic, m);
        if (use > 0)
            side->treasury[m] = saturated<int32_t>(side->treasury[m] - points * use);
    }
    return true;
}

}  // namespace

void run_research()
{
    if (numatypes <= 0 || !g_side_can_research())
        return;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!takes_part(side) || side->advances_done == nullptr)
            continue;
        if (!research_of_side(side))
            return;
    }
}

void update_canresearch_vector(a_side *side)
{
    if (side == nullptr || side->canresearch == nullptr || side->advances_done == nullptr)
        return;
    for (int a = 0; a < numatypes; ++a) {
        bool can = !knows(side, a);
        for (int b = 0; b < numatypes && can; ++b)
            if (aa_needed_to_research(a, b) != 0 && !knows(side, b))
                can = false;
        side->canresearch[a] = can ? 1 : 0;
    }
}

// A type needs cp and a place on the side; tech thresholds narrow what may
// be built and developed, and advances (needed ones, or one that makes the
// type obsolete) both.
void update_canbuild_vector(a_side *side)
{
    if (side == nullptr || side->canbuild == nullptr || side->candevelop == nullptr)
        return;
    for (int u = 0; u < numutypes; ++u) {
        int build = 1, develop = 1;
        if (u_cp(u) == 0 || !type_allowed_on_side(u, side)) {
            build = develop = 0;
        } else if (u_tech_to_build(u) > 0) {
            int tech = side->tech != nullptr ? side->tech[u] : 0;
            if (tech < u_tech_to_own(u) || tech < u_tech_to_build(u))
                build = 0;
            if (tech >= u_tech_max(u))
                develop = 0;
        }
        if (numatypes > 0 && side->advances_done != nullptr) {
            int obsolete = u_obsolete(u);
            bool blocked = obsolete >= 0 && obsolete < numatypes && knows(side, obsolete);
            for (int a = 0; a < numatypes && !blocked; ++a)
                if (ua_needed_to_build(u, a) != 0 && !knows(side, a))
                    blocked = true;
            if (blocked)
                build = develop = 0;
        }
        side->canbuild[u] = static_cast<int16_t>(build);
        side->candevelop[u] = static_cast<int16_t>(develop);
    }
}

// A type is carriable when a moving unit of the side has room reserved for
// it or, failing that, general room enough for it.
void update_cancarry_vector(a_side *side)
{
    if (side == nullptr || side->cancarry == nullptr)
        return;
    std::vector<char> carrier(static_cast<size_t>(std::max<int>(numutypes, 0)), 0);
    if (side->unithead != nullptr)
        for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
             unit = unit->next)
            if (alive(unit) && unit->type >= 0 && unit->type < numutypes
                && u_speed(unit->type) > 0)
                carrier[unit->type] = 1;
    for (int u = 0; u < numutypes; ++u) {
        int can = 0;
        for (int t = 0; t < numutypes && !can; ++t)
            if (carrier[t]
                && (uu_capacity_x(t, u) > 0 || uu_size(u, t) <= u_capacity(t)))
                can = 1;
        side->cancarry[u] = static_cast<int16_t>(can);
    }
}

void auto_pick_side_research(a_side *side)
{
    if (side == nullptr)
        return;
    std::vector<int> open;
    open.reserve(static_cast<size_t>(std::max<int>(numatypes, 0)));
    for (int a = 0; a < numatypes; ++a)
        if (side->canresearch == nullptr || side->canresearch[a])
            open.push_back(a);
    if (open.empty()) {
        side->current_advance = -1;
        return;
    }
    int pick = xrandom(static_cast<int>(open.size()));
    side->current_advance = static_cast<int16_t>(open[pick]);
}

void update_side_vectors(a_side *side)
{
    update_canresearch_vector(side);
    update_canbuild_vector(side);
    update_cancarry_vector(side);
}
