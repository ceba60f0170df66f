// The combat predicates: what one unit type could do to another, whether a
// transport's occupants defend it and whether it has enough of them, and
// the search for a threat near a unit.  None of them draws a chance or
// changes anything; they read the type tables, the combat model and, for
// the threat search, the map and the side's view.
#include "rules/capture.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "plans/plan.h"
#include "rules/combat.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

bool valid_type(int u)
{
    return u >= 0 && u < numutypes;
}

bool occ_fits(int o, int t)
{
    return uu_capacity_x(t, o) > 0 || uu_size(o, t) <= u_capacity(t);
}

// The unit threatens a unit of type u on side: the tests of the threat
// search, in order.
bool threatens(a_unit *other, a_unit *unit)
{
    a_side *side = unit->side;
    return in_play(other) && completed(other) && other->side != nullptr
           && u_speed(other->type) > 0 && side_sees_image(side, other)
           && !trusted_side(side, other->side)
           && (could_hit(other->type, unit->type)
               || capture_chance(other->type, unit->type, unit->side) > 0);
}

}  // namespace

bool could_attack(int a, int b)
{
    if (!valid_type(a) || !valid_type(b))
        return false;
    if (!(u_acp_independent(a) || uu_acp_to_attack(a, b) != 0))
        return false;
    const int model = g_combat_model();
    return (model == 0 && uu_hit(a, b) != 0) || (model == 1 && u_attack(a) != 0);
}

bool could_fire_at(int a, int b)
{
    if (!valid_type(a) || !valid_type(b))
        return false;
    return (u_acp_independent(a) || u_acp_to_fire(a) != 0) && g_combat_model() == 0
           && fire_hit_chance(a, b) != 0;
}

bool could_hit(int a, int b)
{
    return could_attack(a, b) || could_fire_at(a, b);
}

bool type_can_attack(int a)
{
    if (!valid_type(a))
        return false;
    for (int u = 0; u < numutypes; ++u)
        if (uu_acp_to_attack(a, u) > 0 && uu_hit(a, u) > 0 && uu_damage(a, u) > 0)
            return true;
    return false;
}

bool can_attack(a_unit *unit)
{
    return unit != nullptr && type_can_attack(unit->type);
}

bool type_can_fire(int a)
{
    if (!valid_type(a) || u_acp_to_fire(a) == 0)
        return false;
    for (int u = 0; u < numutypes; ++u)
        if (fire_hit_chance(a, u) > 0 && fire_damage(a, u) > 0)
            return true;
    return false;
}

bool can_fire(a_unit *unit)
{
    return unit != nullptr && type_can_fire(unit->type);
}

bool type_can_capture(int a)
{
    if (!valid_type(a))
        return false;
    const int model = g_combat_model();
    for (int u = 0; u < numutypes; ++u) {
        const bool way = model == 0   ? uu_acp_to_attack(a, u) > 0 || uu_acp_to_capture(a, u) > 0
                         : model == 1 ? uu_acp_to_attack(a, u) > 0
                                      : false;
        if (way && (uu_capture(a, u) > 0 || uu_indep_capture(a, u) > 0))
            return true;
    }
    return false;
}

bool occ_can_defend_transport(int o, int t)
{
    if (!valid_type(o) || !valid_type(t) || !occ_fits(o, t))
        return false;
    const int model = g_combat_model();
    if (model == 0)
        return uu_protection(o, t) < 100 || uu_cellwide_protection_for(o, t) < 100;
    if (model == 1)
        return u_advanced(t) ? u_defend(o) > 0 : uu_occ_affects_defense(o, t) > 100;
    return false;
}

bool defended_by_occupants(a_unit *transport)
{
    if (transport == nullptr)
        return false;
    int n = 0;
    for (a_unit *occ = transport->occupant; occ != nullptr; occ = occ->nexthere) {
        if (!in_play(occ) || !completed(occ) || occ->plan == nullptr)
            continue;
        const a_goal *goal = occ->plan->goal;
        if (goal == nullptr || goal->type != GOAL_OCCUPY || goal->args[0] != transport->id)
            continue;
        if (occ_can_defend_transport(occ->type, transport->type))
            ++n;
    }
    return enough_to_garrison(transport, n);
}

bool enough_to_garrison(a_unit *unit, int n)
{
    if (unit == nullptr || !valid_type(unit->type))
        return false;
    const int u = unit->type;
    if (n < u_ai_peace_garrison(u))
        return false;
    if (threat_within_range(unit, u_ai_tactical_range(u)) != nullptr)
        return n >= u_ai_war_garrison(u);
    return true;
}

namespace {

// The answers of the open scope, by unit (its address, id and cell, so
// that a unit freed and made again at the address is not taken for it)
// and range.
struct kept_threat {
    a_unit *unit;
    int32_t id;
    int x, y, r;
    a_unit *found;
};

struct threat_answers {
    bool open = false;
    std::vector<kept_threat> kept;
    // Index into kept by unit id and range.
    std::unordered_map<uint64_t, size_t> by_key;
};

threat_answers threat_memo;

uint64_t threat_key(int32_t id, int r)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32 | static_cast<uint32_t>(r);
}

void close_threat_scans()
{
    threat_memo.open = false;
    threat_memo.kept.clear();
    threat_memo.by_key.clear();
}

}  // namespace

threat_scan_scope::threat_scan_scope() : opened_(!threat_memo.open)
{
    if (opened_) {
        close_threat_scans();
        threat_memo.open = true;
    }
}

threat_scan_scope::~threat_scan_scope()
{
    if (opened_)
        close_threat_scans();
}

void reset_threat_scans()
{
    close_threat_scans();
    threat_memo.kept.shrink_to_fit();
    std::unordered_map<uint64_t, size_t> empty;
    threat_memo.by_key.swap(empty);
}

a_unit *threat_within_range(a_unit *unit, int r)
{
    if (!threat_memo.open || unit == nullptr)
        return scan_for_threat(unit, r);
    const uint64_t key = threat_key(unit->id, r);
    auto found = threat_memo.by_key.find(key);
    if (found != threat_memo.by_key.end()) {
        const kept_threat &k = threat_memo.kept[found->second];
        if (k.unit == unit && k.x == unit->x && k.y == unit->y && k.r == r)
            return k.found;
    }
    a_unit *threat = scan_for_threat(unit, r);
    threat_memo.by_key[key] = threat_memo.kept.size();
    threat_memo.kept.push_back({unit, unit->id, unit->x, unit->y, r, threat});
    return threat;
}

a_unit *scan_for_threat(a_unit *unit, int r)
{
    if (unit == nullptr || !valid_type(unit->type) || unit->side == nullptr || r < 0
        || !in_area(unit->x, unit->y))
        return nullptr;
    // No cell of the area lies farther than this; a larger range would
    // only visit cells outside it.
    r = std::min(r, area.width + area.height);
    a_side *side = unit->side;
    const int ux = unit->x, uy = unit->y;
    for (int i = ux - r; i <= ux + r; ++i) {
        const int jlo = std::max(uy - r, uy - r + ux - i);
        const int jhi = std::min(uy + r, uy + r + ux - i);
        for (int j = jlo; j <= jhi; ++j) {
            if (!inside_area(i, j))
                continue;
            const int x = wrapx(i);
            if (!side->see_all && side->terrain_view != nullptr
                && side->terrain_view[cell_index(x, j)] == 0)
                continue;
            a_unit *found = nullptr;
            walk_cell_at_every_depth(x, j, [&](a_unit *other) {
                if (found == nullptr && threatens(other, unit))
                    found = other;
            });
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}
