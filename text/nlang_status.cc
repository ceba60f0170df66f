// Status texts of a unit or a cell for panels and one-liners: hit and
// action points, experience, morale, point value, supplies, tooling, where
// a unit is, what else shares its cell and what it carries, feature names,
// destinations, and latitude and longitude.  Each writer fills the
// caller's buffer, cut to fit.  Plans, tasks and goals are put here in
// readable English too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "ai/ai.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "text/copy_text.h"
#include "text/nlang.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/side.h"
#include "world/world.h"

namespace {

// "%d" when the value is at its most, else "%d/%d".
std::string value_of_most(int value, int most)
{
    // A value of 10 with a most of 10 gives "10", and 7 gives "7/10". The test is for inequality,
    // so a value above its most shows both numbers too.
    std::string text = std::to_string(value);
    if (value != most)
        text += "/" + std::to_string(most);
    return text;
}

// The writers test this before they use the unit's type to look up a type property.
bool known_type(const a_unit *unit) { return unit != nullptr && is_unit_type(unit->type); }

// "%s %d" or "%s %d/%d" with a material's amount; the capacities 9999, 999
// and 99 stand for no limit worth showing.
std::string amount_of(int m, int amount, int capacity)
{
    std::string text = std::string(m_type_name(m)) + " " + std::to_string(amount);
    if (capacity != 9999 && capacity != 999 && capacity != 99)
        text += "/" + std::to_string(capacity);
    // The two blanks separate this entry from the next, since supply_desc joins entries without
    // adding anything.
    return text + "  ";
}

// Degrees and minutes of a position: "%dd%s %c".
std::string degrees(int minutes, char positive, char negative)
{
    // The sign only picks the letter, so the division works on the absolute value. With N and S,
    // 150 gives "2d30m N" and -120 gives "2d S", whole degrees leaving the minutes out.
    int whole = std::abs(minutes);
    std::string text = std::to_string(whole / 60) + "d";
    if (whole % 60 != 0)
        text += std::to_string(whole % 60) + "m";
    return text + " " + (minutes < 0 ? negative : positive);
}

// The name of direction dir, "?" for a value no direction has (the low
// bits of a wind read from a module may be 6 or 7).
const char *direction_name(int dir) { return dir >= 0 && dir < NUMDIRS ? dirnames[dir] : "?"; }

// Per type, the complete and incomplete units of a chain of units linked
// by nexthere.
struct a_type_count {
    // Both are indexed by unit type and hold numutypes entries.
    std::vector<int> complete, incomplete;
};

// Follows only nexthere, so what the units of the chain carry is not counted. A unit whose type is
// not valid is passed over, as its type could not index the vectors.
a_type_count count_chain(a_unit *first)
{
    a_type_count counts{std::vector<int>(numutypes, 0), std::vector<int>(numutypes, 0)};
    for (a_unit *unit = first; unit != nullptr; unit = unit->nexthere)
        if (is_unit_type(unit->type))
            ++(completed(unit) ? counts.complete : counts.incomplete)[unit->type];
    return counts;
}

// The counts by type: "%d" complete, "(%d)" incomplete, then the type's
// shortest generic name, entries separated by a blank.
std::string count_entries(const a_type_count &counts)
{
    std::string text;
    for (int u = 0; u < numutypes; ++u) {
        int complete = counts.complete[u], incomplete = counts.incomplete[u];
        if (complete <= 0 && incomplete <= 0)
            continue;
        if (!text.empty())
            text += " ";
        // Two complete units and one incomplete one of a type give "2(1)" before the name, and a
        // single incomplete one gives "(1)".
        if (complete > 0)
            text += std::to_string(complete);
        if (incomplete > 0)
            text += "(" + std::to_string(incomplete) + ")";
        text += std::string(" ") + shortest_generic_name(u);
    }
    return text;
}

// Type and material names; one a number from outside may not name is
// written "u%d?" or "m%d?".
std::string utype_text(int u)
{
    // The range test keeps a bad number from reaching the name lookup and still shows it, 99
    // becoming "u99?" when there are fewer types.
    return is_unit_type(u) ? std::string(u_type_name(u)) : "u" + std::to_string(u) + "?";
}
std::string mtype_text(int m)
{
    return m >= 0 && m < nummtypes ? std::string(m_type_name(m)) : "m" + std::to_string(m) + "?";
}

// "%d,%d".
std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// A side's words of a task or goal: the title of the side with the
// number, else "(#n)" as for a side without names.
std::string side_text(int n, const char *(*title)(a_side *))
{
    // The caller chooses the wording by passing the title function: task_words gives
    // side_adjective and goal_pieces gives short_side_title.
    a_side *side = side_n(n);
    return side != nullptr ? std::string(title(side)) : "(#" + std::to_string(n) + ")";
}

// A unit the text names, with its position: "(x,y)" after a name, else
// "at x,y".
std::string named_position(const a_unit *unit)
{
    return unit->name != nullptr && unit->name[0] != '\0' ? "(" + xy(unit->x, unit->y) + ")"
                                                         : "at " + xy(unit->x, unit->y);
}

// The words of a task after its display name and a blank.
std::string task_words(a_side *side, a_unit *unit, const a_task *task)
{
    // The meaning of args depends on the task's type, so each case reads them its own way. The
    // type must already be in range, because the default case indexes taskdefns with it; task_desc
    // tests that before calling.
    const int32_t *a = task->args;
    std::string text;
    switch (task->type) {
    case TASK_BUILD: {
        text = utype_text(a[0]);
        // args[1] is the number of the unit being built, with 0 for none yet. When the unit is
        // found its progress is shown; otherwise the text falls back to the builder's tooling.
        a_unit *built = a[1] != 0 ? find_unit(a[1]) : nullptr;
        if (built != nullptr) {
            text += ": " + std::to_string(built->cp) + "/"
                    + std::to_string(is_unit_type(built->type) ? u_cp(built->type) : 0) + " done";
        } else if (unit != nullptr && is_unit_type(unit->type) && is_unit_type(a[0])) {
            int tooling = unit->tooling != nullptr ? unit->tooling[a[0]] : 0;
            // Tooling is mentioned only while it is short of what the type needs: 3 of 10 gives "
            // (tooling up: 3/10)", and 10 of 10 adds nothing.
            int needed = uu_tp_to_build(unit->type, a[0]);
            if (tooling < needed)
                text += " (tooling up: " + std::to_string(tooling) + "/" + std::to_string(needed)
                        + ")";
        }
        // args[2] counts from 0 and args[3] is the length of the run, so 2 and 5 describe the
        // third of five. A run of one says nothing about its place.
        if (a[3] > 1) {
            // a[2] + 1 in 64 bits: a number read from outside may be the largest.
            int64_t nth = static_cast<int64_t>(a[2]) + 1;
            text += " (" + std::to_string(nth) + ordinal_suffix(static_cast<int>(nth % 100))
                    + " of " + std::to_string(a[3]) + ")";
        }
        break;
    }
    case TASK_CAPTURE:
    case TASK_HIT_UNIT: {
        // -1 in args[3] stands for any side and -1 in args[2] for any type, so both being -1 reads
        // "any unit".
        text = (a[3] == -1 ? std::string("any") : side_text(a[3], side_adjective)) + " "
               + (a[2] == -1 ? std::string("unit") : utype_text(a[2])) + " ";
        a_unit *there = unit_at(a[0], a[1]);
        // Stays null for "any" side, so a unit in the cell is named only when a particular side
        // was asked for and owns it. Otherwise the text gives just the position.
        a_side *wanted = a[3] == -1 ? nullptr : side_n(a[3]);
        if (there != nullptr && wanted != nullptr && there->side == wanted
            && there->name != nullptr && there->name[0] != '\0')
            text += std::string(there->name) + " (" + xy(a[0], a[1]) + ")";
        else
            text += "at " + xy(a[0], a[1]);
        break;
    }
    case TASK_COLLECT:
        text = mtype_text(a[0]) + " around " + xy(a[1], a[2]);
        break;
    case TASK_DEVELOP: {
        // A missing side, a side without tech levels or a bad type shows as level 0.
        int level = side != nullptr && side->tech != nullptr && is_unit_type(a[0]) ? side->tech[a[0]]
                                                                                  : 0;
        text = "tech for " + utype_text(a[0]) + ": " + std::to_string(level) + "/"
               + std::to_string(a[1]);
        break;
    }
    case TASK_HIT_POS:
        text = "at " + xy(a[0], a[1]);
        break;
    case TASK_MOVE_DIR:
        text = std::string(direction_name(a[0])) + ", " + std::to_string(a[1]) + " times";
        break;
    case TASK_MOVE_TO:
        if (unit != nullptr && unit->x == a[0] && unit->y == a[1]) {
            text = "here";
        } else {
            // args[3] is the distance at which the move may end: 0 gives "5,6", 1 gives "adj 5,6"
            // and 3 gives "within 3 of 5,6".
            if (a[3] == 1)
                text = "adj ";
            else if (a[3] != 0)
                text = "within " + std::to_string(a[3]) + " of ";
            text += xy(a[0], a[1]);
        }
        break;
    case TASK_OCCUPY:
    case TASK_PICKUP: {
        // The task holds a unit's number, not a pointer, so the unit is looked up each time and
        // may no longer be found; then the number itself is shown.
        a_unit *other = find_unit(a[0]);
        if (other == nullptr)
            text = "unknown unit #" + std::to_string(a[0]);
        else if (task->type == TASK_PICKUP)
            text = medium_long_unit_handle(other);
        else
            text = std::string(medium_long_unit_handle(other)) + " " + named_position(other);
        break;
    }
    case TASK_PRODUCE:
        // The amounts are turned round: args[2] is written before the slash and args[1] after it.
        text = mtype_text(a[0]) + " (" + std::to_string(a[2]) + "/" + std::to_string(a[1]) + ")";
        break;
    case TASK_REPAIR:
        // Another value of args[0] leaves the text empty, and only the task's display name is
        // shown.
        if (a[0] == 1)
            text = "by active self-repair";
        else if (a[0] == 2)
            text = "by passive recovery";
        else if (a[0] == 3)
            text = "by auto-repair at " + xy(a[1], a[2]);
        break;
    case TASK_RESUPPLY: {
        text = a[0] == -1 ? std::string("all") : mtype_text(a[0]);
        // The place is left out both when args[1] is 0 and when no unit has that number.
        a_unit *at = a[1] != 0 ? find_unit(a[1]) : nullptr;
        if (at != nullptr)
            text += std::string(" at ") + short_unit_handle(at);
        break;
    }
    case TASK_SENTRY:
        text = "for " + std::to_string(a[0]) + " turns";
        break;
    default: {
        // For types without a case, each argument letter is put before its value: letters "xy"
        // with 3 and 4 give "raw x3,y4". The loop ends at the letters' end or after six arguments.
        text = "raw";
        const char *letters = taskdefns[task->type].argtypes;
        for (int i = 0; i < 6 && letters[i] != '\0'; ++i)
            text += std::string(i == 0 ? " " : ",") + letters[i] + std::to_string(a[i]);
        break;
    }
    }
    return text;
}

// The words of a goal of a type without a text of its own, one piece per
// argument letter.
std::string goal_pieces(const a_goal *goal)
{
    // The pieces carry their own blanks, so the order of the letters shapes the text. Letters
    // "xywh" with 3, 4, 5 and 5 give " 3,4 5x5", because y and h add no blank and so join the
    // piece before them.
    std::string text;
    const char *letters = goaldefns[goal->type].argtypes;
    for (int i = 0; i < 6 && letters[i] != '\0'; ++i) {
        int32_t v = goal->args[i];
        switch (letters[i]) {
        case 'S':
            text += " " + side_text(v, short_side_title);
            break;
        case 'U':
            text += std::string(" ") + unit_handle(nullptr, find_unit(v));
            break;
        case 'h':
            text += std::to_string(v);
            break;
        case 'm':
            text += v >= 0 && v < nummtypes ? std::string(" ") + m_type_name(v)
                                            : " m" + std::to_string(v) + "?";
            break;
        case 'u':
            text += is_unit_type(v) ? std::string(" ") + u_type_name(v)
                                    : " u" + std::to_string(v) + "?";
            break;
        case 'w':
            text += " " + std::to_string(v) + "x";
            break;
        case 'x':
            text += " " + std::to_string(v) + ",";
            break;
        case 'y':
            text += std::to_string(v);
            break;
        default:
            text += " " + std::to_string(v);
            break;
        }
    }
    return text;
}

std::string goal_text(const a_goal *goal)
{
    // This test also guards the lookups in goaldefns below and in goal_pieces, which use the type
    // as an index.
    if (goal == nullptr || goal->type < 0 || goal->type >= NUMGOALTYPES)
        return "null goal";
    const int32_t *a = goal->args;
    switch (goal->type) {
    case GOAL_OCCUPY: {
        a_unit *unit = find_unit(a[0]);
        if (unit == nullptr)
            return "Hold unknown unit #" + std::to_string(a[0]);
        return std::string("Hold ") + medium_long_unit_handle(unit) + " " + named_position(unit);
    }
    case GOAL_VICINITY_IS_HELD:
        return "Hold " + std::to_string(a[2]) + "x" + std::to_string(a[3]) + " area around "
               + xy(a[0], a[1]);
    case GOAL_KEEP_FORMATION: {
        std::string leader = unit_handle(nullptr, find_unit(a[0]));
        return " " + xy(a[1], a[2]) + " from " + leader + " (var " + std::to_string(a[3]) + ")";
    }
    default:
        // A goal whose tf is 0 gets "not " in front of its display name.
        return std::string(goal->tf ? "" : "not ") + goaldefns[goal->type].display_name
               + goal_pieces(goal);
    }
}

// The longest goal text a plan line shows.
constexpr size_t plan_goal_max = 255;

// The feature name buffer that feature_name_at answers.
std::string feature_name_buf;

}  // namespace

// The order runs clockwise, so the opposite of a direction is three places on. destination_desc
// relies on that, and location_desc indexes the table with the low bits of a wind.
const char *const dirnames[6] = {"NE", "E", "SE", "SW", "W", "NW"};

// Swapping with an empty string gives the memory back as well as clearing the text. A pointer that
// feature_name_at answered earlier must not be used after this.
void reset_status_text() { std::string().swap(feature_name_buf); }

void size_desc(char *buf, size_t size, a_unit *unit, int)
{
    std::string text;
    if (known_type(unit) && u_advanced(unit->type))
        text = "(" + std::to_string(unit->size) + ")";
    // Reached on every path, so the buffer holds an empty text when there is no unit or its type
    // is not advanced.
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
        // An incomplete unit shows its building progress in place of action points, such as "3/10
        // done", and the label is not used for it.
        text = std::to_string(unit->cp) + "/" + std::to_string(u_cp(unit->type)) + " done";
    } else if (unit->act != nullptr && u_acp(unit->type) > 0) {
        // Here the most is the initacp of the unit's own action state, not a figure of its type. A
        // complete unit without that state, or whose type has no action points, leaves the text
        // empty.
        text = std::string(label ? "ACP " : "") + value_of_most(unit->act->acp, unit->act->initacp);
    }
    copy_into(buf, size, text);
}

void cxp_desc(char *buf, size_t size, a_unit *unit, int label)
{
    std::string text;
    // A type whose most is 0 has no experience to show. The label starts with two blanks so that
    // the text can follow another on the same line.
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
    // -1 serves for a missing unit or one without extras, and a negative point value stored in the
    // extras is left out by the same test.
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
    // 0 tells the caller that this line is empty, as it is once the stored materials have run out.
    return text.empty() ? 0 : 1;
}

int tooling_desc(char *buf, size_t size, a_unit *unit)
{
    // 0 is answered only here; a unit that has a tooling array but nothing in it gives "No
    // tooling" and 1.
    if (!known_type(unit) || unit->tooling == nullptr) {
        copy_into(buf, size, "");
        return 0;
    }
    int tooled = 0;
    // The types are counted before anything is written, because their number decides how long the
    // names may be: below three the full type name, from three on the shortest unique one.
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
    // Without a circumference there is no latitude or longitude to work out, and the text stays
    // empty.
    if (world.circumference > 0) {
        int lat = 0, lon = 0;
        xy_to_latlong(x, y, xf, yf, &lat, &lon);
        // which is a set of bits: 2 asks for the latitude, 1 for the longitude, and 3 for both
        // with a blank between.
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
    // Falls back from the unit's own name to its type's name, and to "unit" when the type is not
    // valid.
    auto name_of = [](const a_unit *other) {
        return std::string(other->name != nullptr && other->name[0] != '\0'
                               ? other->name
                               : is_unit_type(other->type) ? u_type_name(other->type) : "unit");
    };
    auto at = [x, y]() { return " (" + std::to_string(x) + "," + std::to_string(y) + ")"; };
    // Comes before the lookups of units by cell, so these see only positions inside the area; one
    // outside is shown between question marks.
    if (!in_area(x, y)) {
        text = "?" + std::to_string(x) + "," + std::to_string(y) + "?";
        copy_into(buf, size, text);
        return;
    }
    a_unit *here = unit_at(x, y);
    // Only a unit of the given side is named. Another side's unit in the cell gives no hint of
    // itself, and the search goes on to the neighbours.
    if (here != nullptr && side != nullptr && here->side == side) {
        text = (here == unit ? std::string("self") : name_of(here)) + at();
        copy_into(buf, size, text);
        return;
    }
    // The first neighbouring cell with a unit of the side wins, in the order of dirnames. Without
    // a side the loop does not run and the plain coordinates are used.
    for (int dir = 0; dir < NUMDIRS && side != nullptr; ++dir) {
        int nx = 0, ny = 0;
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            continue;
        a_unit *near = unit_at(nx, ny);
        if (near == nullptr || near->side != side)
            continue;
        // The direction from that unit to the cell.
        const char *towards = dirnames[(dir + 3) % NUMDIRS];
        // A unit found to the east, direction 1, gives (1 + 3) % 6 = 4, so the text says the cell
        // lies "W of" it. For the moving unit itself the direction stands alone.
        text = near == unit ? std::string(towards) + at()
                            : std::string(towards) + " of " + name_of(near) + at();
        copy_into(buf, size, text);
        return;
    }
    text = std::to_string(x) + "," + std::to_string(y);
    // The height is written only with plain coordinates, and only when it is not 0.
    if (z != 0)
        text += "," + std::to_string(z);
    copy_into(buf, size, text);
}

void linear_desc(char *buf, size_t size, int x, int y)
{
    std::string text;
    if (area.aux_terrain != nullptr) {
        for (int t = 0; t < numttypes; ++t) {
            if (t_subtype(t) != 2 || !aux_terrain_defined(t) || aux_terrain_at(x, y, t) == 0)
                continue;
            // The first name brings " + " and later ones a comma, so the result can follow the
            // terrain's name directly and is empty when there is nothing to add.
            text += text.empty() ? " + " : ",";
            text += t_type_name(t);
        }
    }
    copy_into(buf, size, text);
}

const char *feature_desc(a_feature *feature, char *buf, size_t size)
{
    // The buffer is left untouched in this case.
    if (feature == nullptr)
        return nullptr;
    const char *name = feature->name;
    const char *type = feature->type_name;
    bool has_name = name != nullptr && name[0] != '\0';
    bool has_type = type != nullptr && type[0] != '\0';
    std::string text;
    if (!has_name && !has_type) {
        text = "anonymous feature";
    } else if (!has_name) {
        text = std::string("unnamed ") + type;
    } else if (strchr(name, '%') == nullptr) {
        // Answers the feature's own name and does not fill buf, so callers must use the returned
        // pointer rather than their buffer.
        return name;
    } else {
        // "%t" and "%T" stand for the type name; after the first "%T" every
        // replacement also capitalises the text so far.
        bool capitals = false;
        for (const char *p = name; *p != '\0'; ++p) {
            if (*p != '%') {
                text += *p;
                continue;
            }
            // A "%" at the very end has nothing to stand for and is dropped.
            if (p[1] == '\0')
                break;
            ++p;
            if (*p == 't' || *p == 'T') {
                capitals |= *p == 'T';
                // Without a type name the two characters vanish from the text.
                if (has_type) {
                    text += type;
                    // Works on the start of the whole text so far, not on the inserted word, so
                    // "%T of X" with type "forest" begins with the capitalised type.
                    if (capitals && !text.empty())
                        capitalize(text.data());
                }
            } else {
                // Another character after "%" is kept without the sign, so "%%" gives a single
                // "%".
                text += *p;
            }
        }
    }
    copy_into(buf, size, text);
    return buf;
}

const char *feature_name_at(int x, int y)
{
    if (area.features == nullptr || !in_area(x, y))
        return nullptr;
    a_feature *feature = find_feature(raw_feature_at(x, y));
    if (feature == nullptr)
        return nullptr;
    // Gives the string BUFSIZE writable bytes for feature_desc to fill. The answer points into
    // this string, so it holds only until the next call or reset_status_text.
    feature_name_buf.assign(BUFSIZE, '\0');
    const char *text = feature_desc(feature, feature_name_buf.data(), BUFSIZE);
    // feature_desc may have answered the feature's own name; copying it here makes the result come
    // from the same buffer in both cases.
    if (text != feature_name_buf.data())
        feature_name_buf = text;
    // Cuts the unused bytes, so the string's length agrees with its text.
    feature_name_buf.resize(strlen(feature_name_buf.c_str()));
    return feature_name_buf.c_str();
}

void location_desc(char *buf, size_t size, a_side *side, a_unit *unit, int u, int x, int y)
{
    std::string text;
    int t = terrain_at(x, y);
    const char *terrain = t >= 0 && t < numttypes ? t_type_name(t) : "?";
    char linear[BUFSIZE];
    linear_desc(linear, sizeof linear, x, y);
    bool unseen = false;
    // A carried unit is placed by its transport instead of the terrain, though the feature, height
    // and weather of the cell still follow.
    if (unit != nullptr && unit->transport != nullptr) {
        text = std::string("In ") + short_unit_handle(unit->transport);
    } else if (unit != nullptr || u >= 0) {
        text = std::string("In ") + terrain + linear;
    } else {
        // A side without a terrain view has seen every cell.
        unseen = side != nullptr && !side->see_all && !side_knows_terrain(side, x, y);
        text = unseen ? std::string("Unknown") : std::string("Empty ") + terrain + linear;
    }
    // For an unknown cell the feature, elevation, temperature and wind are held back with the
    // terrain, so that only the position is given.
    if (!unseen) {
        const char *feature = feature_name_at(x, y);
        if (feature != nullptr && feature[0] != '\0')
            text += std::string(" (") + feature + ")";
        if (area.elevations != nullptr)
            text += " (El " + std::to_string(elev_at(x, y)) + ")";
        if (area.temperatures != nullptr)
            text += " (T " + std::to_string(temperature_at(x, y)) + ")";
        if (area.winds != nullptr) {
            int wind = raw_wind_at(x, y);
            // The low three bits are the direction and the rest the force: a wind of 17 is force 2
            // and direction 1, giving " (W f2 E)".
            int force = wind >> 3;
            if (force == 0)
                text += " (W calm)";
            else
                text += " (W f" + std::to_string(force) + " " + direction_name(wind & 7) + ")";
        }
    }
    text += " at " + std::to_string(x) + "," + std::to_string(y);
    copy_into(buf, size, text);
}

void others_here_desc(char *buf, size_t size, a_unit *unit)
{
    std::string text;
    a_unit *first = unit != nullptr ? unit_at(unit->x, unit->y) : nullptr;
    // A unit alone in its cell gives an empty text, as the chain has no second member.
    if (first != nullptr && first->nexthere != nullptr) {
        a_type_count counts = count_chain(first);
        if (is_unit_type(unit->type))
            --(completed(unit) ? counts.complete : counts.incomplete)[unit->type];
        text = count_entries(counts) + " here also";
    }
    copy_into(buf, size, text);
}

void occupants_desc(char *buf, size_t size, a_unit *unit)
{
    std::string text;
    if (unit != nullptr && unit->occupant != nullptr)
        text = "Occs " + count_entries(count_chain(unit->occupant));
    copy_into(buf, size, text);
}

void task_desc(char *buf, size_t size, a_side *side, a_unit *unit, a_task *task)
{
    std::string text;
    if (task != nullptr && task->type >= 0 && task->type < NUMTASKTYPES) {
        text = std::string(taskdefns[task->type].display_name) + " "
               + task_words(side, unit, task);
        // In debugging, the times the task was run are added, and its retries when there were any.
        if (Debug) {
            text += " x " + std::to_string(task->execnum);
            if (task->retrynum > 0)
                text += " fail " + std::to_string(task->retrynum);
        }
    }
    copy_into(buf, size, text);
}

char *goal_desc(char *buf, size_t size, a_goal *goal)
{
    copy_into(buf, size, goal_text(goal));
    return buf;
}

void plan_desc(char *buf, size_t size, a_unit *unit)
{
    std::string text;
    a_plan *plan = unit != nullptr ? unit->plan : nullptr;
    if (plan != nullptr) {
        text = std::string("Plan: ")
               + (plan->type >= 0 && plan->type < NUMPLANTYPES ? plantypenames[plan->type] : "?");
        // Several flags may hold at once, and their words are joined in this order. " NoAI" is the
        // one shown when its field is 0.
        const std::pair<bool, const char *> flags[] = {
            {plan->waitingfortasks != 0, " Waiting"},
            {plan->asleep != 0, " Asleep"},
            {plan->reserve != 0, " Reserve"},
            {plan->delayed != 0, " Delay"},
            {plan->aicontrol == 0, " NoAI"},
            {plan->supply_is_low != 0, " SupplyLow"},
            {plan->wait_transport != 0, " WaitingForTransport"},
        };
        for (const auto &flag : flags)
            if (flag.first)
                text += flag.second;
        // The cut at plan_goal_max keeps one long goal from crowding out the formation and the
        // count of tasks that come after it.
        if (plan->goal != nullptr)
            text += ". Goal: " + goal_text(plan->goal).substr(0, plan_goal_max);
        if (plan->formation != nullptr)
            text += ". Formation: " + goal_text(plan->formation).substr(0, plan_goal_max);
        int tasks = 0;
        for (a_task *task = plan->tasks; task != nullptr; task = task->next)
            ++tasks;
        // A plan without tasks says nothing of them, and one task is written without the plural
        // "s".
        if (tasks > 0)
            text += ". " + std::to_string(tasks) + " task" + (tasks == 1 ? "" : "s");
        text += ".";
    }
    copy_into(buf, size, text);
}
