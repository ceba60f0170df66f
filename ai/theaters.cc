// The theaters of the general machine player: the layout of the map into
// fronts (a grid, or a home front ringed by perimeter, midrange and remote
// theaters), the merge of small ones, the review of what is in each and
// the moves of explorers between them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Theater ids run 1..LAST_THEATER_ID.
constexpr int LAST_THEATER_ID = 98;
// Theaters of one to five cells are offered for merging; an empty theater or one of six cells is
// left alone.
constexpr int SMALL_THEATER_SIZE = 5;
constexpr int MERGE_RADIUS = 6;

// The theater being merged away, and its strategy, while apply_to_area
// walks around its centre.
a_strategy *merging_strategy = nullptr;
a_theater *merging_theater = nullptr;

// Frees the theater with the five arrays it owns, and nothing else. The list, the table, the ring
// slots and the units may still point at it, so remove_theater and forget_theaters deal with those
// themselves.
void free_theater(a_theater *theater)
{
    free(theater->units_assigned);
    free(theater->units_waiting);
    free(theater->enemies);
    free(theater->enemies_seen);
    free(theater->people);
    free(theater);
}

// The format must hold exactly one %s. A name too long for the field is cut to fit.
void name_theater(a_theater *theater, const char *format, const char *dir)
{
    snprintf(theater->name, sizeof theater->name, format, dir);
}

// Zero stands for no theater, and is also the answer for a cell off the map or when the layer does
// not exist, so callers need no check of their own.
int theater_id_at(const a_strategy *strategy, int x, int y)
{
    if (strategy->areatheaters == nullptr || !in_area(x, y))
        return 0;
    return strategy->areatheaters[cell_index(x, y)];
}

// The layer has one byte per cell, which holds every id up to LAST_THEATER_ID. Unlike
// theater_id_at this checks nothing: the cell must be on the map and the layer must exist.
void set_theater_at(a_strategy *strategy, int x, int y, const a_theater *theater)
{
    strategy->areatheaters[cell_index(x, y)] =
        static_cast<uint8_t>(theater != nullptr ? theater->id : 0);
}

// An id of 0, or one whose table slot was cleared by remove_theater, gives null, so a cell without
// a theater can be looked up like the others.
a_theater *listed_theater(const a_strategy *strategy, int id)
{
    return id > 0 && id < MAXTHEATERS ? strategy->theatertable[id] : nullptr;
}

// A new theater named and centred at its first cell; null when refused.
a_theater *first_theater_at(a_side *side, int x, int y, const char *format, const char *dir)
{
    // Null comes back when the ids have run out; the callers then mark the cell with 0.
    a_theater *theater = create_theater(side);
    if (theater == nullptr)
        return nullptr;
    // The first cell is a provisional centre: merge_small_theaters walks around it, and
    // review_theaters later moves it to the middle of the theater's extents.
    name_theater(theater, format, dir);
    theater->x = static_cast<int16_t>(x);
    theater->y = static_cast<int16_t>(y);
    return theater;
}

// The ring theater of the direction among the six, made when first met.
a_theater *ring_theater(a_side *side, a_theater **ring, int dir, int x, int y, const char *format)
{
    // If creation is refused the slot stays null and the next cell in this direction tries again.
    if (ring[dir] == nullptr)
        ring[dir] = first_theater_at(side, x, y, format, dirnames[dir]);
    return ring[dir];
}

// The wanted number of grid squares along one side of the map: a width of 60 gives 3, 61 gives 5
// and 121 gives 7.
int grid_count(int extent) { return extent <= 60 ? 3 : extent <= 120 ? 5 : 7; }

void lay_out_grid(a_side *side, a_strategy *strategy)
{
    int cellw = area.width / grid_count(area.width);
    int cellh = area.height / grid_count(area.height);
    // Squares are at least 8 cells wide and high, so a small map gets fewer of them than planned
    // or a narrow last one: a width of 20 gives 20 / 3 = 6, raised to 8.
    if (cellw <= 7)
        cellw = 8;
    if (cellh <= 7)
        cellh = 8;
    // Rounds up, so that the remainder of the division gets a column of its own: a width of 62
    // gives squares of 62 / 5 = 12 cells and 61 / 12 + 1 = 6 columns. Without it gx could run past
    // the end of the grid vector.
    const int cols = (area.width - 1) / cellw + 1;
    const int rows = (area.height - 1) / cellh + 1;
    std::vector<a_theater *> grid(static_cast<size_t>(cols) * static_cast<size_t>(rows), nullptr);
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            const int gx = x / cellw, gy = y / cellh;
            // A reference into the grid, so that the theater made below for the first cell is
            // found again by the later cells of the same square. A square with no cell inside the
            // area never gets a theater.
            a_theater *&theater = grid[static_cast<size_t>(gy) * cols + gx];
            if (theater == nullptr) {
                theater = create_theater(side);
                if (theater != nullptr) {
                    snprintf(theater->name, sizeof theater->name, "Grid %d,%d", gx, gy);
                    theater->x = static_cast<int16_t>(x);
                    theater->y = static_cast<int16_t>(y);
                }
            }
            set_theater_at(strategy, x, y, theater);
        }
    }
}

void lay_out_rings(a_side *side, a_strategy *strategy)
{
    // The home front is made before the rings, so it takes its id first. With six directions in
    // three rings, this layout asks for at most 19 theaters.
    a_theater *home = create_theater(side);
    strategy->homefront = home;
    // A start with both coordinates negative counts as not yet set and is taken from the units.
    // This must come before sx and sy are read, since all distances below are measured from them.
    if (side->startx < 0 && side->starty < 0)
        set_start_from_units(side);
    const int sx = side->startx, sy = side->starty;
    if (home != nullptr) {
        name_theater(home, "%s", "Home Front");
        home->x = static_cast<int16_t>(sx);
        home->y = static_cast<int16_t>(sy);
    }
    int r1, r2, r3;
    theater_radii(&r1, &r2, &r3, sx);
    const int me = side_number(side);
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            const int d = distance(x, y, sx, sy);
            a_theater *theater;
            // Land of the side's own people stretches the home front beyond r1, but stops 3 short
            // of r2 so that some perimeter is left. With r1 = 5 and r2 = 10, such cells at
            // distances 5 and 6 are home too.
            if (area.people_sides != nullptr && people_side_at(x, y) == me && d < r2 - 3) {
                theater = home;
            } else if (d < r1) {
                theater = home;
            } else {
                // The six directions cut each ring into sectors. A negative answer from approx_dir
                // is no index, so it is put in direction 0.
                int dir = approx_dir(x - sx, y - sy);
                if (dir < 0)
                    dir = 0;
                // The tests go outward and the order matters: theater_radii can return an r3 below
                // r2 on a narrow map, and then there are simply no midrange theaters.
                if (d < r2)
                    theater = ring_theater(side, strategy->perimeters, dir, x, y, "Perimeter %s");
                else if (d < r3)
                    theater = ring_theater(side, strategy->midranges, dir, x, y, "Midrange %s");
                else
                    theater = ring_theater(side, strategy->remotes, dir, x, y, "Remote %s");
            }
            set_theater_at(strategy, x, y, theater);
        }
    }
}

// A cell of the theater being merged away goes to the theater of its last
// neighbour that belongs to another one.
void merge_cell(int x, int y)
{
    // apply_to_area hands its callback only a cell, so the strategy and the theater come from the
    // file's two merging pointers, which merge_small_theaters sets just before the walk.
    a_strategy *strategy = merging_strategy;
    a_theater *small = merging_theater;
    // The walk also meets cells of other theaters, which must stay as they are.
    if (theater_id_at(strategy, x, y) != small->id)
        return;
    a_theater *taker = nullptr;
    for (int dir = 0; dir < 6; ++dir) {
        int nx, ny;
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            continue;
        // Neighbours without a theater give null here and cannot take the cell.
        a_theater *other = listed_theater(strategy, theater_id_at(strategy, nx, ny));
        if (other != nullptr && other != small)
            taker = other;
    }
    // With no other theater next to it the cell stays, which leaves the size above zero and so
    // keeps the small theater alive.
    if (taker == nullptr)
        return;
    set_theater_at(strategy, x, y, taker);
    // Both sizes are kept right during the walk: zero tells merge_small_theaters that the theater
    // can be removed, and a taker that grows past the limit is no longer small. The extents are
    // not updated here.
    --small->size;
    ++taker->size;
}

bool own_unit_with_theater(const a_unit *unit) { return in_play(unit) && unit->theater != nullptr; }

// Prints the place and size, then what is known of enemies and people, and last the side's own
// units, with that third line left out when there are none. It reads the counts that
// review_theaters has just filled.
void debug_theater(a_side *side, const a_theater *theater)
{
    const char *who = side_desig(side);
    debugm_printf("%s theater \"%s\" at %d,%d from %d,%d to %d,%d (size %d)\n", who,
                  theater->name, theater->x, theater->y, theater->xmin, theater->ymin,
                  theater->xmax, theater->ymax, theater->size);
    std::string line;
    char buf[96];
    if (!side->see_all && theater->unexplored > 0) {
        snprintf(buf, sizeof buf, " unexplored %d", theater->unexplored);
        line += buf;
    }
    snprintf(buf, sizeof buf, " enemy %d", theater->enemy_strength);
    line += buf;
    for (int u = 0; u < numutypes; ++u) {
        if (theater->enemies[u] + theater->enemies_seen[u] <= 0)
            continue;
        snprintf(buf, sizeof buf, " %3.40s %d", u_type_name(u), theater->enemies[u]);
        line += buf;
        // Units seen directly come first and views follow after a plus sign, so "3+2" means 3 in
        // enemies and 2 in enemies_seen.
        if (theater->enemies_seen[u] > 0) {
            snprintf(buf, sizeof buf, "+%d", theater->enemies_seen[u]);
            line += buf;
        }
    }
    if (area.people_sides != nullptr) {
        line += " people";
        for (int s = 0; s <= numsides && s <= MAXSIDES; ++s) {
            if (theater->people[s] > 0) {
                snprintf(buf, sizeof buf, " s%d %d", s, theater->people[s]);
                line += buf;
            }
        }
    }
    debugm_printf("%s theater \"%s\"%s\n", who, theater->name, line.c_str());
    std::string has;
    for (int u = 0; u < numutypes; ++u) {
        if (theater->units_assigned[u] <= 0)
            continue;
        snprintf(buf, sizeof buf, " %d %3.40s", theater->units_assigned[u], u_type_name(u));
        has += buf;
        // These units are part of the assigned number just printed, not in addition to it.
        if (theater->units_waiting[u] > 0) {
            snprintf(buf, sizeof buf, " (%d awaiting transport)", theater->units_waiting[u]);
            has += buf;
        }
    }
    if (!has.empty())
        debugm_printf("%s theater \"%s\" has%s\n", who, theater->name, has.c_str());
}

// Counts a unit or a unit view of another side seen in a theater: contact
// with that side and, for an immobile type, its home.  Independents'
// worthless units count for nothing.
bool note_contact(a_strategy *strategy, int sidenum, int type)
{
    if (sidenum == 0 && u_point_value(type) <= 0)
        return false;
    // Contact and home marks are only ever set in the reviews, not cleared between them, so they
    // outlast the sighting that caused them.
    strategy->contacted[sidenum] = 1;
    if (u_speed(type) < 1)
        strategy->homefound[sidenum] = 1;
    return true;
}

void count_people(a_strategy *strategy, a_theater *theater, int x, int y)
{
    if (area.people_sides == nullptr)
        return;
    const int owner = people_side_at(x, y);
    // The owner indexes both people and homefound, so it must be a side in the game and also fit
    // the MAXSIDES + 1 slots.
    if (owner == NOSIDE_CELL || owner < 0 || owner > numsides || owner > MAXSIDES)
        return;
    // People living in a cell mark their side's home as found, but do not count as contact with
    // it.
    ++theater->people[owner];
    strategy->homefound[owner] = 1;
}

// A view of an enemy unit of the type: a contact, and one more enemy seen
// in the theater when the type is worth points.
void view_seen(a_side *side, a_strategy *strategy, a_theater *theater, int sn, int type)
{
    if (sn < 0 || sn > MAXSIDES || !is_unit_type(type))
        return;
    a_side *other = side_n(sn);
    // Views of the side's own units and of sides that are not enemies add neither contact nor
    // strength.
    if (other == nullptr || other == side || !enemy_side(side, other))
        return;
    if (!note_contact(strategy, sn, type))
        return;
    if (u_point_value(type) > 0)
        ++theater->enemies_seen[type];
}

// What the side knows of one cell of the theater, from its views there or,
// when it sees all, from the units.
void review_cell(a_side *side, a_strategy *strategy, a_theater *theater, int x, int y)
{
    // A side that sees all is judged by the real units, which go to enemies, while views go to
    // enemies_seen. No cell is counted as unexplored for it.
    if (side->see_all) {
        for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere) {
            if (!in_play(unit) || unit->side == nullptr || trusted_side(side, unit->side))
                continue;
            const int sn = side_number(unit->side);
            if (sn < 0 || sn > MAXSIDES || !is_unit_type(unit->type))
                continue;
            // Tested here as well as in note_contact, because the enemy count below is raised
            // before that call.
            if (sn == 0 && u_point_value(unit->type) <= 0)
                continue;
            // Only enemies add to the count, but contact is noted for every side that is not
            // trusted, including one that is not an enemy.
            if (enemy_side(side, unit->side))
                ++theater->enemies[unit->type];
            note_contact(strategy, sn, unit->type);
        }
        count_people(strategy, theater, x, y);
        return;
    }
    // A zero in the terrain view means the cell was never explored. It ends the cell's review, so
    // neither views nor people there are counted.
    if (side->terrain_view != nullptr && side->terrain_view[cell_index(x, y)] == 0) {
        ++theater->unexplored;
        return;
    }
    for (a_unit_view *view = unit_view_at(side, x, y); view != nullptr;
         view = unit_view_next(side, x, y, view))
        view_seen(side, strategy, theater, view->siden, view->type);
    count_people(strategy, theater, x, y);
}

// The review of every cell from a census, in two walks that give the same
// counts: the area row by row, along the layers as they lie in memory, for
// what was explored and whose people live there; then the census's views
// for the enemies seen.  Every count and flag the review sets is a sum or a
// mark, so the order of the cells does not change it.
void review_cells_from_census(a_side *side, a_strategy *strategy,
                              const std::vector<a_view_census::seen> &views)
{
    const uint8_t *ids = strategy->areatheaters;
    if (ids == nullptr)
        return;
    const uint8_t *explored = side->terrain_view;
    const int width = area.width;
    for (int y = 1; y <= area.height - 2; ++y) {
        // Indexes the layers directly as y * width + x, which has to agree with cell_index, used
        // for the same layers elsewhere.
        const int row = y * width;
        for (int x = 0; x < width; ++x) {
            a_theater *theater = listed_theater(strategy, ids[row + x]);
            if (theater == nullptr || !inside_area(x, y))
                continue;
            if (explored != nullptr && explored[row + x] == 0)
                ++theater->unexplored;
            else
                count_people(strategy, theater, x, y);
        }
    }
    // Neighbouring views of the same cell are handled as one run, so that the theater is looked up
    // once per run. If a cell's views came in two runs, the counts would still be right.
    for (size_t at = 0; at < views.size();) {
        const int64_t cell = views[at].cell;
        size_t end = at + 1;
        while (end < views.size() && views[end].cell == cell)
            ++end;
        // The census numbers its cells column by column, unlike the layers: with a height of 50,
        // cell 1234 is x = 24 and y = 34.
        const int x = static_cast<int>(cell / area.height);
        const int y = static_cast<int>(cell % area.height);
        a_theater *theater =
            inside_area(x, y) ? listed_theater(strategy, theater_id_at(strategy, x, y)) : nullptr;
        // Views on unexplored cells are dropped, as in review_cell, so that both ways of reviewing
        // agree.
        if (theater != nullptr && (explored == nullptr || explored[cell_index(x, y)] != 0)) {
            for (size_t i = at; i < end; ++i)
                view_seen(side, strategy, theater, views[i].siden, views[i].type);
        }
        at = end;
    }
}

}  // namespace

// Gives the outer limits of the home front, perimeter and midrange, worked out in 64 bits so that
// large settings do not overflow. With a separation of 20, a minimum radius of 3, a width of 60
// and startx 30: a = 5, b = max(15, 10) = 15, c = max(40, 25) = 40, cut to 15 + 7 = 22.
void theater_radii(int *r1, int *r2, int *r3, int startx)
{
    const int64_t sep = g_separation_min();
    const int64_t rmin = g_radius_min();
    const int64_t a = rmin >= 5 ? rmin : 5;
    // The perimeter is at least 5 cells deep, even when the separation is small.
    const int64_t b = std::max(sep - a, a + 5);
    int64_t c = std::max(2 * sep, b + 10);
    // Half the way from the perimeter's edge to the farther side of the map, so that the midrange
    // leaves room for remote theaters. It can be negative: width 16, startx 8 and b = 10 give -1,
    // and c becomes 9, less than b.
    const int64_t m = std::max<int64_t>(startx - b, area.width - startx - b) / 2;
    c = std::min(c, b + m);
    *r1 = static_cast<int>(std::min<int64_t>(a, INT32_MAX));
    *r2 = static_cast<int>(std::min<int64_t>(b, INT32_MAX));
    *r3 = static_cast<int>(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
}

a_theater *create_theater(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    // numtheaters is the next id to hand out, so it starts at 1 and not 0, the mark for no
    // theater. Once 98 has been given out, further theaters are refused.
    if (strategy == nullptr || strategy->numtheaters > LAST_THEATER_ID
        || strategy->numtheaters < 1)
        return nullptr;
    // Zeroed memory means that sizes, counts and extents start at 0 without being set here.
    auto *theater = mplayer_zeroed<a_theater>(1);
    theater->id = strategy->numtheaters++;
    snprintf(theater->name, sizeof theater->name, "?");
    const size_t types = static_cast<size_t>(numutypes);
    theater->units_assigned = mplayer_zeroed<int16_t>(types);
    theater->units_waiting = mplayer_zeroed<int16_t>(types);
    theater->enemies = mplayer_zeroed<int16_t>(types);
    theater->enemies_seen = mplayer_zeroed<int16_t>(types);
    // Room for every side slot, so that sides joining later find theirs.
    theater->people = mplayer_zeroed<int32_t>(MAXSIDES + 1);
    // New theaters go to the head of the list, so the list runs from newest to oldest. List and
    // table must both hold the theater, since walks use the one and cell lookups the other.
    theater->next = strategy->theaters;
    strategy->theaters = theater;
    strategy->theatertable[theater->id] = theater;
    return theater;
}

void remove_theater(a_side *side, a_theater *theater)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || theater == nullptr)
        return;
    // The named slots are cleared even when the theater turns out not to be on this side's list.
    if (strategy->homefront == theater)
        strategy->homefront = nullptr;
    for (int dir = 0; dir < 6; ++dir) {
        if (strategy->perimeters[dir] == theater)
            strategy->perimeters[dir] = nullptr;
        if (strategy->midranges[dir] == theater)
            strategy->midranges[dir] = nullptr;
        if (strategy->remotes[dir] == theater)
            strategy->remotes[dir] = nullptr;
    }
    bool listed = false;
    // Walks the links rather than the theaters, so that taking out the first one needs no special
    // case.
    for (a_theater **link = &strategy->theaters; *link != nullptr; link = &(*link)->next) {
        if (*link == theater) {
            *link = theater->next;
            listed = true;
            break;
        }
    }
    // A theater not on this list does not belong to this side and is not freed.
    if (!listed)
        return;
    --strategy->numtheaters;
    if (theater->id > 0 && theater->id < MAXTHEATERS
        && strategy->theatertable[theater->id] == theater)
        strategy->theatertable[theater->id] = nullptr;
    // Looks through the units of all sides, so that none keeps a pointer to the memory freed
    // below. The cell layer is not touched; merge_small_theaters calls this only when no cell is
    // left.
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->theater == theater)
            unit->theater = nullptr;
    free_theater(theater);
}

void forget_theaters(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    if (strategy->theaters != nullptr) {
        // Has to run before the theaters are freed, as it reads their ids. Comparing with the
        // table leaves other sides' units alone: their theater 3 is not the one in this side's
        // slot 3.
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            a_theater *theater = unit->theater;
            if (theater != nullptr && theater->id > 0 && theater->id < MAXTHEATERS
                && strategy->theatertable != nullptr
                && strategy->theatertable[theater->id] == theater)
                unit->theater = nullptr;
        }
    }
    for (a_theater *theater = strategy->theaters; theater != nullptr;) {
        // The link is read before the theater that holds it is freed.
        a_theater *next = theater->next;
        free_theater(theater);
        theater = next;
    }
    strategy->theaters = nullptr;
    if (strategy->theatertable != nullptr)
        for (int i = 0; i < MAXTHEATERS; ++i)
            strategy->theatertable[i] = nullptr;
    // Old ids must leave the layer, because numbering starts again at 1 and they would point into
    // the next set of theaters.
    if (strategy->areatheaters != nullptr && area.width > 0 && area.height > 0)
        std::fill_n(strategy->areatheaters,
                    static_cast<size_t>(area.width) * static_cast<size_t>(area.height), 0);
    strategy->numtheaters = 1;
    strategy->homefront = nullptr;
    for (int dir = 0; dir < 6; ++dir)
        strategy->perimeters[dir] = strategy->midranges[dir] = strategy->remotes[dir] = nullptr;
}

void create_theaters(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || side->unithead == nullptr)
        return;
    // The box starts inside out, so the first unit sets all four limits; an xmax still at -1
    // afterwards means no unit was found.
    int xmin = area.width, ymin = area.height, xmax = -1, ymax = -1;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
        if (unit->hp <= 0 || !in_area(unit->x, unit->y))
            continue;
        xmin = std::min<int>(xmin, unit->x);
        xmax = std::max<int>(xmax, unit->x);
        ymin = std::min<int>(ymin, unit->y);
        ymax = std::max<int>(ymax, unit->y);
    }
    // Units spread over more than a quarter of the map both ways have no single home, so a grid is
    // laid out. On a 100 by 60 map the spread must exceed 25 and 15. With no units the rings are
    // used.
    if (xmax >= 0 && xmax - xmin > area.width / 4 && ymax - ymin > area.height / 4) {
        lay_out_grid(side, strategy);
        return;
    }
    lay_out_rings(side, strategy);
    merge_small_theaters(side);
    // Units get their theaters after the merge, when the cell layer is final.
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next)
        if (in_play(unit))
            unit->theater = theater_at(side, unit->x, unit->y);
}

void compute_theater_extents(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    for (a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next) {
        // A size of 0 with extents of -1 marks a theater without cells; review_theaters tests xmin
        // for this before it moves the centre.
        theater->size = 0;
        theater->xmin = theater->ymin = theater->xmax = theater->ymax = -1;
    }
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            a_theater *theater = listed_theater(strategy, theater_id_at(strategy, x, y));
            if (theater == nullptr)
                continue;
            ++theater->size;
            // The minimum needs the test for -1 to accept its first cell; the maximum does not, as
            // every coordinate is above -1.
            if (theater->xmin < 0 || x < theater->xmin)
                theater->xmin = static_cast<int16_t>(x);
            if (theater->ymin < 0 || y < theater->ymin)
                theater->ymin = static_cast<int16_t>(y);
            if (x > theater->xmax)
                theater->xmax = static_cast<int16_t>(x);
            if (y > theater->ymax)
                theater->ymax = static_cast<int16_t>(y);
        }
    }
}

void merge_small_theaters(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    // The sizes must be counted first, as the layout does not set them.
    compute_theater_extents(side);
    a_theater *theater = strategy->theaters;
    while (theater != nullptr) {
        if (theater->size < 1 || theater->size > SMALL_THEATER_SIZE) {
            theater = theater->next;
            continue;
        }
        merging_strategy = strategy;
        merging_theater = theater;
        // The walk starts from the theater's first cell, which the layout stored as its centre.
        apply_to_area(theater->x, theater->y, MERGE_RADIUS, merge_cell);
        merging_strategy = nullptr;
        merging_theater = nullptr;
        // Some cells found no taker, so the theater stays and the loop moves on.
        if (theater->size > 0) {
            theater = theater->next;
            continue;
        }
        remove_theater(side, theater);
        // The theater just freed held the link to the next one, so the search starts again at the
        // head. It ends because each restart follows a removal that shortens the list.
        theater = strategy->theaters;
    }
    // Takers have gained cells that their extents do not yet cover.
    compute_theater_extents(side);
}

void review_theaters(a_side *side, const a_view_census *census)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    // The layout is made only when there is none, so later reviews keep the theaters and refresh
    // what is in them. The extents are computed here too because the grid layout does not do it.
    if (strategy->theaters == nullptr) {
        create_theaters(side);
        compute_theater_extents(side);
    }
    // Counts start afresh with each review; without this they would pile up from one to the next.
    for (a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next) {
        theater->unexplored = 0;
        for (int u = 0; u < numutypes; ++u)
            theater->units_assigned[u] = theater->units_waiting[u] = theater->enemies[u] =
                theater->enemies_seen[u] = 0;
        std::fill_n(theater->people, MAXSIDES + 1, 0);
    }
    if (side->unithead != nullptr) {
        for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
            if (!own_unit_with_theater(unit) || !is_unit_type(unit->type))
                continue;
            a_theater *theater = unit->theater;
            // Held at the limit of the 16-bit count instead of wrapping round to a negative
            // number.
            theater->units_assigned[unit->type] =
                saturated<int16_t>(theater->units_assigned[unit->type] + 1);
            if (unit->plan != nullptr && unit->plan->wait_transport)
                theater->units_waiting[unit->type] =
                    saturated<int16_t>(theater->units_waiting[unit->type] + 1);
        }
    }
    // The census holds views, so it serves only the side it was made for, and not one that sees
    // all, whose review reads the units themselves.
    const bool use_census = census != nullptr && census->of(side) && !side->see_all;
    if (use_census) {
        review_cells_from_census(side, strategy, census->views);
    } else {
        for (int x = 0; x < area.width; ++x) {
            for (int y = 1; y <= area.height - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                a_theater *theater = listed_theater(strategy, theater_id_at(strategy, x, y));
                if (theater != nullptr)
                    review_cell(side, strategy, theater, x, y);
            }
        }
    }
    for (a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next) {
        // The centre becomes the middle of the extents, rounded down: 10 to 15 gives 12. It may
        // lie on a cell of another theater. One without cells keeps its old centre.
        if (theater->xmin >= 0) {
            theater->x = static_cast<int16_t>((theater->xmin + theater->xmax) / 2);
            theater->y = static_cast<int16_t>((theater->ymin + theater->ymax) / 2);
        }
        // Strength is a plain head count of enemy units and views, with no weight for their types.
        int32_t sum = 0;
        for (int u = 0; u < numutypes; ++u)
            sum += theater->enemies[u] + theater->enemies_seen[u];
        theater->enemy_strength = theater->enemy_strength0 = sum;
    }
    // Everything below only prints, so the review's results are complete at this point.
    if (!debugm_on())
        return;
    for (a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next)
        debug_theater(side, theater);
    const int me = side_number(side);
    for (int s = 0; s <= numsides && s <= MAXSIDES; ++s) {
        if (s == me || !strategy->contacted[s])
            continue;
        debugm_printf("%s contacted s%d%s\n", side_desig(side), s,
                      strategy->homefound[s] ? ", home found" : "");
    }
}

void change_theater(a_side *side, a_unit *unit)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || unit == nullptr || unit->theater == nullptr)
        return;
    a_theater *now = unit->theater;
    a_theater **ring = nullptr;
    int dir = -1;
    // The loop stops right after the pass that finds the unit's theater, so dir is then its
    // direction and ring the set of six it belongs to.
    for (int d = 0; d < 6 && ring == nullptr; ++d) {
        if (strategy->perimeters[d] == now)
            ring = strategy->perimeters;
        else if (strategy->midranges[d] == now)
            ring = strategy->midranges;
        else if (strategy->remotes[d] == now)
            ring = strategy->remotes;
        dir = d;
    }
    // The home front and grid theaters are in no ring, so their units stay where they are.
    if (ring == nullptr)
        return;
    a_theater *chosen = nullptr;
    // A unit may move one ring in or out in its own direction, never straight between perimeter
    // and remote. From the midrange the outward roll comes only if the inward one gave no theater.
    if (ring == strategy->perimeters) {
        if (probability(20))
            chosen = strategy->midranges[dir];
    } else if (ring == strategy->midranges) {
        if (probability(20))
            chosen = strategy->perimeters[dir];
        if (chosen == nullptr && probability(20))
            chosen = strategy->remotes[dir];
    } else {
        if (probability(20))
            chosen = strategy->midranges[dir];
    }
    // Reached when the rolls failed or the theater chosen does not exist.
    if (chosen == nullptr) {
        // One step round the ring either way, as 5 is one step back modulo 6: from direction 4 the
        // unit goes to 5 or to (4 + 5) % 6 = 3.
        const int step = xrandom(257) % 2 == 0 ? 1 : 5;
        chosen = ring[(dir + step) % 6];
    }
    // The neighbouring sector may have no theater, and the unit then keeps its present one.
    if (chosen != nullptr)
        assign_explorer_to_theater(side, unit, chosen);
}

a_theater *theater_at(a_side *side, int x, int y)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || strategy->theaters == nullptr)
        return nullptr;
    return listed_theater(strategy, theater_id_at(strategy, x, y));
}

int mplayer_theater_at(a_side *side, int x, int y)
{
    a_theater *theater = theater_at(side, x, y);
    return theater != nullptr ? theater->id : 0;
}

const char *mplayer_at_desig(a_side *side, int x, int y)
{
    if (side_strategy(side) == nullptr)
        return "";
    a_theater *theater = theater_at(side, x, y);
    // The name is the theater's own buffer, so the pointer is good only until that theater is
    // freed.
    return theater != nullptr ? theater->name : "<no theater>";
}

void set_start_from_units(a_side *side)
{
    if (side == nullptr || side->unithead == nullptr)
        return;
    // Takes the mean position of the units in play, in whole cells: x of 10, 11 and 15 gives 36 /
    // 3 = 12.
    int64_t sumx = 0, sumy = 0, n = 0;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
        if (!in_play(unit))
            continue;
        sumx += unit->x;
        sumy += unit->y;
        ++n;
    }
    // Without units the old start is kept, and the division below is never by zero.
    if (n == 0)
        return;
    int x = static_cast<int>(sumx / n);
    if (area.xwrap && area.width > 0)
        x = wrapx(x);
    net_set_side_startx(side, x);
    net_set_side_starty(side, static_cast<int>(sumy / n));
}

// Clears only the merge pointers; the theaters of a side are freed by forget_theaters.
void reset_theaters()
{
    merging_strategy = nullptr;
    merging_theater = nullptr;
}
