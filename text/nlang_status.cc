// Status texts of a unit for panels and one-liners: hit and action points,
// experience, morale, point value, supplies, tooling, and latitude and
// longitude.  Each writer fills the caller's buffer, cut to fit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "text/copy_text.h"
#include "text/nlang.h"
#include "world/unit.h"
#include "world/side.h"
#include "world/world.h"

namespace {

// "%d" when the value is at its most, else "%d/%d".
std::string value_of_most(int value, int most)
{
    std::string text = std::to_string(value);
    if (value != most)
        text += "/" + std::to_string(most);
    return text;
}

bool known_type(const a_unit *unit) { return unit != nullptr && is_unit_type(unit->type); }

// "%s %d" or "%s %d/%d" with a material's amount; the capacities 9999, 999
// and 99 stand for no limit worth showing.
std::string amount_of(int m, int amount, int capacity)
{
    std::string text = std::string(m_type_name(m)) + " " + std::to_string(amount);
    if (capacity != 9999 && capacity != 999 && capacity != 99)
        text += "/" + std::to_string(capacity);
    return text + "  ";
}

// Degrees and minutes of a position: "%dd%s %c".
std::string degrees(int minutes, char positive, char negative)
{
    int whole = std::abs(minutes);
    std::string text = std::to_string(whole / 60) + "d";
    if (whole % 60 != 0)
        text += std::to_string(whole % 60) + "m";
    return text + " " + (minutes < 0 ? negative : positive);
}

}  // namespace

void size_desc(char *buf, size_t size, a_unit *unit, int)
{
    std::string text;
    if (known_type(unit) && u_advanced(unit->type))
        text = "(" + std::to_string(unit->size) + ")";
    copy_into(buf, size, text);
}

void hp_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    if (known_type(unit))
        text = std::string(label ? "HP " : "") + value_of_most(unit->hp, u_hp_max(unit->type));
    copy_into(buf, size, text);
}

void acp_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    if (!known_type(unit)) {
        // Nothing to say.
    } else if (!completed(unit)) {
        text = std::to_string(unit->cp) + "/" + std::to_string(u_cp(unit->type)) + " done";
    } else if (unit->act != nullptr && u_acp(unit->type) > 0) {
        text = std::string(label ? "ACP " : "") + value_of_most(unit->act->acp, unit->act->initacp);
    }
    copy_into(buf, size, text);
}

void cxp_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    if (known_type(unit) && u_cxp_max(unit->type) != 0)
        text = std::string(label ? "  cXP " : "") + value_of_most(unit->cxp, u_cxp_max(unit->type));
    copy_into(buf, size, text);
}

void morale_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    if (known_type(unit) && u_morale_max(unit->type) != 0)
        text = std::string(label ? "  Mor " : "")
               + value_of_most(unit->morale, u_morale_max(unit->type));
    copy_into(buf, size, text);
}

void point_value_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    int value = unit != nullptr && unit->extras != nullptr ? unit->extras->point_value : -1;
    if (value >= 0)
        text = std::string(label ? "  Value " : "") + std::to_string(value);
    copy_into(buf, size, text);
}

int supply_desc(char *buf, size_t size, a_unit *unit, int line)
{
    std::string text;
    if (known_type(unit) && unit->supply != nullptr && line >= 0) {
        int stored = 0;
        for (int m = 0; m < nummtypes; ++m) {
            int capacity = um_storage_x(unit->type, m);
            if (capacity <= 0)
                continue;
            if (stored / 3 == line)
                text += amount_of(m, unit->supply[m], capacity);
            ++stored;
        }
    }
    copy_into(buf, size, text);
    return text.empty() ? 0 : 1;
}

int tooling_desc(char *buf, size_t size, a_unit *unit)
{
    if (!known_type(unit) || unit->tooling == nullptr) {
        copy_into(buf, size, "");
        return 0;
    }
    int tooled = 0;
    for (int u = 0; u < numutypes; ++u)
        if (unit->tooling[u] > 0)
            ++tooled;
    std::string text = tooled == 0 ? "No tooling" : "Tooling: ";
    for (int u = 0; u < numutypes && text.size() < size; ++u) {
        if (unit->tooling[u] <= 0)
            continue;
        text += std::string(tooled < 3 ? u_type_name(u) : shortest_unique_name(u)) + " "
                + std::to_string(unit->tooling[u]) + "/"
                + std::to_string(uu_tp_to_build(unit->type, u)) + "  ";
    }
    copy_into(buf, size, text);
    return 1;
}

void latlong_desc(char *buf, size_t size, int x, int y, int xf, int yf, int which)
{
    std::string text;
    if (world.circumference > 0) {
        int lat = 0, lon = 0;
        xy_to_latlong(x, y, xf, yf, &lat, &lon);
        if (which & 2)
            text = degrees(lat, 'N', 'S');
        if (which & 1) {
            if (!text.empty())
                text += " ";
            text += degrees(lon, 'E', 'W');
        }
    }
    copy_into(buf, size, text);
}

void destination_desc(char *buf, size_t size, a_side *side, a_unit *unit, int x, int y, int z)
{
    std::string text;
    auto name_of = [](const a_unit *other) {
        return std::string(other->name != nullptr && other->name[0] != '\0'
                               ? other->name
                               : is_unit_type(other->type) ? u_type_name(other->type) : "unit");
    };
    auto at = [x, y]() { return " (" + std::to_string(x) + "," + std::to_string(y) + ")"; };
    if (!in_area(x, y)) {
        text = "?" + std::to_string(x) + "," + std::to_string(y) + "?";
        copy_into(buf, size, text);
        return;
    }
    a_unit *here = unit_at(x, y);
    if (here != nullptr && side != nullptr && here->side == side) {
        text = (here == unit ? std::string("self") : name_of(here)) + at();
        copy_into(buf, size, text);
        return;
    }
    for (int dir = 0; dir < NUMDIRS && side != nullptr; ++dir) {
        int nx = 0, ny = 0;
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            continue;
        a_unit *near = unit_at(nx, ny);
        if (near == nullptr || near->side != side)
            continue;
        // The direction from that unit to the cell.
        const char *towards = dirnames[(dir + 3) % NUMDIRS];
        text = near == unit ? std::string(towards) + at()
                            : std::string(towards) + " of " + name_of(near) + at();
        copy_into(buf, size, text);
        return;
    }
    text = std::to_string(x) + "," + std::to_string(y);
    if (z != 0)
        text += "," + std::to_string(z);
    copy_into(buf, size, text);
}
