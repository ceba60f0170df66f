// Sides: making them, finding them, their default colours, the rules by
// which one side controls, trusts and sees another's units, designer mode,
// the setters of the command layer, messages, revealing and the doctrine
// command.  Players, doctrines and standing orders are in world/player.cc.
//
// Control of a unit may depend on control of the units around it, which may
// depend on the first; a mark per unit being decided cuts such cycles.
#include "world/side.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "net/net.h"
#include "plans/plan.h"
#include "text/nlang.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// The independents' record comes first and the other sides follow in the order create_side made
// them. Walks of the list therefore meet the independents too, as does side_n(0).
a_side *sidelist = nullptr;
a_side *lastside = nullptr;
a_side *indepside = nullptr;
// Counts the sides without the independents; numtotsides counts them as well once create_side has
// filled in their record.
int numsides = 0;
int numtotsides = 0;
// Zero means that the independents' record has not been filled in yet, and create_side takes that
// as its sign to fill it in instead of making a new side.
int nextsideid = 0;

Assign assignments[MAXSIDES + 1];

const char *const default_colornames[NUMDEFAULTCOLORS] = {
    "lemon-chiffon", "blue", "red", "yellow", "green", "dark-orange",
    "deep-pink", "cyan", "purple", "tomato", "violet", "dodger-blue",
    "light-sea-green", "rosy-brown", "slate-blue", "firebrick",
};
// Nonzero while a side holds the colour at the same index. Entry 0 stays clear, because that
// colour goes to the independents without being drawn.
int16_t default_color_used[NUMDEFAULTCOLORS];

int numdesigners = 0;
// Set when a side first becomes a designer and kept when it stops being one; reset_side clears it.
int compromised = 0;
// For each unit type, the longest range from which some type can control it, or -1 if there is
// none. Made by side_controls_unit when first needed and kept until reset_side.
int16_t *max_control_ranges = nullptr;
// The side and the unit that remote_controller_at asks about. The search callback receives just a
// position, so controlled_through_others passes the rest through these two and puts the old values
// back afterwards.
a_side *tmpside = nullptr;
a_unit *tmpunit = nullptr;
// Once nonzero, side_sees_unit answers yes for every unit, whoever owns it.
int endofgame = 0;

namespace {

// Units whose control is being decided further up the current call.
std::unordered_set<const a_unit *> deciding;
// Controller checks made by the outermost question under way, and whether
// it ran past max_control_checks.
int control_checks = 0;
bool control_budget_spent = false;

// Zero-filled arrays of n entries; at least one entry is made, so that an
// array is never a null that reads as "not made".
template <typename T> T *new_array(int n)
{
    return static_cast<T *>(xmalloc(sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)));
}

bool present(const char *text)
{
    return text != nullptr && text[0] != '\0';
}

// Texts set on a side live with the game: they go back in the engine's
// reset, whatever else points at them by then.
const char *stored_copy(const char *text)
{
    return text != nullptr ? copy_game_text(text) : nullptr;
}

// Hands out the first free colour from index 1 up and marks it used until return_default_colorname
// gives it back. When all are taken the answer is "black", which has no entry to mark, so several
// sides may share it. The names are constants and must not be freed.
const char *draw_default_color(bool independents)
{
    if (independents)
        return default_colornames[0];
    for (int i = 1; i < NUMDEFAULTCOLORS; ++i) {
        if (!default_color_used[i]) {
            default_color_used[i] = 1;
            return default_colornames[i];
        }
    }
    return "black";
}

bool known_unit_type(int u)
{
    return u >= 0 && u < numutypes;
}

// The first index of uu_control_range is the controlling type, the second the controlled one. If
// types 0, 1 and 2 control type 5 at ranges -1, 3 and 1, the entry for 5 becomes 3. An entry of -1
// lets side_controls_unit give up without looking at any neighbour.
void compute_max_control_ranges()
{
    max_control_ranges = new_array<int16_t>(numutypes);
    for (int u2 = 0; u2 < numutypes; ++u2) {
        int best = -1;
        for (int u1 = 0; u1 < numutypes; ++u1)
            if (uu_control_range(u1, u2) > best)
                best = uu_control_range(u1, u2);
        max_control_ranges[u2] = static_cast<int16_t>(best);
    }
}

// Whether the side controls c and c's chance of control (from the table
// read by chance) comes up.
bool controller_rolls(a_side *side, a_unit *c, a_unit *unit, int (*chance)(int, int))
{
    if (control_budget_spent)
        return false;
    // The count goes up before the comparison, so exactly max_control_checks checks are carried
    // out and the next one sets the flag. From then on each check still pending further up the
    // call answers no at once, which unwinds the recursion quickly.
    if (++control_checks > max_control_checks) {
        control_budget_spent = true;
        return false;
    }
    // This closes the recursion: the would-be controller may itself need a controller, so the
    // question goes back to side_controls_unit with that unit marked in deciding.
    if (!side_controls_unit(side, c))
        return false;
    // The chance is rolled afresh on each call, so asking twice about the same unit can give two
    // answers.
    return probability(chance(c->type, unit->type)) != 0;
}

// Callback for search_around, returning 1 to report a cell that holds a controller. It reads its
// side and unit from tmpside and tmpunit, which must be set before the search.
int remote_controller_at(int x, int y)
{
    // The unit's own cell and its neighbours have been tried already with their own chance tables;
    // trying them here would give those controllers a second roll.
    if (distance(x, y, tmpunit->x, tmpunit->y) < 2)
        return 0;
    for (a_unit *c = unit_at(x, y); c != nullptr; c = c->nexthere) {
        if (controller_rolls(tmpside, c, tmpunit, uu_control))
            return 1;
    }
    return 0;
}

// Marks the unit as being decided for as long as it lives.
class deciding_mark {
  public:
    // Tied to a scope so that the mark goes away on each of the several returns of
    // controlled_through_others. A mark left behind would make the unit uncontrollable through
    // others and keep deciding from ever being empty.
    explicit deciding_mark(const a_unit *unit) : unit_(unit) { deciding.insert(unit); }
    ~deciding_mark() { deciding.erase(unit_); }
    // A copy would erase the mark when it died, while the original was still in use.
    deciding_mark(const deciding_mark &) = delete;
    deciding_mark &operator=(const deciding_mark &) = delete;

  private:
    const a_unit *unit_;
};

// A decimal number as atoi reads it, saturated instead of overflowing.
int32_t decimal_value(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The value is held at 2147483648, one above INT32_MAX, so the next multiplication by ten
        // cannot overflow 64 bits. That extra one lets "-99999999999" end as -2147483648, which
        // fits, while the same digits without the sign are cut to 2147483647 below.
        if (value > INT32_MAX)
            value = (int64_t)INT32_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t parse_decimal(const char *text)
{
    return text != nullptr ? decimal_value(text) : 0;
}

// ---- Making and finding sides ----

void init_sides()
{
    // A second start without a reset makes the sides anew.
    free_sides_and_players();
    // The record goes on the list at once but is not counted. With nextsideid at 0, the first
    // create_side call fills in this same record.
    a_side *side = new_array<a_side>(1);
    // The independents' record is filled in when the first side is made;
    // until then its forms are empty lists, so that it may be walked.
    side->symbol = side->instructions = side->raw_scores = lispnil;
    side->ai_data = side->ui_data = side->units = lispnil;
    side->player_id = -1;
    sidelist = lastside = indepside = side;
    numtotsides = numsides = nextsideid = 0;
    numplayers = nextplayerid = 0;
    for (Assign &row : assignments)
        row = Assign{};
    next_doctrine_id = 1;
    forget_players_and_doctrines();
}

// Whatever the game's setting says, the result lies between 1 and MAXSIDES. The per-side arrays
// have MAXSIDES + 1 entries, so every number up to this limit is a valid index.
int side_limit()
{
    return std::clamp(g_sides_max(), 1, MAXSIDES);
}

// The first call fills in the independents and returns their record; each later call makes and
// appends a new side. Returns null when the limit is reached, so callers must check the result.
a_side *create_side()
{
    if (numsides >= side_limit()) {
        run_error("Cannot have more than %d sides total!", side_limit());
        return nullptr;
    }
    if (numutypes < 1)
        run_error("Unit types must be defined before defining sides!");
    if (indepside == nullptr) {
        // Sides made before the side world was started: the independents'
        // record is made here, leaving the players and doctrines alone.
        indepside = new_array<a_side>(1);
        sidelist = lastside = indepside;
        numtotsides = numsides = nextsideid = 0;
    }
    a_side *side;
    bool independents = (nextsideid == 0);
    if (independents) {
        // These texts are constants and later ones come from the game text store, so
        // free_side_record leaves all of a side's texts alone.
        side = indepside;
        side->name = "Independents";
        side->noun = "Independent";
        side->plural_noun = "Independents";
        side->adjective = "independent";
        side->color = "black,black,white";
        side->emblem_name = "none";
    } else {
        side = new_array<a_side>(1);
        ++numsides;
    }
    if (independents) {
        side->id = nextsideid++;
    } else {
        // Numbers a side already carries are skipped; past the limit the
        // lowest free number is taken, so that no side number ever indexes
        // past a per-side array or mask.
        int n = nextsideid;
        // With a limit of 7, nextsideid at 3 and numbers 3 and 4 already in use, the side gets 5
        // and nextsideid becomes 6. The new side is not on the list yet, so side_n cannot find it
        // here.
        while (n <= side_limit() && side_n(n) != nullptr)
            ++n;
        if (n > side_limit()) {
            // The search stops at the limit without testing that number. It need not: fewer sides
            // than the limit were there when the call began, so if all lower numbers are taken the
            // last one is free. nextsideid stays as it is.
            for (n = 1; n < side_limit() && side_n(n) != nullptr; ++n) {
            }
        } else {
            nextsideid = n + 1;
        }
        side->id = n;
    }
    side->ingame = 1;
    // Arrays per side hold every possible side number, whatever the
    // current limit, so no side number read later can index past them.
    side->trusts = new_array<int16_t>(MAXSIDES + 1);
    side->trades = new_array<int16_t>(MAXSIDES + 1);
    // From here on many arrays are indexed by unit type and sized by numutypes, so the number of
    // types must not change between making a side and freeing it.
    side->next_numbers = new_array<int16_t>(numutypes);
    side->tech = new_array<int16_t>(numutypes);
    side->init_tech = new_array<int16_t>(numutypes);
    side->unit_counts = new_array<int16_t>(numutypes);
    side->default_color = draw_default_color(independents);
    if (!independents)
        side->emblem_name = side->default_color;
    for (int u = 0; u < numutypes; ++u)
        side->next_numbers[u] = 1;
    side->priority = -1;
    side->autofinish = 1;
    side->willingtosave = 1;
    side->symbol = lispnil;
    side->instructions = lispnil;
    side->raw_scores = lispnil;
    side->ai_data = lispnil;
    side->ui_data = lispnil;
    side->units = lispnil;
    // The start stays at -1 until calc_start_xy finds a unit in play or a setter gives a position.
    side->startx = side->starty = -1;
    // No player named yet; 0 is a player's id like any other.
    side->player_id = -1;
    side->init_center_x = side->init_center_y = -1;
    side->gain_counts = new_array<int16_t>(numutypes * 4);
    side->loss_counts = new_array<int16_t>(numutypes * 7);
    // Only the outer arrays are made here. The rows start as null, which free_side_record can pass
    // to free as they are.
    side->attack_stats = new_array<int32_t *>(numutypes);
    side->hit_stats = new_array<int32_t *>(numutypes);
    side->prefixarg = -1;
    // Without advances these arrays stay null, so code that reads them must depend on numatypes or
    // test for null.
    if (numatypes > 0) {
        side->advances_done = new_array<int16_t>(numatypes);
        side->canresearch = new_array<int16_t>(numatypes);
        side->current_advance = -3;
        side->autoresearch = 0;
    }
    side->canbuild = new_array<int16_t>(numutypes);
    side->cancarry = new_array<int16_t>(numutypes);
    side->candevelop = new_array<int16_t>(numutypes);
    if (nummtypes > 0) {
        side->treasury = new_array<int32_t>(nummtypes);
        for (int m = 0; m < nummtypes; ++m) {
            // A material without a treasury keeps an amount of 0, and so do all the independents'
            // materials unless the game gives them a treasury.
            if (m_treasury(m) && (!independents || g_indepside_has_treasury()))
                side->treasury[m] = m_initial_treasury(m);
        }
        side->c_rates = new_array<int16_t>(nummtypes);
        // The rates come from the last material that converts into any.
        int row = -1;
        for (int m = 0; m < nummtypes; ++m)
            for (int n = 0; n < nummtypes; ++n)
                if (mm_conversion(m, n) > 0)
                    row = m;
        // If nothing converts into anything, row is still -1 and all rates stay 0.
        if (row >= 0)
            for (int n = 0; n < nummtypes; ++n)
                side->c_rates[n] = static_cast<int16_t>(mm_conversion_default(row, n));
    }
    side->next = nullptr;
    // The independents are already the head of the list; appending them again would link the
    // record to itself and make every walk endless.
    if (!independents) {
        lastside->next = side;
        lastside = side;
    }
    init_side_unithead(side);
    ++numtotsides;
    return side;
}

// Accepts null and half-built records, since members never made are null. It does not unlink the
// side, so the caller must fetch the next pointer beforehand.
void free_side_record(a_side *side)
{
    if (side == nullptr)
        return;
    // The rows go before the arrays that point to them, which are freed in the loop below.
    // numutypes must still be the count the arrays were made with.
    for (int u = 0; u < numutypes; ++u) {
        if (side->attack_stats != nullptr)
            free(side->attack_stats[u]);
        if (side->hit_stats != nullptr)
            free(side->hit_stats[u]);
    }
    for (void *array : {static_cast<void *>(side->trusts), static_cast<void *>(side->trades),
                        static_cast<void *>(side->next_numbers), static_cast<void *>(side->tech),
                        static_cast<void *>(side->init_tech), static_cast<void *>(side->unit_counts),
                        static_cast<void *>(side->gain_counts),
                        static_cast<void *>(side->loss_counts),
                        static_cast<void *>(side->attack_stats),
                        static_cast<void *>(side->hit_stats),
                        static_cast<void *>(side->advances_done),
                        static_cast<void *>(side->canresearch), static_cast<void *>(side->canbuild),
                        static_cast<void *>(side->cancarry), static_cast<void *>(side->candevelop),
                        static_cast<void *>(side->treasury), static_cast<void *>(side->c_rates),
                        static_cast<void *>(side->unit_namers),
                        static_cast<void *>(side->doctrines), static_cast<void *>(side->scores),
                        static_cast<void *>(side->type_allowed),
                        static_cast<void *>(side->start_with),
                        static_cast<void *>(side->action_priorities),
                        static_cast<void *>(side->already_seen),
                        static_cast<void *>(side->already_seen_independent)})
        free(array);
    free_side_view_layers(side);
    free_unit_vector(side->actionvector);
    free_standing_orders(side);
    free(side);
}

// Matches by text from index 1 up, so a side that was given "black" because the colours had run
// out frees nothing.
void return_default_colorname(a_side *side)
{
    if (side == nullptr || side->default_color == nullptr)
        return;
    for (int i = 1; i < NUMDEFAULTCOLORS; ++i) {
        if (default_color_used[i] && strcmp(default_colornames[i], side->default_color) == 0) {
            default_color_used[i] = 0;
            return;
        }
    }
}

// Makes the side's unit list as a ring around a dummy head. An empty ring is a head linked to
// itself, which is what side_has_units tests. A second call keeps the existing ring.
void init_side_unithead(a_side *side)
{
    if (side == nullptr || side->unithead != nullptr)
        return;
    a_unit *head = create_bare_unit(0);
    // The head names its side, so that a walk that meets it can tell.
    head->side = side;
    head->next = head;
    head->prev = head;
    side->unithead = head;
}

bool side_has_units(a_side *side)
{
    return side != nullptr && side->unithead != nullptr && side->unithead->next != side->unithead;
}

// Fills gaps only, so it can be called again without disturbing doctrines already assigned.
void init_doctrine(a_side *side)
{
    if (side == nullptr)
        return;
    if (side->default_doctrine == nullptr)
        side->default_doctrine = new_doctrine(0);
    if (side->doctrines == nullptr)
        side->doctrines = new_array<a_doctrine *>(numutypes);
    // Types without a doctrine of their own share one record. Changing it through one type, as
    // set_doctrine can, changes it for all types that still point to it.
    for (int u = 0; u < numutypes; ++u)
        if (side->doctrines[u] == nullptr)
            side->doctrines[u] = side->default_doctrine;
}

// Gives a side without a self unit the first one in its list that is of a fitting type, in play
// and complete. If none qualifies the side stays without, and a later call may still find one.
void init_self_unit(a_side *side)
{
    if (!g_self_required() || side == nullptr || side == indepside || side->self_unit != nullptr)
        return;
    a_unit *found = nullptr;
    for_side_units(side, [&](a_unit *unit) {
        // The walk visits every unit, so the test on found is what keeps the first match from
        // being replaced by later ones.
        if (found == nullptr && known_unit_type(unit->type) && u_can_be_self(unit->type) &&
            in_play(unit) && completed(unit))
            found = unit;
    });
    if (found != nullptr)
        side->self_unit = found;
}

void set_side_self_unit(a_side *side, a_unit *unit)
{
    if (side == nullptr || unit == nullptr || !in_play(unit))
        return;
    // A self unit still in play may be replaced only if its type allows it. Once it has left play,
    // that restriction no longer applies.
    a_unit *self = side->self_unit;
    if (self != nullptr && in_play(self) && !u_self_changeable(self->type))
        return;
    side->self_unit = unit;
}

// Takes the average position of the units in play, with sums in 64 bits. With no such units the
// old start is kept, which also avoids a division by zero.
void calc_start_xy(a_side *side)
{
    int64_t sumx = 0, sumy = 0, n = 0;
    for_side_units(side, [&](a_unit *unit) {
        if (in_play(unit)) {
            sumx += unit->x;
            sumy += unit->y;
            ++n;
        }
    });
    if (n == 0)
        return;
    side->starty = static_cast<int16_t>(sumy / n);
    int64_t x = sumx / n;
    // The remainder of a negative number is negative in C++, so 256 widths are added first. With a
    // width of 100, an average of -5 becomes 25595 and then 95.
    if (area.xwrap)
        x = (x + 256 * static_cast<int64_t>(area.width)) % area.width;
    side->startx = static_cast<int16_t>(x);
}

int side_number(a_side *side)
{
    return side != nullptr ? side->id : -1;
}

// Walks the list, because sides are not stored by number. Gives null for a number no side carries,
// which create_side uses to find a free one.
a_side *side_n(int n)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->id == n)
            return side;
    return nullptr;
}

// Compares exactly, including case, and returns the first side in list order with a match. The
// long and short names are not searched.
a_side *find_side_by_name(const char *text)
{
    if (!present(text))
        return nullptr;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        for (const char *name : {side->name, side->noun, side->plural_noun, side->adjective})
            if (present(name) && strcmp(name, text) == 0)
                return side;
    }
    return nullptr;
}

a_side *parse_side_spec(const char *text)
{
    // Text that starts with a digit is taken as a number and never looked up as a name, so "3rd"
    // means side 3. Zero is refused below, which leaves the independents reachable by name only.
    if (text != nullptr && isdigit(static_cast<unsigned char>(text[0]))) {
        int32_t n = parse_decimal(text);
        if (n <= 0 || n > numsides)
            return nullptr;
        return side_n(n);
    }
    return find_side_by_name(text);
}

// ---- Control, trust and seeing ----

bool side_controls_side(a_side *side, a_side *side2)
{
    // Control goes one step: a side controlled by a side that is itself controlled does not count.
    // The last test keeps a null side from matching every side whose controlled_by is null.
    return side == side2 || (side2 != nullptr && side2->controlled_by == side && side != nullptr);
}

static bool controlled_through_others(a_side *side, a_unit *unit, int range);

// Goes from cheap answers to costly ones: designer and debugging, then ownership, type and tech,
// then direct control, and last the search for a controlling unit nearby. The search rolls
// chances, so its result is not fixed.
bool side_controls_unit(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return false;
    if (side != nullptr && side->designer)
        return true;
    // Debugging lets a player command anything, but only in a game that no
    // other copy runs in step with this one.
    if ((Debug || DebugG || DebugM) && !networked_game())
        return true;
    if (!side_controls_side(side, unit->side))
        return false;
    int u = unit->type;
    if (!known_unit_type(u))
        return false;
    // The level that counts is that of the side owning the unit, not of the side asking, so a
    // controlling side cannot use its own tech to command another's units.
    if (unit->side != nullptr && unit->side->tech != nullptr && unit->side->tech[u] < u_tech_to_use(u))
        return false;
    if (u_direct_control(u) || (side != nullptr && unit == side->self_unit))
        return true;
    // A unit already being decided further up cannot control itself
    // through others.
    if (deciding.count(unit) != 0)
        return false;
    if (max_control_ranges == nullptr)
        compute_max_control_ranges();
    int range = max_control_ranges[u];
    if (range < 0 || !in_area(unit->x, unit->y))
        return false;
    // An empty set means that this is the outermost question. Only here is the budget reset and
    // the warning given; a nested question that reset the count would let the recursion run
    // without bound.
    if (deciding.empty()) {
        control_checks = 0;
        control_budget_spent = false;
        bool controls = controlled_through_others(side, unit, range);
        if (control_budget_spent) {
            run_warning("More than %d controller checks deciding whether a side controls %s, "
                        "answering no",
                        max_control_checks, unit_desig(unit));
            controls = false;
        }
        control_budget_spent = false;
        return controls;
    }
    return controlled_through_others(side, unit, range);
}

// Whether a unit that the side may control through others is controlled by
// a unit in its cell, next to it or in range.
static bool controlled_through_others(a_side *side, a_unit *unit, int range)
{
    deciding_mark mark(unit);
    for (a_unit *c = unit_at(unit->x, unit->y); c != nullptr; c = c->nexthere) {
        if (c != unit && controller_rolls(side, c, unit, uu_control_at))
            return true;
    }
    if (range >= 1) {
        for (int dir = 0; dir < 6; ++dir) {
            int nx, ny;
            if (!interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny))
                continue;
            for (a_unit *c = unit_at(nx, ny); c != nullptr; c = c->nexthere) {
                if (controller_rolls(side, c, unit, uu_control_adj))
                    return true;
            }
        }
    }
    if (range >= 2) {
        // The search can lead back into this function for another unit, which sets both variables
        // again. Without restoring them, the outer search would go on with the inner one's unit.
        a_side *saved_side = tmpside;
        a_unit *saved_unit = tmpunit;
        tmpside = side;
        tmpunit = unit;
        int rx, ry;
        int found = search_around(unit->x, unit->y, range, remote_controller_at, &rx, &ry, 1);
        tmpside = saved_side;
        tmpunit = saved_unit;
        return found != 0;
    }
    return false;
}

bool side_sees_unit(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return false;
    if (side != nullptr && (side->see_all || side->show_all))
        return true;
    if (side_controls_side(side, unit->side))
        return true;
    // Trust runs from the unit's owner to the viewer: a side sees the units of those that trust
    // it, not of those it trusts.
    if (trusted_side(unit->side, side))
        return true;
    return endofgame != 0;
}

// Asks whether the side has a view of this unit, even a remembered one. A view in the unit's cell
// counts if both type and side match, so an outdated image of something else does not.
bool side_sees_image(a_side *side, a_unit *unit)
{
    if (side == nullptr) {
        run_error("NULL side to side_sees_image");
        return false;
    }
    if (unit == nullptr)
        return false;
    if (side->see_all || side->show_all || side_controls_side(side, unit->side))
        return true;
    for (a_unit_view *view = unit_view_at(side, unit->x, unit->y); view != nullptr;
         view = unit_view_next(side, unit->x, unit->y, view)) {
        if (view->type == unit->type && side_n(view->siden) == unit->side)
            return true;
    }
    return false;
}

// False for a unit with nothing inside, so a yes also tells the caller that there is an occupant.
bool occupants_visible(a_side *side, a_unit *unit)
{
    if (unit == nullptr || unit->occupant == nullptr)
        return false;
    return (side != nullptr && side->see_all) || side_sees_unit(side, unit) ||
           (known_unit_type(unit->type) && u_see_occupants(unit->type)) ||
           side_owns_occupant(side, unit);
}

// Trust is one-way and is read from side1's array, so swapping the arguments may change the
// answer. A side trusts itself, and a null on one side alone gives 0. Other results are the stored
// value, not necessarily 1.
int trusted_side(a_side *side1, a_side *side2)
{
    if (side1 == side2)
        return 1;
    if (side1 == nullptr || side2 == nullptr || side1->trusts == nullptr)
        return 0;
    if (side2->id < 0 || side2->id > MAXSIDES)
        return 0;
    return side1->trusts[side2->id];
}

// Anyone side1 does not trust is an enemy, a null side included. There is no neutral state between
// this and allied_side.
bool enemy_side(a_side *side1, a_side *side2)
{
    return !trusted_side(side1, side2);
}

bool allied_side(a_side *side1, a_side *side2)
{
    return trusted_side(side1, side2) != 0;
}

// Sets one direction only; mutual trust takes a second call with the sides swapped.
void set_trust(a_side *side, a_side *side2, int val)
{
    if (side == nullptr || side2 == nullptr || side == side2 || side->trusts == nullptr)
        return;
    if (side2->id < 0 || side2->id > MAXSIDES)
        return;
    // Returning on an unchanged value keeps the players from getting the same notice twice.
    if (side->trusts[side2->id] == val)
        return;
    side->trusts[side2->id] = static_cast<int16_t>(val);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (!active_display(s))
            continue;
        notify(s, "%s %s %s", side_name(side), val ? "now trusts" : "no longer trusts",
               side_name(side2));
        update_side_display(s, side, 0);
        update_side_display(s, side2, 1);
    }
}

// Here side is the one controlled and side2 the controller. A side that already has a controller
// cannot be taken over until that controller releases it, and a release by any other side is
// ignored.
void set_controlled_by(a_side *side, a_side *side2, int flag)
{
    if (side == nullptr || side2 == nullptr || side == side2)
        return;
    if (flag) {
        if (side->controlled_by != nullptr)
            return;
        side->controlled_by = side2;
    } else {
        if (side->controlled_by != side2)
            return;
        side->controlled_by = nullptr;
    }
    // Both titles may share one phrase buffer.
    std::string controller = short_side_title(side2);
    std::string controlled = short_side_title(side);
    notify_all("%s%s control%s %s now.", controller.c_str(), flag ? "" : " no longer",
               short_side_title_plural_p(side2) ? "" : "s", controlled.c_str());
}

// ---- Sums over the side's units ----

namespace {

// Leaves out units without hit points or without an act record, so pick may read unit->act without
// a test.
template <typename F> int sum_acp(a_side *side, F pick)
{
    int64_t sum = 0;
    for_side_units(side, [&](a_unit *unit) {
        if (unit->hp > 0 && unit->act != nullptr)
            sum += pick(unit);
    });
    return static_cast<int>(sum);
}

}  // namespace

int side_initacp(a_side *side)
{
    return sum_acp(side, [](a_unit *unit) { return unit->act->initacp; });
}

int side_acp(a_side *side)
{
    return sum_acp(side, [](a_unit *unit) { return unit->act->acp; });
}

// Counts the points of units whose plan is asleep or in reserve; a unit without a plan adds 0.
int side_acp_reserved(a_side *side)
{
    return sum_acp(side, [](a_unit *unit) {
        a_plan *plan = unit->plan;
        return (plan != nullptr && (plan->asleep || plan->reserve)) ? unit->act->acp : 0;
    });
}

// True as soon as one side, the independents included, is below the maximum for one unit type.
bool using_tech_levels()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->tech == nullptr)
            continue;
        for (int u = 0; u < numutypes; ++u)
            if (side->tech[u] < u_tech_max(u))
                return true;
    }
    return false;
}

// Just clears the flag. The record stays on the list, so its number and pointers to it remain
// valid.
void remove_side_from_game(a_side *side)
{
    if (side == nullptr)
        return;
    side->ingame = 0;
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        update_side_display(s, side, 1);
}

void update_side_display_all_sides(a_side *side, int rightnow)
{
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (s->ui != nullptr || s->remote_ui != nullptr)
            update_side_display(s, side, rightnow);
}

// ---- Setters ----

namespace {

// The field is passed as a member pointer so that all the text setters share this code. The old
// text is not freed here, since it belongs to the game's store, and a null text sets the field to
// null.
void set_side_text(a_side *side, const char *a_side::*field, const char *text)
{
    if (side == nullptr)
        return;
    side->*field = stored_copy(text);
    update_side_display_all_sides(side, 1);
}

}  // namespace

// The first side is ignored, in this and the other text setters below. Name, noun, plural noun and
// adjective are also what find_side_by_name searches, so changing one changes how the side can be
// addressed.
void set_side_name(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::name, text);
}

void set_side_longname(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::long_name, text);
}

void set_side_shortname(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::short_name, text);
}

void set_side_noun(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::noun, text);
}

void set_side_pluralnoun(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::plural_noun, text);
}

void set_side_adjective(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::adjective, text);
}

void set_side_emblemname(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::emblem_name, text);
}

void set_side_colorscheme(a_side *, a_side *side, const char *text)
{
    set_side_text(side, &a_side::color, text);
}

void set_autofinish(a_side *side, int value)
{
    if (side != nullptr)
        side->autofinish = static_cast<int16_t>(value);
}

void set_autoresearch(a_side *side, int value)
{
    if (side != nullptr)
        side->autoresearch = static_cast<int16_t>(value);
}

void set_side_research(a_side *side, int a)
{
    if (side != nullptr)
        side->current_advance = static_cast<int16_t>(a);
}

void set_side_startx(a_side *side, int x)
{
    if (side != nullptr)
        side->startx = static_cast<int16_t>(x);
}

void set_side_starty(a_side *side, int y)
{
    if (side != nullptr)
        side->starty = static_cast<int16_t>(y);
}

void set_willing_to_save(a_side *side, int flag)
{
    if (side == nullptr || side->willingtosave == flag)
        return;
    side->willingtosave = static_cast<int16_t>(flag);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (!active_display(s))
            continue;
        notify(s, "%s is%s willing to save the game.", side_name(side), flag ? "" : " not");
        update_side_display(s, side, 1);
    }
}

void set_willing_to_draw(a_side *side, int flag)
{
    if (side == nullptr || side->willingtodraw == flag)
        return;
    side->willingtodraw = static_cast<int16_t>(flag);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (!active_display(s))
            continue;
        notify(s, "%s is%s willing to declare the game a draw.", side_name(side),
               flag ? "" : " not");
        update_side_display(s, side, 1);
    }
}

// ---- Designer mode ----

namespace {

void tell_designer(a_side *side) { notify_all("%s IS NOW A DESIGNER.", short_side_title(side)); }

}  // namespace

// Makes the side see everything and, through side_controls_unit, command every unit. The early
// return for a side that is already a designer keeps numdesigners correct.
void become_designer(a_side *side)
{
    if (side == nullptr || side->designer)
        return;
    side->designer = 1;
    ++numdesigners;
    compromised = 1;
    if (!side->see_all)
        side->may_set_show_all = 1;
    side->show_all = 1;
    update_everything();
    tell_designer(side);
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        update_side_display(s, side, 1);
}

void tell_designers()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->designer)
            tell_designer(side);
}

void become_nondesigner(a_side *side)
{
    if (side == nullptr || !side->designer)
        return;
    side->designer = 0;
    --numdesigners;
    side->may_set_show_all = 0;
    // Falls back to what the side could see by right: a side with see_all keeps the full view, any
    // other loses it.
    side->show_all = side->see_all;
    update_everything();
    notify_all("%s is no longer a designer.", short_side_title(side));
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        update_side_display(s, side, 1);
}

// ---- Messages and revealing ----

void send_message(a_side *side, int32_t mask, const char *text)
{
    // A null sender is treated as side 0 when working out its own bit.
    int32_t own = side_bit(side != nullptr ? side->id : 0);
    if (mask == 0 || !present(text)) {
        notify(side, "You say nothing.");
        return;
    }
    // Applies when the mask names the sender alone. If others are named too, the message goes out
    // and the delivery loop skips the sender.
    if (mask == own) {
        notify(side, "You mumble to yourself.");
        return;
    }
    if (mask == ALLSIDES) {
        notify(side, "You broadcast \"%s\" to all.", text);
    } else {
        char buf[BUFSIZE + 1];
        notify(side, "You send \"%s\" to \"%s\".", text, sidemask_desc(buf, BUFSIZE, mask));
    }
    a_side *sender = side;
    // The prefix must be followed by something: "(anon)hello" arrives as "hello" with a null
    // sender, while "(anon)" alone is sent as ordinary text under the sender's name. The sender's
    // own confirmation above still shows the prefix.
    if (strlen(text) > 6 && strncmp(text, "(anon)", 6) == 0) {
        text += 6;
        sender = nullptr;
    }
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (s != side && (mask & side_bit(s->id)) != 0)
            receive_message(s, sender, text);
    }
}

void receive_message(a_side *side, a_side *sender, const char *text)
{
    if (side == nullptr || text == nullptr)
        return;
    // A message of exactly this text is a command: the sender's knowledge is revealed to the
    // receiver and no text is shown. Sent anonymously it does nothing, because reveal_side returns
    // on a null sender.
    if (strcmp(text, "%reveal") == 0) {
        reveal_side(sender, side, nullptr);
        return;
    }
    if (side->ui != nullptr || side->remote_ui != nullptr)
        update_message_display(side, sender, text, 1);
    if (side->ai != nullptr || side->remote_ai != nullptr)
        ai_receive_message(side, sender, text);
}

void reveal_side(a_side *sender, a_side *receiver, const int16_t *types)
{
    if (sender == nullptr || receiver == nullptr || g_see_all())
        return;
    if (!g_terrain_seen() && area.terrain != nullptr) {
        for (int x = 0; x < area.width; ++x) {
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y))
                    continue;
                int i = cell_index(x, y);
                // Views hold the terrain type plus one, so that 0 can mean unseen: type 0 is
                // stored as 1, type 3 as 4. A sender without a view array is taken to know the
                // real terrain.
                int known = sender->terrain_view != nullptr ? sender->terrain_view[i]
                                                            : terrain_at(x, y) + 1;
                // Only cells still unseen by the receiver are filled in; what it already knows is
                // not overwritten.
                if (known != 0 && receiver->terrain_view != nullptr &&
                    receiver->terrain_view[i] == 0)
                    receiver->terrain_view[i] = static_cast<uint8_t>(known);
            }
        }
    }
    for_side_units(sender, [&](a_unit *unit) {
        // A null types reveals every unit in play. Otherwise it is indexed by unit type and must
        // have an entry for each type.
        if (in_play(unit) && (types == nullptr || types[unit->type]))
            see_exact(receiver, unit->x, unit->y);
    });
    update_area_display(receiver);
}

// ---- The doctrine command ----

void set_doctrine(a_side *side, const char *text)
{
    if (side == nullptr || text == nullptr)
        return;
    std::string word;
    const char *rest = get_next_arg(text, word);
    a_doctrine *doctrine = find_doctrine_by_name(word.c_str());
    // Kept apart from the pointer because a unit type or "default" may be recognized while the
    // side has no doctrine for it. That case ends quietly instead of reporting an unknown name.
    bool named = (doctrine != nullptr);
    if (!named) {
        int u = utype_from_name(word.c_str());
        if (u >= 0 && u < numutypes) {
            named = true;
            doctrine = side->doctrines != nullptr ? side->doctrines[u] : nullptr;
        } else if (word == "default") {
            named = true;
            doctrine = side->default_doctrine;
        }
    }
    if (!named) {
        notify(side, "\"%s\" not recognized as doctrine name or unit type.", word.c_str());
        return;
    }
    if (doctrine == nullptr)
        return;
    if (doctrine->locked) {
        notify(side, "This doctrine cannot be changed!");
        return;
    }
    std::string property;
    rest = get_next_arg(rest, property);
    int16_t *field = nullptr;
    if (property == "resupply")
        field = &doctrine->resupply_percent;
    else if (property == "rearm")
        field = &doctrine->rearm_percent;
    else if (property == "repair")
        field = &doctrine->repair_percent;
    // A missing or non-numeric value reads as 0, so "default repair" sets the percentage to 0.
    if (field != nullptr) {
        std::string value;
        get_next_arg(rest, value);
        *field = static_cast<int16_t>(parse_decimal(value.c_str()));
    } else if (property == "run") {
        notify(side, "Can't modify construction runs yet");
    } else {
        notify(side, "\"%s\" not a known doctrine property", property.c_str());
        notify(side, "Known ones are: ask, resupply, rearm, repair, run");
    }
}

void free_sides_and_players()
{
    // The independents' record may stand alone, made before the list was.
    bool indep_listed = false;
    for (a_side *side = sidelist; side != nullptr;) {
        // Must be read before the record is freed, and the comparison with indepside likewise
        // comes before the free.
        a_side *next = side->next;
        indep_listed = indep_listed || side == indepside;
        free_side_record(side);
        side = next;
    }
    if (!indep_listed)
        free_side_record(indepside);
    sidelist = lastside = indepside = nullptr;
    free_players_and_doctrines();
}

void reset_side()
{
    // Needs numutypes as it was when the sides were made, so this has to run before the unit types
    // are cleared.
    free_sides_and_players();
    free(max_control_ranges);
    sidelist = lastside = indepside = nullptr;
    numsides = numtotsides = nextsideid = 0;
    for (Assign &row : assignments)
        row = Assign{};
    for (int16_t &used : default_color_used)
        used = 0;
    numdesigners = 0;
    compromised = 0;
    // A null pointer makes side_controls_unit build the table again, with the size and ranges of
    // the next game's unit types.
    max_control_ranges = nullptr;
    tmpside = nullptr;
    tmpunit = nullptr;
    endofgame = 0;
    deciding.clear();
    control_checks = 0;
    control_budget_spent = false;
    reset_players();
}
