// Small helpers for tests that build a game by hand: types made by name, the
// types closed, an area of one terrain, sides, units placed ready to act, a
// display given to a side, and readers of what the headless front end and
// the debug stream took in.  The fixtures of several folders share them.
#ifndef PELKO_TESTS_SUPPORT_WORLD_BUILD_H
#define PELKO_TESTS_SUPPORT_WORLD_BUILD_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "plans/plans.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace pelko_test {

// An engine ready for types made by hand: the definition language, the
// type tables, the globals and the world started, reports kept with the
// front end and debug output off.
inline void start_bare_engine()
{
    warnings_logged = 0;
    Debug = 0;
    init_lisp();
    init_types();
    init_globals();
    init_world();
}

// A new unit type of that name with the default properties.
inline int new_utype(const char *name)
{
    int u = create_unit_type();
    default_unit_type(u);
    utypes[u].name = copy_game_text(name);
    return u;
}

// A new terrain type of that name and subtype (0: cell terrain).
inline int new_ttype(const char *name, int subtype = 0)
{
    int t = create_terrain_type();
    default_terrain_type(t);
    ttypes[t].name = copy_game_text(name);
    ttypes[t].subtype = static_cast<int16_t>(subtype);
    return t;
}

// A new material type of that name.
inline int new_mtype(const char *name)
{
    int m = create_material_type();
    default_material_type(m);
    mtypes[m].name = copy_game_text(name);
    return m;
}

// Counts the terrain subtypes and closes the unit, terrain and material
// types, as a game's start does.
inline void close_types()
{
    count_terrain_subtypes();
    if (canaddutype)
        disallow_more_unit_types();
    if (canaddttype)
        disallow_more_terrain_types();
    canaddmtype = 0;
}

// Makes the terrain layer of the area and gives every cell terrain t.
inline void fill_terrain(int t)
{
    allocate_area_terrain();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_terrain_at(x, y, t);
}

// n new sides, in the order made (after init_sides the first is the
// independents).
inline std::vector<a_side *> create_sides(int n)
{
    std::vector<a_side *> out;
    for (int i = 0; i < n; ++i)
        out.push_back(create_side());
    return out;
}

// A new complete unit of type u for the side (also its original side) at
// (x, y), with acp action points when its type can act; the front end's
// record is cleared after.
inline a_unit *place_acting(int u, a_side *side, int x, int y, int acp)
{
    a_unit *unit = create_unit(u, 1);
    EXPECT_NE(unit, nullptr);
    set_unit_side(unit, side);
    set_unit_origside(unit, side);
    EXPECT_EQ(enter_cell(unit, x, y), 1);
    if (unit->act != nullptr)
        unit->act->acp = static_cast<int16_t>(acp);
    headless::clear();
    return unit;
}

// Complete living units start with full action points and a plan, as
// after a module's units were put in place.
inline void ready_units()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!alive(unit) || !completed(unit))
            continue;
        if (unit->act == nullptr)
            init_unit_actorstate(unit, 0);
        if (unit->act != nullptr)
            unit->act->acp = unit->act->initacp = static_cast<int16_t>(u_acp(unit->type));
        if (unit->plan == nullptr)
            init_unit_plan(unit);
    }
}

// Gives the side a local display that is up.
inline void give_display(a_side *side)
{
    headless::set_active(side, true);
}

// The texts of the notices the front end recorded, in order.
inline std::vector<std::string> notice_texts()
{
    std::vector<std::string> out;
    for (const auto &n : headless::notices())
        out.push_back(n.text);
    return out;
}

// The texts of the notices that reached the side, in order.
inline std::vector<std::string> notice_texts_of(const a_side *side)
{
    std::vector<std::string> out;
    for (const auto &n : headless::notices())
        if (n.side == side)
            out.push_back(n.text);
    return out;
}

// Whether the notice is a date line: the date of one of the turns the side
// has been sent a date line for, or of a later one up to now, and ":".
inline bool is_date_line(const headless::Notice &n)
{
    if (n.text.empty() || n.text.back() != ':' || n.side == nullptr)
        return false;
    int32_t last = std::max<int32_t>(n.side->last_notice_turn, g_turn());
    for (int32_t turn = last; turn >= 1; --turn)
        if (n.text == std::string(absolute_date_string(turn)) + ":")
            return true;
    return false;
}

// The notices the front end recorded, in order, date lines left out; for
// tests about what the notices say rather than when they came.
inline std::vector<headless::Notice> undated_notices()
{
    std::vector<headless::Notice> out;
    for (const auto &n : headless::notices())
        if (!is_date_line(n))
            out.push_back(n);
    return out;
}

// notice_texts and notice_texts_of with the date lines left out.
inline std::vector<std::string> undated_notice_texts()
{
    std::vector<std::string> out;
    for (const auto &n : undated_notices())
        out.push_back(n.text);
    return out;
}

inline std::vector<std::string> undated_notice_texts_of(const a_side *side)
{
    std::vector<std::string> out;
    for (const auto &n : undated_notices())
        if (n.side == side)
            out.push_back(n.text);
    return out;
}

// The texts of the reports (warnings and errors) the front end recorded.
inline std::vector<std::string> report_texts()
{
    std::vector<std::string> out;
    for (const auto &r : headless::reports())
        out.push_back(r.text);
    return out;
}

// The units of the side's list in order, its head left out.
inline std::vector<a_unit *> side_units(const a_side *side)
{
    std::vector<a_unit *> out;
    for (a_unit *u = side->unithead->next; u != side->unithead; u = u->next)
        out.push_back(u);
    return out;
}

// What fn writes to a debug stream (dfp with Debug, dmfp with DebugM)
// while that switch is on; the stream and the switch are given back after.
template <typename Fn> std::string debug_output(FILE *&stream, int &flag, Fn fn)
{
    FILE *saved = stream;
    int saved_flag = flag;
    stream = tmpfile();
    flag = 1;
    fn();
    flag = saved_flag;
    fflush(stream);
    rewind(stream);
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, stream)) > 0)
        out.append(buf, got);
    fclose(stream);
    stream = saved;
    return out;
}

// The calls of one display function as "sSIDE uUNIT args...", in order.
inline std::vector<std::string> display_calls_of(const std::string &name)
{
    std::vector<std::string> out;
    for (const auto &c : headless::calls()) {
        if (c.name != name)
            continue;
        std::string s = "s" + std::to_string(c.side != nullptr ? c.side->id : -1);
        if (c.unit != nullptr)
            s += " u" + std::to_string(c.unit->id);
        for (int a : c.args)
            s += " " + std::to_string(a);
        out.push_back(s);
    }
    return out;
}

// The unit with the symbol, failing the test when there is none.
inline a_unit *unit_by_symbol(const char *sym)
{
    a_unit *u = find_unit_by_symbol(intern_symbol(sym));
    EXPECT_NE(u, nullptr) << sym;
    return u;
}

// The index of the type of each kind with the name, failing the test (and
// answering -1) when there is none.
inline int utype_named(const char *name)
{
    for (int u = 0; u < numutypes; ++u)
        if (std::string(u_type_name(u)) == name)
            return u;
    ADD_FAILURE() << "no unit type " << name;
    return -1;
}
inline int ttype_named(const char *name)
{
    for (int t = 0; t < numttypes; ++t)
        if (std::string(t_type_name(t)) == name)
            return t;
    ADD_FAILURE() << "no terrain type " << name;
    return -1;
}
inline int mtype_named(const char *name)
{
    for (int m = 0; m < nummtypes; ++m)
        if (std::string(m_type_name(m)) == name)
            return m;
    ADD_FAILURE() << "no material type " << name;
    return -1;
}
inline int atype_named(const char *name)
{
    for (int a = 0; a < numatypes; ++a)
        if (std::string(a_type_name(a)) == name)
            return a;
    ADD_FAILURE() << "no advance type " << name;
    return -1;
}

}  // namespace pelko_test

#endif
