// The help topics of the types: what a unit, material, terrain or advance
// type does in the loaded game, in plain English.  A sentence is written
// only when the type's values make it say something.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "rules/capture.h"
#include "rules/material.h"
#include "rules/rules.h"
#include "setup/mkterr.h"
#include "text/help.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// A property can be unset either as a null pointer or as the Lisp nil object, so callers test for
// both through this one place.
bool empty_value(a_obj *value) { return value == nullptr || value == lispnil; }

// label, a summary and ".\n": the four row kinds of a unit type and the
// column of the unit-unit tables.
void uu_line(a_textbuffer *buf, const char *label, int u, a_table_reader fn,
             a_value_formatter formatter = nullptr, const char *connective = nullptr)
{
    tbcat(buf, label);
    // A null formatter ends up as plain integers, and a null connective as an empty word between
    // the value and its types.
    summarize_uu_row(buf, u, fn, formatter, connective);
    tbcat(buf, ".\n");
}

void ut_line(a_textbuffer *buf, const char *label, int u, a_table_reader fn,
             a_value_formatter formatter = nullptr, const char *connective = nullptr)
{
    tbcat(buf, label);
    summarize_ut_row(buf, u, fn, formatter, connective);
    tbcat(buf, ".\n");
}

void um_line(a_textbuffer *buf, const char *label, int u, a_table_reader fn,
             a_value_formatter formatter = nullptr)
{
    tbcat(buf, label);
    summarize_um_row(buf, u, fn, formatter);
    tbcat(buf, ".\n");
}

// The same, each only when the row differs from dflt.
void uu_line_if(a_textbuffer *buf, const char *label, int u, a_table_reader fn, int dflt,
                a_value_formatter formatter = nullptr, const char *connective = nullptr)
{
    // The row is read once for this test and again for the summary, so fn has to give the same
    // answers both times. When every entry equals dflt not even the label is written; a row that
    // is uniform at another value still gets its line.
    if (uu_row_nondefault(u, fn, dflt))
        uu_line(buf, label, u, fn, formatter, connective);
}

void ut_line_if(a_textbuffer *buf, const char *label, int u, a_table_reader fn, int dflt,
                a_value_formatter formatter = nullptr, const char *connective = nullptr)
{
    if (ut_row_nondefault(u, fn, dflt))
        ut_line(buf, label, u, fn, formatter, connective);
}

void um_line_if(a_textbuffer *buf, const char *label, int u, a_table_reader fn, int dflt,
                a_value_formatter formatter = nullptr)
{
    if (um_row_nondefault(u, fn, dflt))
        um_line(buf, label, u, fn, formatter);
}

// ---- The parts of the unit type topic ----

void describe_self_and_sides(a_textbuffer *buf, int u)
{
    // The remarks on changing, resurrecting and requiring a self-unit are clauses of this one
    // sentence, so none of them appears for a type that cannot be a self-unit.
    if (u_can_be_self(u) != 0) {
        tbcat(buf, "Can be self-unit");
        if (u_self_changeable(u) != 0)
            tbcat(buf, "; side may choose another to be self-unit");
        if (u_self_resurrects(u) != 0)
            tbcat(buf, "; if dies, another becomes self-unit");
        if (g_self_required() != 0)
            tbcat(buf, " (must always have a self-unit during game)");
        tbcat(buf, ".\n");
    }
    // The list is written just for types that restrict their sides; an unset property produces no
    // line at all.
    if (!empty_value(u_possible_sides(u))) {
        tbcat(buf, "Possible sides in this game: ");
        bool first = true;
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (!type_allowed_on_side(u, side))
                continue;
            char title[BUFSIZE];
            // Sides that may not have the type are skipped, so the comma depends on whether a
            // title has been written and not on the position in sidelist.
            if (!first)
                tbcat(buf, ", ");
            tbcat(buf, shortest_side_title(side, title, sizeof title));
            first = false;
        }
        tbcat(buf, ".\n");
    }
    // A negative maximum means there is no limit to report. Zero is a real limit and is printed as
    // "At most 0 allowed in a game."
    if (u_type_in_game_max(u) >= 0)
        tbprintf(buf, "At most %d allowed in a game.\n", u_type_in_game_max(u));
    if (u_type_per_side_max(u) >= 0)
        tbprintf(buf, "At most %d allowed on each side in a game.\n", u_type_per_side_max(u));
}

// Separates types without action points from those with them. The remark on direct control stands
// outside that choice, so it can follow either "Does not act." or the action point sentence.
void describe_action_points(a_textbuffer *buf, int u)
{
    const int acp = u_acp(u);
    if (acp < 1) {
        tbcat(buf, "Does not act.\n");
    } else {
        tbprintf(buf, "Gets %d action point%s (ACP) each turn", acp, acp == 1 ? "" : "s");
        // The lower bound is silent at 0 but the upper one at -1, so an upper bound of 0 would
        // still be written. Each clause adds to the sentence that the period below closes.
        if (u_acp_min(u) != 0)
            tbprintf(buf, ", can go down to %d ACP", u_acp_min(u));
        if (u_acp_max(u) != -1)
            tbprintf(buf, ", can go up to %d ACP", u_acp_max(u));
        if (u_free_acp(u) != 0)
            tbprintf(buf, ", %d free", u_free_acp(u));
        tbcat(buf, ".\n");
        // Factors are stored in hundredths, so 100 is the neutral *1.00 and a row made up of it is
        // left out.
        uu_line_if(buf, "  Effect on transport's ACP: ", u, uu_acp_occ_effect, 100, tbfactor);
        ut_line_if(buf, "  Night effect on ACP: ", u, ut_acp_night_effect, 100, tbfactor, "in");
    }
    if (u_direct_control(u) == 0)
        tbcat(buf, "Cannot be controlled directly by side.\n");
}

void describe_movement(a_textbuffer *buf, int u)
{
    const int speed = u_speed(u);
    // Ends the whole part: for a type without speed, none of the movement point costs below are
    // listed.
    if (speed < 1) {
        tbcat(buf, "Does not move.\n");
        return;
    }
    // Speed is in hundredths of a movement point per action point. 100, one for one, goes
    // unmentioned, while 150 is written as "1.50".
    if (speed != 100) {
        tbcat(buf, "Normal speed (MP/ACP ratio) is ");
        tbhundredths(buf, speed);
        tbcat(buf, ".\n");
    }
    // Set by either effect below, so the speed limits are printed once when wind, damage or both
    // can alter the speed, and not at all for a fixed speed.
    bool varies = false;
    if (!empty_value(u_speed_wind_effect(u))) {
        tbcat(buf, "Wind affects speed.\n");
        varies = true;
    }
    if (!empty_value(u_speed_damage_effect(u))) {
        tbcat(buf, "Damage affects speed.\n");
        varies = true;
    }
    if (varies) {
        tbcat(buf, "Speed variation limited to between ");
        tbhundredths(buf, u_speed_min(u));
        tbcat(buf, " and ");
        tbhundredths(buf, u_speed_max(u));
        tbcat(buf, ".\n");
    }
    // Written even when every cost is the same or zero, unlike the costs to leave, which are
    // dropped when all are 0.
    ut_line(buf, "MP to enter cell: ", u, ut_mp_to_enter);
    ut_line_if(buf, "MP to leave cell: ", u, ut_mp_to_leave, 0);
    if (any_mp_to_enter_unit(u))
        uu_line(buf, "MP to enter unit: ", u, uu_mp_to_enter);
    if (any_mp_to_leave_unit(u))
        uu_line(buf, "MP to leave unit: ", u, uu_mp_to_leave);
    if (any_enter_indep(u))
        uu_line(buf, "Can enter indep unit: ", u, uu_can_enter_indep);
    // Zero is a valid cost here and gets a line; a negative value gets none.
    if (u_mp_to_leave_world(u) >= 0)
        tbprintf(buf, "%d MP to leave the world entirely.\n", u_mp_to_leave_world(u));
    if (u_free_mp(u) > 0)
        tbprintf(buf, "Gets up to %d free MP if needed to move.\n", u_free_mp(u));
    if (u_acp_to_move(u) < 1)
        tbcat(buf, "Cannot move by self.\n");
    else
        tbprintf(buf, "Uses %d ACP to move.\n", u_acp_to_move(u));
}

void describe_hp_and_capacity(a_textbuffer *buf, int u)
{
    tbprintf(buf, "Hit Points (HP): %d.", u_hp_max(u));
    if (u_parts(u) > 1)
        tbprintf(buf, "  Parts: %d.", u_parts(u));
    // Recovery is in hundredths of a hit point: 50 reads "Recovers by 0.50 HP each turn". The
    // threshold is a clause of this sentence and so depends on there being some recovery.
    if (u_hp_recovery(u) != 0) {
        tbcat(buf, "  Recovers by ");
        tbhundredths(buf, u_hp_recovery(u));
        tbcat(buf, " HP each turn");
        if (u_hp_to_recover(u) > 0)
            tbprintf(buf, ", if over %d HP", u_hp_to_recover(u));
        tbcat(buf, ".");
    }
    tbcat(buf, "\n");
    ut_line_if(buf, "Vanishes if in: ", u, ut_vanishes_on, 0, tbbool, "");
    ut_line_if(buf, "Immediate wreck if in: ", u, ut_wrecks_on, 0, tbbool, "");
    // Occupants are possible through generic capacity or through space dedicated to particular
    // types. Either one opens this block, since the occupant limits at its end apply to both.
    if (u_capacity(u) > 0 || uu_row_nondefault(u, uu_capacity_x, 0)) {
        if (u_capacity(u) > 0) {
            tbprintf(buf, "Generic capacity for units is %d.\n", u_capacity(u));
            // Reads the column because u is the second index of uu_size here: the entries are the
            // sizes of the other types as occupants of u. Sizes matter just for the generic
            // capacity, and a column of 1s says nothing.
            if (uu_column_nondefault(u, uu_size, 1)) {
                tbcat(buf, "Relative sizes of occupants: ");
                summarize_uu_column(buf, u, uu_size, nullptr, nullptr);
                tbcat(buf, ".\n");
            }
        }
        uu_line_if(buf, "Dedicated space for units: ", u, uu_capacity_x, 0);
        // The default is -1, so a maximum of 0 for some type counts as information and is shown.
        uu_line_if(buf, "Maximum number of occupants: ", u, uu_occ_max, -1);
        if (u_occ_total_max(u) >= 0)
            tbprintf(buf, "Maximum total of %d for all types together.\n", u_occ_total_max(u));
    }
    // Stands outside the block above, because a type can have exclusive terrain capacity with
    // neither generic nor dedicated space.
    if (any_ut_capacity_x(u))
        ut_line(buf, "Exclusive terrain capacity: ", u, ut_capacity_x);
}

// Covers the zone of control first, then experience, morale, construction points and tech. Each
// later line is independent and is left out when its value is the default.
void describe_zoc_and_experience(a_textbuffer *buf, int u)
{
    // The range gates all the other ZOC lines, so their tables are not consulted for a type that
    // exerts none.
    if (uu_row_nondefault(u, uu_zoc_range, 0)) {
        uu_line(buf, "Exerts ZOC out to: ", u, uu_zoc_range);
        ut_line_if(buf, "Exerts ZOC into: ", u, ut_zoc_into, 1, tbbool, "in");
        ut_line_if(buf, "Effect of own terrain: ", u, ut_zoc_from_terrain, 100, tbfactor, "in");
        // The default for entering is -1 while for leaving and traversing it is 0. An entry cost
        // of 0 is therefore printed, but a zero cost to leave is not.
        uu_line_if(buf, "MP to enter ZOC: ", u, uu_mp_to_enter_zoc, -1);
        uu_line_if(buf, "MP to leave ZOC: ", u, uu_mp_to_leave_zoc, 0);
        uu_line_if(buf, "MP to traverse ZOC: ", u, uu_mp_to_traverse_zoc, 0);
    }
    if (u_cxp_max(u) != 0)
        tbprintf(buf, "Combat experience (CXP) maximum: %d.\n", u_cxp_max(u));
    if (u_morale_max(u) != 0) {
        tbprintf(buf, "Morale maximum: %d", u_morale_max(u));
        if (u_morale_recovery(u) != 0)
            tbprintf(buf, ", recover %d each turn", u_morale_recovery(u));
        tbcat(buf, ".\n");
    }
    if (u_cp(u) != 1)
        tbprintf(buf, "Construction points (CP): %d.\n", u_cp(u));
    // All five properties are read when the array is built, and the loop then prints the nonzero
    // ones. Each string is used directly as a format, so a new entry must contain exactly one %d.
    const std::pair<const char *, int> techs[] = {
        {"Tech to see: %d.\n", u_tech_to_see(u)},
        {"Tech to own: %d.\n", u_tech_to_own(u)},
        {"Tech to use: %d.\n", u_tech_to_use(u)},
        {"Tech to build: %d.\n", u_tech_to_build(u)},
        {"Tech max: %d.\n", u_tech_max(u)},
    };
    for (const auto &[format, value] : techs)
        if (value != 0)
            tbprintf(buf, format, value);
    // Two conditions silence this line: a tech maximum of 0, where a rate of increase has nothing
    // to apply to, and the rate 32767.
    if (u_tech_max(u) != 0 && u_tech_per_turn_max(u) != 32767)
        tbprintf(buf, "Tech increase per turn max: %d.\n", u_tech_per_turn_max(u));
    if (u_tech_from_ownership(u) != 0)
        tbprintf(buf, "Tech guaranteed by ownership: %d.\n", u_tech_from_ownership(u));
    if (u_tech_leakage(u) != 0)
        tbprintf(buf, "Tech leakage: %d.\n", u_tech_leakage(u));
}

// Development and construction each get a heading only if the type has action points and the
// matching ability, so many types add nothing here.
void describe_development_and_construction(a_textbuffer *buf, int u)
{
    const int acp = u_acp(u);
    if (acp > 0 && type_can_develop(u) > 0) {
        tbcat(buf, "\nDevelop:\n");
        uu_line(buf, "ACP to develop: ", u, uu_acp_to_develop);
        uu_line(buf, "  Tech gained: ", u, uu_tech_per_develop, tbhundredths);
    }
    const bool can_create = type_can_create(u) > 0;
    const bool can_complete = type_can_complete(u) > 0;
    // Everything after this return is about construction. Self-building, build range and toolup
    // are thus mentioned only for types that can create or complete something.
    if (acp <= 0 || !(can_create || can_complete))
        return;
    tbcat(buf, "\nConstruction:\n");
    if (can_create) {
        uu_line(buf, "ACP to create: ", u, uu_acp_to_create);
        uu_line_if(buf, "  Creation distance max: ", u, uu_create_range, 0);
        // A new unit that starts with 1 construction point is the ordinary case, so the line
        // appears just when some type differs from that.
        uu_line_if(buf, "  CP upon creation: ", u, uu_creation_cp, 1);
    }
    if (can_complete) {
        uu_line(buf, "ACP to build: ", u, uu_acp_to_build);
        uu_line_if(buf, "  CP added per build: ", u, uu_cp_per_build, 1);
    }
    if (u_cp_per_self_build(u) > 0)
        tbprintf(buf, "Can finish building self at %d cp, will add %d cp per action.\n",
                 u_cp_to_self_build(u), u_cp_per_self_build(u));
    // A row of zeros is put into words instead of being skipped, so the reader learns that
    // building happens in place.
    if (uu_row_nondefault(u, uu_build_range, 0))
        uu_line(buf, "Range at which can build: ", u, uu_build_range);
    else
        tbcat(buf, "Can build at own location.\n");
    if (type_can_toolup(u)) {
        uu_line(buf, "ACP to toolup: ", u, uu_acp_to_toolup);
        uu_line(buf, "  TP/toolup action: ", u, uu_tp_per_toolup);
        uu_line(buf, "  TP to build: ", u, uu_tp_to_build);
        uu_line(buf, "  TP max: ", u, uu_tp_max);
    }
}

// Called from describe_combat once may_detonate(u) holds. The triggers come first, each written
// when it applies, then the effects, and last what the detonation costs the unit itself.
void describe_detonation(a_textbuffer *buf, int u)
{
    if (u_acp_to_detonate(u) > 0)
        tbprintf(buf, "Can detonate self (%d ACP).\n", u_acp_to_detonate(u));
    if (u_detonate_on_death(u) != 0)
        tbprintf(buf, "%d%% chance to detonate if destroyed in combat.\n", u_detonate_on_death(u));
    uu_line_if(buf, "Chance to detonate upon being hit: ", u, uu_detonate_on_hit, 0, tbpercent);
    uu_line_if(buf, "Chance to detonate upon capture: ", u, uu_detonate_on_capture, 0, tbpercent);
    // The default is -1, so a range of 0 is reported as a trigger, in agreement with may_detonate.
    uu_line_if(buf, "Will detonate upon approach within range: ", u, uu_detonate_approach_range,
               -1);
    ut_line_if(buf, "Chance of accidental detonation: ", u, ut_detonation_accident, 0, tbpercent,
               "in");
    // The damage and range against units are written without a test, even if all zero, since the
    // caller has established that the type can detonate.
    uu_line(buf, "Detonation damage at ground zero is ", u, uu_detonation_damage_at);
    uu_line(buf, "Detonation damage to adjacent units is ", u, uu_detonation_damage_adj);
    uu_line(buf, "Range of detonation effect on units is ", u, uu_detonation_range);
    // The terrain range is of interest only with some chance of terrain damage, so one test on the
    // damage row decides both lines.
    if (ut_row_nondefault(u, ut_detonation_damage, 0)) {
        ut_line(buf, "Chance of detonation damage to terrain is ", u, ut_detonation_damage);
        ut_line(buf, "Range of detonation effect on terrain is ", u, ut_detonation_range);
    }
    // Compares the loss with full hit points: with a maximum of 10, a loss of 4 gives "Loses 4 HP
    // per detonation." and a loss of 10 or more gives the other sentence.
    if (u_hp_per_detonation(u) < u_hp_max(u))
        tbprintf(buf, "Loses %d HP per detonation.\n", u_hp_per_detonation(u));
    else
        tbcat(buf, "Always destroyed by detonation.\n");
}

void describe_combat(a_textbuffer *buf, int u)
{
    const int acp = u_acp(u);
    // Looked up before the test below because it serves twice: a wreck type alone is enough to
    // open the section, and the last line names it. -1 stands for no wreck type.
    const int wreck = type_valued(UNIT_KIND, u_wrecked_type(u), "wrecked-type", u_type_name(u));
    const bool fires = u_acp_to_fire(u) > 0;
    // Leaves without a heading if nothing about combat is worth saying. Attack, fire and capture
    // count here only with action points, whereas detonation, protection, retreat and wrecking
    // also apply to a type that cannot act. A new line that should appear on its own account needs
    // a matching test here.
    if (!((acp > 0 && (type_can_attack(u) || fires || type_can_capture(u))) || may_detonate(u)
          || uu_row_nondefault(u, uu_protection, 100) || uu_row_nondefault(u, uu_retreat_chance, 0)
          || uu_row_nondefault(u, uu_acp_retreat, 0) || wreck != -1))
        return;
    tbcat(buf, "\nCombat:\n");
    if (type_can_attack(u)) {
        tbcat(buf, "Can attack (ACP ");
        summarize_uu_row(buf, u, uu_acp_to_attack, nullptr, "vs");
        tbcat(buf, ").\n");
        // An attack range of 1 against every type is the ordinary case. The minimum range is
        // mentioned only along with an unusual maximum.
        if (uu_row_nondefault(u, uu_attack_range, 1)) {
            uu_line(buf, "Attack range is ", u, uu_attack_range, nullptr, "vs");
            uu_line(buf, "Attack range min is ", u, uu_attack_range_min, nullptr, "vs");
        }
    }
    if (fires) {
        tbprintf(buf, "Can fire (%d ACP), at ranges", u_acp_to_fire(u));
        if (u_range_min(u) > 0)
            tbprintf(buf, " from %d", u_range_min(u));
        tbprintf(buf, " up to %d", u_range(u));
        tbcat(buf, ".\n");
    }
    // Not tied to type_can_attack, so the hit chances also appear when something else, such as a
    // wreck type, opened the section.
    uu_line(buf, "Hit chances are ", u, uu_hit, tbpercent, "vs");
    if (fires) {
        // -1 in the firing table stands for "use the regular hit chance". Only a row made up of -1
        // gets the short sentence; in a mixed row the -1 entries are printed as they are.
        if (uu_row_nondefault(u, uu_fire_hit, -1))
            uu_line(buf, "Hit chances if firing are ", u, uu_fire_hit, tbpercent, "vs");
        else
            tbcat(buf, "Hit chances if firing same as for regular combat.\n");
    }
    ut_line_if(buf, "Effect of attacker's terrain is ", u, ut_attack_terrain_effect, 100,
               tbfactor, "in");
    uu_line(buf, "Damage is ", u, uu_damage, tbdice, "vs");
    uu_line_if(buf, "Tooling damage is ", u, uu_tp_damage, 0, tbdice);
    if (fires) {
        if (uu_row_nondefault(u, uu_fire_damage, -1))
            uu_line(buf, "Damage if firing is ", u, uu_fire_damage, nullptr, "vs");
        else
            tbcat(buf, "Damages if firing same as for regular combat.\n");
    }
    // Defending for 1 action point is the ordinary case and stays unmentioned.
    uu_line_if(buf, "If attacked, ACP to defend is ", u, uu_acp_to_defend, 1, nullptr, "vs");
    ut_line_if(buf, "If attacked, effect of own terrain is ", u, ut_defend_terrain_effect, 100,
               tbfactor, "in");
    um_line_if(buf, "Ammo needed to hit unit: ", u, um_hit_by, 0);
    if (type_can_capture(u)) {
        tbcat(buf, "Can capture (ACP ");
        summarize_uu_row(buf, u, uu_acp_to_capture, nullptr, "vs");
        tbcat(buf, ").\n");
        uu_line(buf, "Chance to capture: ", u, uu_capture, tbpercent, "vs");
        // Captures of independent units get their own line only when some entry differs from -1; a
        // 0 is a real chance and is shown.
        uu_line_if(buf, "Chance to capture indep: ", u, uu_indep_capture, -1, tbpercent, "vs");
    }
    if (may_detonate(u))
        describe_detonation(buf, u);
    uu_line_if(buf, "Combat never reduces defender's HP below ", u, uu_hp_min, 0, nullptr, "vs");
    uu_line_if(buf, "Protection of occupants/transport is ", u, uu_protection, 100, tbfactor);
    // Unlike the protection line above, which prints a factor such as *0.50, this one prints the
    // same kind of number as a percentage: 50 becomes "50%".
    uu_line_if(buf, "Combat effectiveness as occupant is ", u, uu_occ_combat, 100, tbpercent,
               "in");
    uu_line_if(buf, "Chance to retreat from combat is ", u, uu_retreat_chance, 0, tbpercent,
               "vs");
    uu_line_if(buf, "Extra ACP for retreating is ", u, uu_acp_retreat, 0, nullptr, "vs");
    if (wreck != -1)
        tbprintf(buf, "Becomes %s when destroyed.\n", u_type_name(wreck));
}

// Called after both the line on adding and the line on removing terrain, so a type able to do both
// shows its range under each.
void alter_range_line(a_textbuffer *buf, int u)
{
    ut_line_if(buf, "  Can alter up to range ", u, ut_alter_range, 0);
}

void describe_other_actions(a_textbuffer *buf, int u)
{
    // Repeats the tests of the actions below so that the heading never stands over an empty
    // section. An action added further down must be added here too, or a type with only that
    // action would not show it.
    if (!(u_acp(u) > 0
          && (u_acp_to_change_side(u) > 0 || u_acp_to_disband(u) > 0
              || u_acp_to_transfer_part(u) > 0 || uu_row_nondefault(u, uu_acp_to_repair, 0)
              || uu_row_nondefault(u, uu_acp_to_change_type, 0)
              || ut_row_nondefault(u, ut_acp_to_add_terrain, 0)
              || ut_row_nondefault(u, ut_acp_to_remove_terrain, 0))))
        return;
    tbcat(buf, "\nOther Actions:\n");
    if (u_acp_to_change_side(u) > 0)
        tbprintf(buf, "Can be given to another side (%d ACP).\n", u_acp_to_change_side(u));
    if (u_acp_to_disband(u) > 0) {
        tbprintf(buf, "Can be disbanded (%d ACP)", u_acp_to_disband(u));
        // Names the loss only if one action does not use up the unit: with 10 hit points, a loss
        // of 4 is stated, while 10 or more adds nothing to the sentence.
        if (u_hp_per_disband(u) < u_hp_max(u))
            tbprintf(buf, ", losing %d HP per action", u_hp_per_disband(u));
        tbcat(buf, ".\n");
        // The supply and recycling lines belong to disbanding and are therefore skipped for a type
        // that cannot be disbanded.
        um_line_if(buf, "Supply yield per disband action: ", u, um_supply_per_disband, 0);
        um_line_if(buf, "Additional material when unit is gone: ", u, um_recycleable, 0);
    }
    if (u_acp_to_transfer_part(u) > 0)
        tbprintf(buf, "Can transfer parts (%d ACP).\n", u_acp_to_transfer_part(u));
    // Whether the type can repair at all is decided by the action point row; the performance and
    // minimum hit point lines are then written even if uniform.
    if (uu_row_nondefault(u, uu_acp_to_repair, 0)) {
        uu_line(buf, "ACP for explicit repair is ", u, uu_acp_to_repair);
        uu_line(buf, "Explicit repair performance is ", u, uu_repair);
        uu_line(buf, "Min HP to repair is ", u, uu_hp_to_repair);
    }
    uu_line_if(buf, "ACP to change type is ", u, uu_acp_to_change_type, 0);
    if (ut_row_nondefault(u, ut_acp_to_add_terrain, 0)) {
        ut_line(buf, "ACP to add/change terrain is ", u, ut_acp_to_add_terrain);
        alter_range_line(buf, u);
    }
    if (ut_row_nondefault(u, ut_acp_to_remove_terrain, 0)) {
        ut_line(buf, "ACP to remove terrain is ", u, ut_acp_to_remove_terrain);
        alter_range_line(buf, u);
    }
}

void describe_vision(a_textbuffer *buf, int u)
{
    // When everything is visible, no vision property has an effect worth describing, so the whole
    // section is dropped.
    if (g_see_all() != 0)
        return;
    tbcat(buf, "\nVision:\n");
    tbprintf(buf, "%d%% chance to be seen at outset of game.\n", u_already_seen(u));
    tbprintf(buf, "%d%% chance to be seen at outset of game if independent.\n",
             u_already_seen_indep(u));
    if (u_see_always(u) != 0)
        tbcat(buf, "Always seen if terrain has been seen.\n");
    else
        tbcat(buf, "Not always seen even if terrain has been seen.\n");
    uu_line_if(buf, "Vision effect when occupying: ", u, uu_occ_vision, 100, nullptr, "in");
    if (u_see_occupants(u) != 0)
        tbcat(buf, "Occupants seen if unit has been seen.\n");
    else
        tbcat(buf, "Occupants not seen even if unit has been seen.\n");
    // Zero means the unit's own location and -1 means no sight at all. A range of 1 is the
    // ordinary case and prints nothing, so the last branch starts at 2.
    const int range = u_vision_range(u);
    if (range == 0)
        tbcat(buf, "Can see other units at own location.\n");
    else if (range == -1)
        tbcat(buf, "Can never see other units.\n");
    else if (range != 1)
        tbprintf(buf, "Can see units up to %d cells away.\n", range);
    // Line of sight is a subject only for a unit that sees beyond its own cell and whose vision
    // bends by less than 100. Eye height is tied to the same condition, while body and weapon
    // height below are not.
    if (range > 0 && u_vision_bend(u) < 100) {
        tbcat(buf, "Vision is line-of-sight");
        if (u_vision_bend(u) > 0)
            tbprintf(buf, "bending by %d%%", u_vision_bend(u));
        tbcat(buf, ".\n");
        ut_line_if(buf, "Effective eye height is ", u, ut_eye_height, 0, nullptr, "in");
    }
    ut_line_if(buf, "Effective body height is ", u, ut_body_height, 0, nullptr, "in");
    ut_line_if(buf, "Effective weapon height is ", u, ut_weapon_height, 0, nullptr, "in");
    // The three chances follow the range: the same cell from 0 up, adjacent cells from 1 up, and
    // the general chance from 2 up. A chance of 100 against all types is left out.
    if (range >= 0)
        uu_line_if(buf, "Chance to see if in same cell is ", u, uu_see_at, 100, tbpercent);
    if (range > 0)
        uu_line_if(buf, "Chance to see if adjacent is ", u, uu_see_adj, 100, tbpercent);
    if (range > 1)
        uu_line_if(buf, "Chance to see in general is ", u, uu_see, 100, tbpercent);
    if (u_see_terrain_captured(u) > 0)
        tbprintf(buf, "%d%% chance for enemy to see your terrain view if this type captured.\n",
                 u_see_terrain_captured(u));
}

void describe_accidents_and_attrition(a_textbuffer *buf, int u)
{
    // Both results are kept because each is needed twice, once for the shared heading and once for
    // its own lines.
    const bool hit = ut_row_nondefault(u, ut_accident_hit, 0);
    const bool vanish = ut_row_nondefault(u, ut_accident_vanish, 0);
    if (hit || vanish) {
        tbcat(buf, "\nAccidents:\n");
        if (hit) {
            // Accident chances are in hundredths of a percent: 50 prints as "0.50%". The damage
            // line is in dice notation and appears only together with the chance to be hit.
            ut_line(buf, "Chance to be damaged in an accident: ", u, ut_accident_hit,
                    tbhundredths_percent, "in");
            ut_line(buf, "Amount of damage: ", u, ut_accident_damage, tbdice, "in");
        }
        if (vanish)
            ut_line(buf, "Chance to vanish in an accident: ", u, ut_accident_vanish,
                    tbhundredths_percent, "in");
    }
    if (ut_row_nondefault(u, ut_attrition, 0)) {
        tbcat(buf, "\nAttrition in HP:\n");
        // Attrition is in hundredths of a hit point and is worded as a chance: 150 becomes "50%
        // chance of 2 (otherwise 1)".
        summarize_ut_row(buf, u, ut_attrition, tbchance, "in");
        tbcat(buf, ".\n");
    }
}

// Writes one line per material, built from clauses that each start with a comma, and then the
// productivity adjustments for types that produce something.
void describe_material_handling(a_textbuffer *buf, int u)
{
    if (nummtypes <= 0 || g_economy() == 0)
        return;
    tbcat(buf, "\nMaterial Handling:\n");
    const bool fires = u_acp_to_fire(u) > 0;
    for (int m = 0; m < nummtypes; ++m) {
        tbprintf(buf, "  %s", m_type_name(m));
        // Records whether any clause was written for this material. It decides between "(none)"
        // and the transfer distances at the end of the line.
        bool any = false;
        // Writes a clause and notes that it did. The value is evaluated by the caller even if the
        // clause is not wanted, and the format must take exactly one int.
        auto clause = [&](bool when, const char *format, int value) {
            if (when) {
                tbprintf(buf, format, value);
                any = true;
            }
        };
        clause(um_base_production(u, m) > 0, ", %d basic production", um_base_production(u, m));
        // Tests >= 0 where the clause above tests > 0: producing 0 as an occupant is a statement
        // of its own, and a negative value says nothing.
        clause(um_occ_production(u, m) >= 0, ", %d basic production if occupant",
               um_occ_production(u, m));
        clause(um_acp_to_extract(u, m) > 0, ", %d ACP to extract", um_acp_to_extract(u, m));
        const int storage = um_storage_x(u, m);
        clause(storage > 0, ", %d storage", storage);
        // The starting amount is capped by the storage: 50 with room for 20 is shown as 20. It is
        // a remark on the storage clause, which has already set any, so it is printed directly.
        if (storage > 0 && um_initial(u, m) > 0)
            tbprintf(buf, " (%d at start of game)", std::min(um_initial(u, m), storage));
        clause(um_base_consumption(u, m) > 0, ", %d basic consumption", um_base_consumption(u, m));
        // The percentage qualifies the consumption clause just written, so it needs both a
        // consumption and a percentage other than the neutral 100.
        if (um_base_consumption(u, m) > 0 && um_consumption_as_occupant(u, m) != 100)
            tbprintf(buf, ", times %d%% if occupant", um_consumption_as_occupant(u, m));
        clause(um_to_act(u, m) != 0, ", needs %d to act at all", um_to_act(u, m));
        clause(um_to_move(u, m) != 0, ", needs %d to move", um_to_move(u, m));
        clause(um_consumption_per_move(u, m) != 0, ", %d consumed per move",
               um_consumption_per_move(u, m));
        clause(um_to_attack(u, m) != 0, ", needs %d (weapons or equipment) to attack",
               um_to_attack(u, m));
        clause(um_consumption_per_attack(u, m) != 0, ", %d (ammo) consumed per attack",
               um_consumption_per_attack(u, m));
        // Firing needs are checked against fires as well, so leftover table values do not appear
        // for a type that cannot fire.
        clause(fires && um_to_fire(u, m) != 0, ", needs %d (weapons or equipment) to fire",
               um_to_fire(u, m));
        clause(fires && um_consumption_per_fire(u, m) != 0, ", %d (ammo) consumed when firing",
               um_consumption_per_fire(u, m));
        clause(um_to_create(u, m) != 0, ", builder needs %d to create", um_to_create(u, m));
        clause(um_consumption_on_creation(u, m) != 0, ", %d used in creation",
               um_consumption_on_creation(u, m));
        clause(um_to_build(u, m) != 0, ", builder needs %d to build", um_to_build(u, m));
        clause(um_consumption_per_build(u, m) != 0, ", %d used to add 1 CP",
               um_consumption_per_build(u, m));
        clause(um_to_repair(u, m) != 0, ", repairer needs %d to repair", um_to_repair(u, m));
        clause(um_consumption_per_repair(u, m) != 0, ", %d used to restore 1 HP",
               um_consumption_per_repair(u, m));
        // Distances alone do not make a material relevant: a type that neither makes, stores, uses
        // nor needs it gets "(none)" even if a transfer distance is set.
        if (!any) {
            tbcat(buf, " (none)");
        } else {
            if (um_inlength(u, m) > 0)
                tbprintf(buf, ", receive from up to %d cells away", um_inlength(u, m));
            if (um_outlength(u, m) > 0)
                tbprintf(buf, ", send up to %d cells away", um_outlength(u, m));
        }
        tbcat(buf, "\n");
    }
    // The adjustments modify base production and would mean nothing for a type that has none of
    // it.
    if (um_row_nondefault(u, um_base_production, 0)) {
        ut_line_if(buf, "Productivity adjustment for terrain is ", u, ut_productivity, 100,
                   tbfactor, "in");
        // Adjacent terrain has the default 0, not 100 as for the unit's own terrain, so here a row
        // of 100s would be printed as *1.00.
        ut_line_if(buf, "Productivity adjustment for adjacent terrain is ", u,
                   ut_productivity_adj, 0, tbfactor, "in");
        um_line_if(buf, "Minimum net adjustment is ", u, um_productivity_min, 0, tbfactor);
        um_line_if(buf, "Maximum net adjustment is ", u, um_productivity_max, 32767, tbfactor);
    }
}

void describe_advances_needed(a_textbuffer *buf, int u)
{
    if (numatypes <= 0)
        return;
    // Once the game has advances the phrase is written for every unit type; one that needs none
    // ends it with "None."
    tbcat(buf, "\nRequired advances to build: ");
    bool any = false;
    for (int a = 0; a < numatypes; ++a) {
        if (ua_needed_to_build(u, a) > 0) {
            if (any)
                tbcat(buf, ", ");
            tbcat(buf, a_type_name(a));
            any = true;
        }
    }
    tbcat(buf, any ? ".\n" : "None.\n");
}

void describe_repair_spying_and_fate(a_textbuffer *buf, int u)
{
    if (uu_row_nondefault(u, uu_auto_repair, 0)) {
        // The repair rate is in hundredths of a hit point: 50 reads "50% chance of 1" and 200
        // reads "2".
        uu_line(buf, "Can auto-repair lost HP of other units: ", u, uu_auto_repair, tbchance);
        uu_line_if(buf, "Range of auto-repair: ", u, uu_auto_repair_range, 0);
    }
    if (u_spy_chance(u) > 0)
        tbprintf(buf, "%d%% chance to spy, on units up to %d away.\n", u_spy_chance(u),
                 u_spy_range(u));
    // In hundredths of a percent like the fates below: 25 is written as "0.25% chance of revolt."
    if (u_revolt(u) > 0) {
        tbhundredths(buf, u_revolt(u));
        tbcat(buf, "% chance of revolt.\n");
    }
    // The fates are taken in the order wreck, vanish, revolt, surrender. 10000 is 100.00%, so once
    // a fate reaches it the later ones cannot happen and are left out: with wreck at 10000 and
    // vanish at 5000, only the wreck is listed.
    const int wreck = u_lost_wreck(u), vanish = u_lost_vanish(u), revolt = u_lost_revolt(u);
    const bool surrender = uu_row_nondefault(u, uu_lost_surrender, 0);
    if (wreck > 0 || vanish > 0 || revolt > 0 || surrender) {
        tbcat(buf, "\nFate if side loses:");
        auto chance = [&](int value, const char *what) {
            tbcat(buf, "  ");
            tbhundredths_percent(buf, value);
            tbcat(buf, what);
        };
        if (wreck > 0)
            chance(wreck, " chance to wreck");
        if (wreck < 10000 && vanish > 0)
            chance(vanish, " chance to vanish");
        if (wreck < 10000 && vanish < 10000 && revolt > 0)
            chance(revolt, " chance to revolt");
        // Surrender depends on the type of the nearby unit, so it needs a row summary where the
        // other fates have one number.
        if (wreck < 10000 && vanish < 10000 && revolt < 10000 && surrender) {
            tbcat(buf, "  chance to surrender to nearby unit, ");
            summarize_uu_row(buf, u, uu_lost_surrender, tbhundredths_percent, "to");
        }
        tbcat(buf, ".\n");
    }
    // Internal names are of use only to someone designing a game, so they are shown while at least
    // one designer is present.
    if (numdesigners > 0) {
        tbcat(buf, "FOR DESIGNERS:\n");
        tbprintf(buf, "Internal name is \"%s\".\n", u_internal_name(u));
        tbprintf(buf, "Short name is \"%s\".\n", u_short_name(u));
        if (u_assign_number(u) != 0)
            tbcat(buf, "New units get assigned a number.\n");
    }
}

// "%s:%d " for each unit type whose MP to enter (or leave) t is within
// what its speed and action points allow; types that do not move are left
// out.
void list_mp_costs(a_textbuffer *buf, int t, a_table_reader fn)
{
    for (int u = 0; u < numutypes; ++u) {
        // The most movement points a unit can have from one turn's action points: 4 ACP at speed
        // 150 give 6. The division rounds down, so 1 ACP at speed 50 gives 0. The product is taken
        // in 64 bits so it cannot overflow.
        const int64_t limit = int64_t{u_acp(u)} * u_speed(u) / 100;
        const int mp = fn(u, t);
        if (u_speed(u) != 0 && mp <= limit)
            tbprintf(buf, "%s:%d ", u_type_name(u), mp);
    }
    tbcat(buf, "\n\n");
}

void list_terrain_effects(a_textbuffer *buf, int t, a_table_reader fn)
{
    // 100 is the neutral multiplier and is skipped. The others are scaled from hundredths, so 150
    // is shown as "*1.50".
    for (int u = 0; u < numutypes; ++u)
        if (fn(u, t) != 100)
            tbprintf(buf, "%s:*%04.2f ", u_type_name(u), fn(u, t) * 0.01);
    tbcat(buf, "\n\n");
}

void list_unit_names(a_textbuffer *buf, int t, a_table_reader fn)
{
    // Any nonzero entry counts as yes. If no unit type qualifies, just the blank line follows the
    // sentence the caller wrote.
    for (int u = 0; u < numutypes; ++u)
        if (fn(u, t) != 0)
            tbprintf(buf, "%s ", u_type_name(u));
    tbcat(buf, "\n\n");
}

// "Notes:" and the notes between blank lines, when there are any.
void notes_section(a_textbuffer *buf, a_obj *notes)
{
    // Unset notes leave out the heading and the blank lines as well.
    if (empty_value(notes))
        return;
    tbcat(buf, "\nNotes:\n");
    append_notes(buf, notes);
    tbcat(buf, "\n\n");
}

}  // namespace

// ---- Unit types ----

void describe_utype(int u, const char *, a_textbuffer *buf)
{
    // An index that is not a unit type leaves the buffer untouched. The unnamed string parameter
    // is not used by any of the four topic functions here.
    if (!is_unit_type(u))
        return;
    append_help_heading(buf, u_help(u));
    if (u_point_value(u) > 0)
        tbprintf(buf, "     (point value %d)\n", u_point_value(u));
    // Written out instead of calling notes_section, which would put an extra line break before the
    // heading.
    if (!empty_value(u_notes(u))) {
        tbcat(buf, "Notes:\n");
        append_notes(buf, u_notes(u));
        tbcat(buf, "\n\n");
    }
    // The calls set the order of the topic's text. Each part appends its own headings and may add
    // nothing, so parts can be moved without passing anything between them.
    describe_self_and_sides(buf, u);
    describe_action_points(buf, u);
    describe_movement(buf, u);
    describe_hp_and_capacity(buf, u);
    describe_zoc_and_experience(buf, u);
    describe_development_and_construction(buf, u);
    describe_combat(buf, u);
    describe_other_actions(buf, u);
    describe_vision(buf, u);
    describe_accidents_and_attrition(buf, u);
    describe_material_handling(buf, u);
    describe_advances_needed(buf, u);
    // Ends the paragraph on advances before the repair part. It is written even when the game has
    // no advances and that part added nothing.
    tbcat(buf, "\n");
    describe_repair_spying_and_fate(buf, u);
}

// ---- Materials ----

void list_um_values(a_textbuffer *buf, const char *label, a_table_reader fn, int m, int dflt,
                    int firing_only)
{
    // Lists unit types one by one instead of grouping them by value as the summaries do. Entries
    // equal to dflt are skipped, and "(none)" is written when nothing is left.
    tbprintf(buf, "%s: ", label);
    bool any = false;
    for (int u = 0; u < numutypes; ++u) {
        // With firing_only set, a type that cannot fire is passed over even if its table entry is
        // not the default.
        if (firing_only && u_acp_to_fire(u) < 1)
            continue;
        const int v = fn(u, m);
        if (v == dflt)
            continue;
        tbprintf(buf, "%s:%d ", u_type_name(u), v);
        any = true;
    }
    tbcat(buf, any ? "\n\n" : "(none)\n\n");
}

// Turns the unit-material tables round: m is fixed and each list runs over the unit types, where
// describe_material_handling fixes the unit and runs over materials.
void describe_mtype(int m, const char *, a_textbuffer *buf)
{
    if (m < 0 || m >= nummtypes)
        return;
    append_help_heading(buf, m_help(m));
    notes_section(buf, m_notes(m));
    if (m_people(m) > 0)
        tbprintf(buf, "1 of this represents %d individuals.", m_people(m));
    tbcat(buf, "\n\n");
    list_um_values(buf, "Base production", um_base_production, m, 0, 0);
    list_um_values(buf, "Base consumption", um_base_consumption, m, 0, 0);
    list_um_values(buf, "Storage", um_storage_x, m, 0, 0);
    list_um_values(buf, "Consumption percentage as occupant", um_consumption_as_occupant, m, 100,
                   0);
    // The default is -1, so a unit type that produces 0 as an occupant is listed.
    list_um_values(buf, "Production as occupant", um_occ_production, m, -1, 0);
    list_um_values(buf, "ACP to extract", um_acp_to_extract, m, 0, 0);
    tbcat(buf, "\nMinimum required by a unit for the following activities.\n\n");
    list_um_values(buf, "To act", um_to_act, m, 0, 0);
    list_um_values(buf, "To move", um_to_move, m, 0, 0);
    list_um_values(buf, "To attack", um_to_attack, m, 0, 0);
    // The final 1 limits the list to types that can fire, as does the one for consumption per fire
    // below.
    list_um_values(buf, "To fire", um_to_fire, m, 0, 1);
    tbcat(buf, "\nIn addition to basic consumption.\n\n");
    list_um_values(buf, "Consumption per move", um_consumption_per_move, m, 0, 0);
    list_um_values(buf, "Consumption per attack", um_consumption_per_attack, m, 0, 0);
    list_um_values(buf, "Consumption per fire", um_consumption_per_fire, m, 0, 1);
    tbcat(buf, "\nAny unit building another unit,\n");
    tbcat(buf, "needs (but does not necessarily use)\n");
    tbcat(buf, "the following minimum amounts for the given unit.\n");
    list_um_values(buf, "Needed to create ", um_to_create, m, 0, 0);
    list_um_values(buf, "Needed to build ", um_to_build, m, 0, 0);
    tbcat(buf, "\nAny building unit consumes as follows\n\n");
    list_um_values(buf, "On creation of", um_consumption_on_creation, m, 0, 0);
    list_um_values(buf, "Per build of", um_consumption_per_build, m, 0, 0);
    tbcat(buf, "\nAny unit repairing other units needs/uses these amounts\n\n");
    list_um_values(buf, "To be able to repair ", um_to_repair, m, 0, 0);
    list_um_values(buf, "Consumption per repair of 1 HP for", um_consumption_per_repair, m, 0, 0);
    tbcat(buf, "Distances that a unit can send or receive this material.\n");
    tbcat(buf, "Format is unit:send:receive.\n");
    tbcat(buf, "(NB Distances are free of terrain effects)\n");
    for (int u = 0; u < numutypes; ++u) {
        // A unit type that neither produces, consumes nor stores the material is left out,
        // whatever its distances.
        if (!(um_base_production(u, m) > 0 || um_base_consumption(u, m) > 0
              || um_storage_x(u, m) > 0))
            continue;
        const int out = um_outlength(u, m), in = um_inlength(u, m);
        if (in < 0)
            continue;
        // A negative send distance is shown as a dash to keep the three fields in place: 3 and 0
        // give "name:3:0", while -1 and 2 give "name:-:2".
        if (out >= 0)
            tbprintf(buf, "%s:%d:%d ", u_type_name(u), out, in);
        else
            tbprintf(buf, "%s:-:%d ", u_type_name(u), in);
    }
    tbcat(buf, "\n\n");
    tbcat(buf, "Initial unit quantities at game start:");
    bool any = false;
    for (int u = 0; u < numutypes; ++u) {
        const int storage = um_storage_x(u, m), initial = um_initial(u, m);
        // Lists a type only when it starts with less than it can hold: 5 of 20 is shown, but 20 of
        // 20 is not.
        if (storage > 0 && initial >= 0 && initial < storage) {
            tbprintf(buf, "%s:%d ", u_type_name(u), initial);
            any = true;
        }
    }
    if (!any)
        tbcat(buf, "(none)");
    tbcat(buf, "\n\n");
}

// ---- Terrain ----

void describe_ttype(int t, const char *, a_textbuffer *buf)
{
    if (t < 0 || t >= numttypes)
        return;
    append_help_heading(buf, t_help(t));
    // Subtypes 1 to 3 add a remark right after the heading; other terrain gets none. The 3 for
    // coatings is tested again in the list of coatings below.
    switch (t_subtype(t)) {
    case 1:
        tbcat(buf, " (a border type)\n");
        break;
    case 2:
        tbcat(buf, " (a connection type)\n");
        break;
    case 3:
        tbcat(buf, " (a coating type)\n");
        break;
    default:
        break;
    }
    notes_section(buf, t_notes(t));
    if (t_liquid(t) != 0)
        tbcat(buf, "Represents water or other liquid.\n");
    tbprintf(buf, "Generic unit capacity is %d.\n", t_capacity(t));
    // Zero is a real limit and is printed; a negative value produces no line.
    if (t_people_max(t) >= 0)
        tbprintf(buf, "Up to %d people may live in this type of terrain.\n", t_people_max(t));
    // This flag, like those for temperature, wind and clouds below, is not tied to t. When it is
    // off the terrain's own values are not mentioned, even if they are set.
    if (any_elev_variation) {
        if (t_elev_min(t) == t_elev_max(t))
            tbprintf(buf, "Elevation is always %d.\n", t_elev_min(t));
        else
            tbprintf(buf, "Elevations fall between %d and %d.\n", t_elev_min(t), t_elev_max(t));
    }
    if (t_thickness(t) > 0)
        tbprintf(buf, "Thickness is %d.\n", t_thickness(t));
    if (any_temp_variation) {
        if (t_temp_min(t) == t_temp_max(t))
            tbprintf(buf, "Temperature is always %d.\n", t_temp_min(t));
        else
            tbprintf(buf, "Temperatures fall between %d and %d, averaging %d.\n", t_temp_min(t),
                     t_temp_max(t), t_temp_avg(t));
        if (t_temp_variability(t) > 0)
            tbprintf(buf, "Temperature varies randomly, up to %d each turn.\n",
                     t_temp_variability(t));
    }
    if (any_wind_variation) {
        if (t_wind_force_min(t) == t_wind_force_max(t))
            tbprintf(buf, "Wind force is always %d.\n", t_wind_force_min(t));
        else
            tbprintf(buf, "Wind forces fall between %d and %d, averaging %d.\n",
                     t_wind_force_min(t), t_wind_force_max(t), t_wind_force_avg(t));
        if (t_wind_force_variability(t) > 0)
            tbprintf(buf, "%d%% chance each turn that wind force will change.\n",
                     t_wind_force_variability(t));
        if (t_wind_variability(t) > 0)
            tbprintf(buf, "%d%% chance each turn that wind direction will change.\n",
                     t_wind_variability(t));
    }
    if (any_clouds) {
        if (t_clouds_min(t) == t_clouds_max(t))
            tbprintf(buf, "Cloud cover is always %d.\n", t_clouds_min(t));
        else
            tbprintf(buf, "Cloud cover falls between %d and %d\n", t_clouds_min(t),
                     t_clouds_max(t));
    }
    for (int m = 0; m < nummtypes; ++m) {
        const int storage = tm_storage_x(t, m);
        const int production = tm_production(t, m), consumption = tm_consumption(t, m);
        // The name is written once ahead of the storage and production lines, under the same three
        // tests, so it never appears without one of them.
        if (storage > 0 || production > 0 || consumption > 0)
            tbprintf(buf, "%s:", m_type_name(m));
        if (storage > 0) {
            tbprintf(buf, "  Can store up to %d", storage);
            // Capped by the storage as in the unit topic: an initial 80 with room for 50 is shown
            // as 50.
            tbprintf(buf, " (normally starts game with %d)", std::min(tm_initial(t, m), storage));
            tbcat(buf, ".\n");
            tbprintf(buf, "  Sides will%s always know current amount accurately.\n",
                     tm_see_always(t, m) != 0 ? "" : " not");
        }
        if (production > 0 || consumption > 0)
            tbprintf(buf, "  Produces %d and consumes %d each turn.\n", production, consumption);
    }
    if (numcoattypes > 0) {
        tbcat(buf, "Coatings:\n");
        // Coatings are terrain types themselves, so the loop goes over all terrain and picks out
        // subtype 3. The coating is the first index of the depth tables and the coated terrain t
        // the second.
        for (int c = 0; c < numttypes; ++c)
            if (t_subtype(c) == 3)
                tbprintf(buf, "%s coats, depths %d up to %d\n", t_type_name(c),
                         tt_coat_min(c, t), tt_coat_max(c, t));
    }
    if (tt_row_nondefault(t, tt_damaged_type, 0)) {
        tbcat(buf, "  Type after being damaged: ");
        summarize_tt_row(buf, t, tt_damaged_type, tbdec);
        tbcat(buf, ".\n");
    }
    for (int m = 0; m < nummtypes; ++m) {
        // A change needs both a positive chance and a terrain type to change to.
        if (tm_change_on_exhaust(t, m) <= 0 || tm_exhaust_type(t, m) == -1)
            continue;
        // Settles which type the terrain becomes. A negative result means there is none, and
        // checking it first keeps it from being used as an index for t_type_name.
        const int to = exhaustion_type_or_none(t, m);
        if (to < 0)
            continue;
        tbprintf(buf, "If exhausted of %s, %d%% chance to change to %s.\n", m_type_name(m),
                 tm_change_on_exhaust(t, m), t_type_name(to));
    }
    if (numdesigners > 0) {
        tbcat(buf, "\nFOR DESIGNERS:\n");
        int river = 0, road = 0;
        // The comparison counts only if the symbol was found. Otherwise river would still be 0,
        // and terrain whose subtype is 0 would wrongly be called a river. The road test works the
        // same way.
        if (symbol_number("river-x", &river) && t_subtype_x(t) == river)
            tbcat(buf, "Considered to be a type of river.\n");
        else if (symbol_number("road-x", &road) && t_subtype_x(t) == road)
            tbcat(buf, "Considered to be a type of road.\n");
        if (tt_row_nondefault(t, tt_drawable, 1)) {
            tbcat(buf, "Draw over terrain: ");
            summarize_tt_row(buf, t, tt_drawable, tbdec);
            tbcat(buf, ".\n");
        }
    }
    // From here on the unit-terrain tables are read by column: t is fixed and each list runs over
    // the unit types.
    tbcat(buf, "\n\nUnits able to enter, with given MP cost.\n");
    list_mp_costs(buf, t, ut_mp_to_enter);
    tbcat(buf, "Units able to leave, with given MP cost.\n");
    list_mp_costs(buf, t, ut_mp_to_leave);
    tbcat(buf, "An attacker in this terrain, attacking the given units,\n");
    tbcat(buf, "has the following multiplier, ( > 1 = advantage).\n");
    // Both multiplier lists use the same layout but are read in opposite directions, a high number
    // favouring the attacker here and the enemy of the defender below. The sentence before each
    // list says which.
    list_terrain_effects(buf, t, ut_attack_terrain_effect);
    tbcat(buf, "A defender in this terrain,\n");
    tbcat(buf, "has the following multiplier, ( < 1 = advantage).\n");
    list_terrain_effects(buf, t, ut_defend_terrain_effect);
    tbcat(buf, "The following units vanish in this terrain.\n");
    list_unit_names(buf, t, ut_vanishes_on);
    tbcat(buf, "The following units wreck in this terrain.\n");
    list_unit_names(buf, t, ut_wrecks_on);
}

// ---- Advances ----

void describe_atype(int a, const char *, a_textbuffer *buf)
{
    if (a < 0 || a >= numatypes)
        return;
    append_help_heading(buf, a_help(a));
    notes_section(buf, a_notes(a));
    tbprintf(buf, "Research points needed for discovery: %d.\n", a_rp(a));
    tbcat(buf, "\n");
    // The test is needed because a summary of an all-zero row would read "false for all advance
    // types" instead of saying that there are no prerequisites.
    if (aa_row_nondefault(a, aa_needed_to_research, 0)) {
        tbcat(buf, "Prerequisites: ");
        summarize_aa_row(buf, a, aa_needed_to_research, tbbool);
        tbcat(buf, ".\n\n");
    } else {
        tbcat(buf, "No prerequisites.\n\n");
    }
    // The same table read the other way: the row of a holds what it needs, and the column of a
    // shows which advances need it.
    if (aa_column_nondefault(a, aa_needed_to_research, 0)) {
        tbcat(buf, "Needed for: ");
        summarize_aa_column(buf, a, aa_needed_to_research, tbbool);
        tbcat(buf, ".\n\n");
    } else {
        tbcat(buf, "Not needed for any further advances.\n\n");
    }
    bool any = false;
    for (int u = 0; u < numutypes; ++u) {
        if (ua_needed_to_build(u, a) > 0) {
            // The first unit type brings the label and later ones a comma, so the label is not
            // written for an advance that enables nothing.
            tbcat(buf, any ? ", " : "Enables: ");
            tbprintf(buf, "%s", u_type_name(u));
            any = true;
        }
    }
    tbcat(buf, any ? ".\n" : "Does not enable any new unit types.\n");
}
