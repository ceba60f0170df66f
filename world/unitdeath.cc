// How units leave a side or the game: which types a side may own, the small
// setters of a unit's side, name, hit points and morale, the change of side
// (capture, surrender, revolt, gifts, losing sides), wrecking, disbanding,
// killing with the occupants, the succession of a side's capital or leader,
// flushing the dead out of the lists, and the designer's operations that
// create, move, give away and remove units outside the rules.
//
// Every path keeps coverage, the sides' views, the history and the unit
// counters right.  Phrases from the text code live in buffers that later
// calls reuse, so every phrase kept across a call is copied into a string
// of its own at once, and capitals are applied to those copies only.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The side whose class the possible-sides leaves are compared with; null
// compares with the independents' class.
a_side *class_side = nullptr;

// The units that left a side, by dying on it or by going over to another,
// in this turn or the one before: the unit's id, the number of the side it
// left and the turn, oldest first.  Ids are never given twice, so an id
// names the same unit for as long as it is here.
struct a_leaver {
    int32_t id;
    int side;
    int turn;
};
std::deque<a_leaver> leavers;
// The same by unit id, so that a lookup reads only that unit's leavings
// (a deque keeps its elements in place as its ends grow and shrink).
std::unordered_multimap<int32_t, const a_leaver *> leavers_by_id;

// Whether a leaving recorded in the turn still counts now.
bool lately(int turn) { return turn >= g_turn() - 1; }

// Notes that the unit leaves its side now; what is older than the turn
// before goes.
void note_leaving(const a_unit *unit)
{
    if (unit->side == nullptr || unit->id <= 0)
        return;
    while (!leavers.empty() && !lately(leavers.front().turn)) {
        auto [first, last] = leavers_by_id.equal_range(leavers.front().id);
        for (auto it = first; it != last; ++it)
            if (it->second == &leavers.front()) {
                leavers_by_id.erase(it);
                break;
            }
        leavers.pop_front();
    }
    leavers.push_back({unit->id, unit->side->id, g_turn()});
    leavers_by_id.emplace(unit->id, &leavers.back());
}

bool present(const char *text) { return text != nullptr && text[0] != '\0'; }

int16_t clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// One leaf of a possible-sides expression.
int side_class_matches(a_obj *leaf)
{
    if (!stringp(leaf)) {
        init_warning("testing side against garbled class expression");
        return 1;
    }
    const char *cls;
    if (class_side == nullptr || class_side == indepside)
        cls = "independent";
    else if (present(class_side->sideclass))
        cls = class_side->sideclass;
    else
        return 0;
    return strcmp(c_string(leaf), cls) == 0 ? 1 : 0;
}

int evaluate_possible_sides(int u, a_side *side)
{
    a_obj *expr = u_possible_sides(u);
    if (expr == nullptr || expr == lispnil)
        return 1;
    a_side *saved = class_side;
    class_side = side;
    int result = eval_boolean_expression(expr, side_class_matches, 1);
    class_side = saved;
    return result ? 1 : 0;
}

std::string capitals(const char *text)
{
    std::string copy = text != nullptr ? text : "";
    all_capitals(copy.data());
    return copy;
}

// A side's self unit is its capital when the type stays put (or is
// advanced), else its leader.
bool is_capital_type(int u) { return u_speed(u) <= 0 || u_advanced(u); }

// The texts of one succession, filled in by the caller.
struct a_succession {
    std::string loss;    // the capture or death notice
    std::string defeat;  // when nobody succeeds and a self unit is required
};

// Finds the side's next self unit when the lost type passes the role on,
// else tells everyone of the loss and maybe of the side's defeat.
void run_succession(a_side *side, int lost_type, const a_succession &texts, a_side *winner)
{
    side->self_unit = nullptr;
    if (u_self_resurrects(lost_type) && side->unithead != nullptr) {
        for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
            if (!in_play(unit) || !completed(unit) || !u_can_be_self(unit->type))
                continue;
            side->self_unit = unit;
            std::string adjective = capitals(side_adjective(side));
            std::string handle = capitals(short_unit_handle(unit));
            notify_all("%s", texts.loss.c_str());
            if (is_capital_type(lost_type))
                notify_all("THE %s GOVERNMENT ESCAPES TO %s!", adjective.c_str(), handle.c_str());
            else
                notify_all("THE NEW %s LEADER IS %s!", adjective.c_str(), handle.c_str());
            return;
        }
    }
    if (!side->ingame)
        return;
    notify_all("%s", texts.loss.c_str());
    if (g_self_required()) {
        notify_all("%s", texts.defeat.c_str());
        side_loses(side, winner, -2);
    }
}

void self_unit_captured(a_side *oldside, a_unit *unit, const std::string &handle,
                        a_side *newside)
{
    std::string adjective = capitals(side_adjective(oldside));
    std::string caps_handle = capitals(handle.c_str());
    std::string oldtitle = capitals(short_side_title(oldside));
    std::string newtitle = capitals(short_side_title(newside));
    char buf[BUFSIZE + 1];
    a_succession texts;
    snprintf(buf, sizeof buf, is_capital_type(unit->type)
                                  ? "THE %s CAPITAL %s HAS BEEN CAPTURED BY %s!"
                                  : "THE %s LEADER %s HAS BEEN CAPTURED BY %s!",
             adjective.c_str(), caps_handle.c_str(), newtitle.c_str());
    texts.loss = buf;
    snprintf(buf, sizeof buf, "%s HAS BEEN DEFEATED BY %s!", oldtitle.c_str(), newtitle.c_str());
    texts.defeat = buf;
    run_succession(oldside, unit->type, texts, newside);
}

void self_unit_died(a_unit *unit, const std::string &handle)
{
    a_side *side = unit->side;
    std::string adjective = capitals(side_adjective(side));
    std::string caps_handle = capitals(handle.c_str());
    std::string title = capitals(short_side_title(side));
    char buf[BUFSIZE + 1];
    a_succession texts;
    snprintf(buf, sizeof buf, is_capital_type(unit->type) ? "THE %s CAPITAL %s HAS BEEN DESTROYED!"
                                                          : "THE %s LEADER %s HAS BEEN KILLED!",
             adjective.c_str(), caps_handle.c_str());
    texts.loss = buf;
    snprintf(buf, sizeof buf, "%s HAS LOST THE GAME!", title.c_str());
    texts.defeat = buf;
    run_succession(side, unit->type, texts, nullptr);
}

void kill_unit_aux(a_unit *unit, int reason)
{
    std::string handle = short_unit_handle(unit);
    note_leaving(unit);
    unit->hp = 0;
    if (unit->plan != nullptr) {
        free_plan(unit);
        unit->plan = nullptr;
    }
    if (reason >= 0)
        record_unit_death(unit, reason);
    a_side *side = unit->side;
    if (side != nullptr) {
        remove_unit_from_vector(side->actionvector, unit, -1);
        side->point_value_valid = 0;
    }
    update_unit_display(side, unit, 1);
    // Occupants stay linked to their dead transport.
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (alive(occ))
            kill_unit_aux(occ, reason);
    if (u_advanced(unit->type))
        free_used_cells(unit);
    --numliveunits;
    if (numlivebytype != nullptr)
        --numlivebytype[unit->type];
    if (side != nullptr && side->self_unit == unit)
        self_unit_died(unit, handle);
}

// The wrecked type the kind's table names for the argument, or the plain
// one; the argument is checked against its kind of type.
int wrecked_type_for(int u, int kind, int arg)
{
    int plain = u_wrecked_type(u);
    if (arg < 0)
        return plain;
    int named = -1;
    switch (kind) {
    case WRECK_KILLED:
        if (arg >= numutypes) {
            run_warning("Invalid unit type argument in unit wrecking code.");
            return plain;
        }
        named = uu_wrecked_type_if_killed(u, arg);
        break;
    case WRECK_STARVED:
        if (arg >= nummtypes) {
            run_warning("Invalid material type argument in unit wrecking code.");
            return plain;
        }
        named = um_wrecked_type_if_starved(u, arg);
        break;
    case WRECK_ATTRITED:
        if (arg >= numttypes) {
            run_warning("Invalid terrain type argument in unit wrecking code.");
            return plain;
        }
        named = ut_wrecked_type_if_attrited(u, arg);
        break;
    default:
        return plain;
    }
    return named != -1 ? named : plain;
}

// The cell an advanced unit works around: its own, or the one it left
// last when it is in none (a unit killed has left its cell first).
bool home_cell(const a_unit *unit, int *x, int *y)
{
    if (in_area(unit->x, unit->y)) {
        *x = unit->x;
        *y = unit->y;
        return true;
    }
    if (in_area(unit->prevx, unit->prevy)) {
        *x = unit->prevx;
        *y = unit->prevy;
        return true;
    }
    return false;
}

// The id whose cells free_used_cells is giving back.
int32_t releasing_id = 0;

void release_cell(int x, int y)
{
    if (inside_area(x, y) && user_at(x, y) == releasing_id)
        set_user_at(x, y, 0);
}

}  // namespace

// ---- Admissibility ----

int type_allowed_on_side(int u, a_side *side)
{
    if (!is_unit_type(u))
        return 0;
    if (side == nullptr)
        return evaluate_possible_sides(u, nullptr);
    if (side->type_allowed == nullptr) {
        side->type_allowed =
            static_cast<int16_t *>(xmalloc(sizeof(int16_t) * static_cast<size_t>(numutypes)));
        for (int t = 0; t < numutypes; ++t)
            side->type_allowed[t] = static_cast<int16_t>(evaluate_possible_sides(t, side));
    }
    return side->type_allowed[u];
}

int new_unit_allowed_on_side(int u, a_side *side)
{
    if (!type_allowed_on_side(u, side))
        return 0;
    if (side == nullptr || side->unit_counts == nullptr)
        return 1;
    if (u_type_per_side_max(u) >= 0 && side->unit_counts[u] >= u_type_per_side_max(u))
        return 0;
    if (g_units_per_side_max() >= 0) {
        int64_t total = 0;
        for (int t = 0; t < numutypes; ++t)
            total += side->unit_counts[t];
        if (total >= g_units_per_side_max())
            return 0;
    }
    return 1;
}

int unit_allowed_on_side(a_unit *unit, a_side *side)
{
    if (unit == nullptr)
        return 0;
    return new_unit_allowed_on_side(unit->type, side);
}

int unit_trusts_unit(a_unit *unit1, a_unit *unit2)
{
    return unit1->side == unit2->side || trusted_side(unit1->side, unit2->side);
}

// ---- Setters ----

void set_unit_side(a_unit *unit, a_side *side)
{
    if (unit == nullptr || side == nullptr || side == unit->side)
        return;
    a_side *oldside = unit->side;
    int u = unit->type;
    if (oldside != nullptr && oldside->unit_counts != nullptr)
        --oldside->unit_counts[u];
    unit->side = side;
    ++unit_regroupings;
    if (unit->next != nullptr && unit->prev != nullptr)
        unlink_unit(unit);
    if (side->unithead != nullptr)
        insert_unit_after(side->unithead, unit);
    if (side->unit_counts != nullptr)
        ++side->unit_counts[u];
    if (oldside != nullptr)
        oldside->point_value_valid = 0;
    side->point_value_valid = 0;
    if (side->tech != nullptr && side->tech[u] < u_tech_from_ownership(u))
        side->tech[u] = static_cast<int16_t>(u_tech_from_ownership(u));
}

void set_unit_origside(a_unit *unit, a_side *side)
{
    if (unit != nullptr)
        unit->origside = side;
}

void copy_unit_name(a_unit *unit, const char *name)
{
    if (unit == nullptr)
        return;
    // The old text stays: past units and unit views still point at it.
    unit->name = present(name) ? copy_game_text(name) : nullptr;
    reindex_unit(unit);
}

void set_unit_name(a_side *side, a_unit *unit, const char *name)
{
    if (unit == nullptr)
        return;
    const char *newname = present(name) ? name : nullptr;
    const char *oldname = present(unit->name) ? unit->name : nullptr;
    if (newname == nullptr && oldname == nullptr)
        return;
    if (newname != nullptr && oldname != nullptr && strcmp(newname, oldname) == 0)
        return;
    record_unit_name_change(unit, newname);
    copy_unit_name(unit, newname);
    update_unit_display(side, unit, 1);
    update_unit_display(unit->side, unit, 1);
}

void add_to_unit_hp(a_unit *unit, int n)
{
    int hpmax = u_hp_max(unit->type);
    unit->hp = clamp16(std::min<int64_t>(static_cast<int64_t>(unit->hp) + n, hpmax));
    unit->hp2 = clamp16(std::min<int64_t>(static_cast<int64_t>(unit->hp2) + n, hpmax));
}

void change_morale(a_unit *unit, int sign, int amount)
{
    if (amount == 0)
        return;
    int old = unit->morale;
    int64_t morale = old + static_cast<int64_t>(sign) * prob_fraction(amount);
    morale = std::clamp<int64_t>(morale, 0, std::max(u_morale_max(unit->type), 0));
    unit->morale = static_cast<int16_t>(morale);
    if (unit->morale != old)
        update_side_display(unit->side, unit->side, 1);
}

// ---- Change of side ----

void change_unit_side(a_unit *unit, a_side *newside, int reason, a_unit *capturer)
{
    if (unit == nullptr || newside == nullptr || newside == unit->side
        || !unit_allowed_on_side(unit, newside))
        return;
    a_side *oldside = unit->side;
    int x = unit->x, y = unit->y;
    std::string handle = short_unit_handle(unit);
    bool side_lost = (reason == H_SIDE_LOST);
    if (reason >= 0)
        record_unit_side_change(unit, newside, reason, capturer);
    if (!side_lost)
        update_unit_display(oldside, unit, 1);
    if (reason != H_UNIT_WRECKED && reason != H_UNIT_WRECKED_IN_ACCIDENT) {
        for (a_unit *occ = unit->occupant; occ != nullptr;) {
            a_unit *next = occ->nexthere;
            change_unit_side(occ, newside, reason, capturer);
            occ = next;
        }
    }
    bool changed = false, was_self = false;
    if (alive(unit) && inside_area(x, y)) {
        a_unit *transport = unit->transport;
        cover_area(oldside, unit, transport, x, y, -1, -1);
        note_leaving(unit);
        set_unit_side(unit, newside);
        was_self = oldside != nullptr && oldside->self_unit == unit;
        set_unit_number(unit, 0);
        assign_unit_number(unit);
        if (u_is_transport(unit->type))
            update_cancarry_vector(newside);
        cover_area(newside, unit, transport, -1, -1, x, y);
        if (!side_lost)
            see_exact(oldside, x, y);
        changed = true;
    }
    if (changed && was_self && !side_lost)
        self_unit_captured(oldside, unit, handle, newside);
    init_unit_plan(unit);
    if (!side_lost) {
        update_unit_display(oldside, unit, 1);
        update_unit_display(newside, unit, 1);
    }
}

// ---- Wrecking, disbanding and death ----

void wreck_unit(a_unit *unit, int reason, int kind, int arg, a_unit *killer)
{
    if (unit == nullptr) {
        run_error("Tried to wreck a null unit.");
        return;
    }
    int newtype = wrecked_type_for(unit->type, kind, arg);
    if (!is_unit_type(newtype)) {
        run_warning("%s has no wrecked type to become", unit_desig(unit));
        return;
    }
    change_unit_type(unit, newtype, reason, killer != nullptr ? killer->side : nullptr);
    if (alive(unit)) {
        unit->hp = unit->hp2 = static_cast<int16_t>(u_hp_max(unit->type));
        eject_excess_occupants(unit);
    }
}

int disband_unit(a_side *side, a_unit *unit)
{
    if (side != nullptr && side->designer)
        return designer_disband(unit);
    if (!side_can_disband(side, unit))
        return 0;
    if (disband_incomplete_unit(side, unit))
        return 1;
    if (unit->plan != nullptr) {
        set_disband_task(unit);
        return 1;
    }
    return 0;
}

int disband_incomplete_unit(a_side *side, a_unit *unit)
{
    if (!side_can_disband(side, unit) || completed(unit))
        return 0;
    kill_unit(unit, H_UNIT_DISBANDED);
    return 1;
}

void kill_unit(a_unit *unit, int reason)
{
    if (unit == nullptr || !alive(unit))
        return;
    int x = unit->x, y = unit->y;
    leave_cell(unit);
    see_exact(unit->side, x, y);
    kill_unit_aux(unit, reason);
}

void free_used_cells(a_unit *unit)
{
    int x, y;
    if (area.user != nullptr && home_cell(unit, &x, &y)) {
        releasing_id = unit->id;
        apply_to_area_plus_edge(x, y, std::max<int>(unit->reach, 0), release_cell);
        releasing_id = 0;
    }
    unit->usedcells = 0;
}

void recycle_unit(a_unit *unit)
{
    unindex_unit_id(unit);
    unit_record_recycled(unit);
    unit->id = -1;
    unit->occupant = unit->transport = unit->nexthere = nullptr;
    unit->prev = unit->unitlist_next = nullptr;
    unit->next = freeunits;
    freeunits = unit;
}

void flush_dead_units()
{
    while (unitlist != nullptr && !alive(unitlist)) {
        a_unit *dead = unitlist;
        unitlist = dead->unitlist_next;
        if (dead->next != nullptr && dead->prev != nullptr)
            unlink_unit(dead);
        recycle_unit(dead);
    }
    for (a_unit *unit = unitlist; unit != nullptr;) {
        a_unit *next = unit->unitlist_next;
        if (next != nullptr && !alive(next)) {
            unit->unitlist_next = next->unitlist_next;
            if (next->next != nullptr && next->prev != nullptr)
                unlink_unit(next);
            recycle_unit(next);
            continue;
        }
        unit = next;
    }
}

// ---- Designer operations ----

a_unit *designer_create_unit(a_side *side, int u, int sn, int x, int y)
{
    if (!is_unit_type(u)) {
        run_warning("designer_create_unit refuses unit type %d", u);
        return nullptr;
    }
    a_side *owner = side_n(sn);
    if (owner == nullptr) {
        run_warning("designer_create_unit refuses side number %d", sn);
        return nullptr;
    }
    if (!inside_area(x, y)) {
        run_warning("designer_create_unit refuses cell %d,%d", x, y);
        return nullptr;
    }
    if (!type_can_occupy_cell(u, x, y) || !type_survives_in_cell(u, x, y)
        || !new_unit_allowed_on_side(u, owner))
        return nullptr;
    a_unit *unit = create_unit(u, 1);
    if (unit == nullptr)
        return nullptr;
    if (sn != 0) {
        set_unit_side(unit, owner);
        set_unit_origside(unit, owner);
    }
    init_supply(unit);
    enter_cell(unit, x, y);
    update_cell_display(side, x, y, UPDATE_CELL_CONTENTS);
    update_unit_display(side, unit, 1);
    return unit;
}

int designer_teleport(a_unit *unit, int x, int y, a_unit *other)
{
    if (unit == nullptr)
        return 0;
    int ox = unit->x, oy = unit->y;
    a_unit *oldtransport = unit->transport;
    bool moved = false;
    if (other != nullptr && can_occupy(unit, other)) {
        leave_cell(unit);
        enter_transport(unit, other);
        if (unit->transport == other) {
            all_see_cell(x, y);
            moved = true;
        } else if (alive(unit) && oldtransport != nullptr) {
            // The transport refused it: back where it was.
            enter_transport(unit, oldtransport);
        } else if (alive(unit) && in_area(ox, oy)) {
            enter_cell(unit, ox, oy);
        }
    } else if (inside_area(x, y) && type_can_occupy_cell(unit->type, x, y)
               && type_survives_in_cell(unit->type, x, y)) {
        moved = change_cell(unit, x, y) == 1;
    }
    if (!moved)
        return 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side->designer)
            continue;
        see_exact(side, ox, oy);
        see_exact(side, x, y);
    }
    return 1;
}

int designer_change_side(a_unit *unit, a_side *side)
{
    if (unit == nullptr || side == nullptr)
        return 0;
    change_unit_side(unit, side, -1, nullptr);
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        update_unit_display(s, unit, 1);
    return 1;
}

int designer_disband(a_unit *unit)
{
    kill_unit(unit, -1);
    return 1;
}

bool unit_lately_left_side(int32_t id, const a_side *side)
{
    if (side == nullptr)
        return false;
    auto [first, last] = leavers_by_id.equal_range(id);
    return std::any_of(first, last, [&](const auto &entry) {
        return entry.second->side == side->id && lately(entry.second->turn);
    });
}

void reset_unit_death()
{
    class_side = nullptr;
    releasing_id = 0;
    leavers_by_id.clear();
    leavers.clear();
    leavers.shrink_to_fit();
}
