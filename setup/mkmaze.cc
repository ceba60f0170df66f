// Maze terrain: a solid area with small rooms carved into it, joined by
// passages, more passages dug by branching walks, and passage cells left
// too open filled in again.
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "world/world.h"

// The tallies only grow while the program runs (the reset clears them).
int numsolidtypes, numroomtypes, numpassagetypes;
int64_t sumsolidoccur, sumroomoccur, sumpassageoccur;
int solidtype = -1, roomtype = -1, passagetype = -1;
// Counts cells turned into passage by dig_path_cell and dig_passage. It is compared with the
// target in make_maze_terrain and is not lowered when thin_maze_passages fills cells in.
int64_t numpassagecells;

void reset_maze_terrain()
{
    numsolidtypes = numroomtypes = numpassagetypes = 0;
    sumsolidoccur = sumroomoccur = sumpassageoccur = 0;
    solidtype = roomtype = passagetype = -1;
    numpassagecells = 0;
}

int64_t maze_room_count(int density, int64_t cells)
{
    // Density is in ten-thousandths of the cells, multiplied in 64 bits before dividing. Both
    // divisions round down: a density of 1000 on 3600 cells gives 360, then 51 rooms.
    return (static_cast<int64_t>(density) * cells / 10000) / 7;
}

int64_t maze_passage_target(int density, int64_t cells)
{
    return static_cast<int64_t>(density) * cells / 10000;
}

// Caps the attempts, since a random point that lands on solid ground digs nothing but still counts
// as one.
int64_t maze_try_count(int64_t cells) { return cells / 2; }

bool maze_solid_type(int t) { return t_occurrence(t) > 0; }
bool maze_room_type(int t) { return t_maze_room_occurrence(t) > 0; }
bool maze_passage_type(int t) { return t_maze_passage_occurrence(t) > 0; }

bool maze_open_cell(int x, int y)
{
    const int t = terrain_at(x, y);
    return maze_room_type(t) || maze_passage_type(t);
}

namespace {

// A type of the category whose weights property gives: the one type
// without a draw; with several, xrandom over their sum and the first type
// whose running sum passes the draw.  Worked out afresh from the types on
// every call.  A category without types answers type 0.
int random_type_by(int (*weight)(int))
{
    int64_t sum = 0;
    int count = 0, only = 0;
    for (int t = 0; t < numttypes; ++t) {
        if (weight(t) > 0) {
            sum += weight(t);
            ++count;
            only = t;
        }
    }
    if (count <= 1)
        return only;
    // At most 32767 types of weight at most 32767: within int.
    const int r = xrandom(static_cast<int>(sum));
    int64_t running = 0;
    for (int t = 0; t < numttypes; ++t) {
        if (weight(t) <= 0)
            continue;
        running += weight(t);
        // With weights 3, 0 and 5 the sum is 8: draws 0 to 2 give type 0 and draws 3 to 7 give
        // type 2.
        if (running > r)
            return t;
    }
    return only;
}

void tally_categories()
{
    for (int t = 0; t < numttypes; ++t) {
        if (t_occurrence(t) > 0) {
            sumsolidoccur += t_occurrence(t);
            ++numsolidtypes;
            solidtype = t;
        }
        if (t_maze_room_occurrence(t) > 0) {
            sumroomoccur += t_maze_room_occurrence(t);
            ++numroomtypes;
            roomtype = t;
        }
        if (t_maze_passage_occurrence(t) > 0) {
            sumpassageoccur += t_maze_passage_occurrence(t);
            ++numpassagetypes;
            passagetype = t;
        }
    }
}

bool interior_solid_with_open(int x, int y, int dir, int open, int *nx, int *ny)
{
    return interior_point_in_dir(x, y, dir, nx, ny) && maze_solid_type(terrain_at(*nx, *ny))
           && count_passage_neighbours(*nx, *ny) == open;
}

int dig_path_step(int x, int y, int dir, int, int) { return dig_path_cell(x, y, dir); }

// The rank of the cell a step leads to: rooms first, then passages.
int maze_step_rank(int x, int y, int dir)
{
    int nx, ny;
    point_in_dir(x, y, dir, &nx, &ny);
    const int t = terrain_at(nx, ny);
    return maze_room_type(t) ? 2 : maze_passage_type(t) ? 1 : 0;
}

// One walk of the dig.  A walk that branched waits in state after_first
// or after_second while its branches run, then goes on from its unmoved
// cell.
struct a_dig_walk {
    enum state_t { starting, walking, after_first, after_second } state;
    int x, y, dir;
    // Completed steps of this walk alone. Branches start again from 0, so the area.maxdim limit
    // holds per walk and not for the whole tree.
    int steps;
    int bx, by, bdir;  // the branch cell and the direction dug into it
};

}  // namespace

int random_solid_type() { return random_type_by(t_occurrence); }
int random_room_type() { return random_type_by(t_maze_room_occurrence); }
int random_passage_type() { return random_type_by(t_maze_passage_occurrence); }

void fill_room_cell(int x, int y)
{
    if (in_area(x, y))
        set_terrain_at(x, y, random_room_type());
}

int maze_step_allowed(int x, int y, int dir)
{
    int nx, ny;
    return interior_point_in_dir(x, y, dir, &nx, &ny);
}

// Puts the direction leading to open ground first, so that paths prefer rooms and passages to
// fresh digging. Ranks 0 and 2 are swapped, 2 and 1 stay, and equal ranks are settled by a draw.
// With a count other than 2, dirs is left untouched.
int order_maze_steps(int x, int y, int *dirs, int count)
{
    if (count != 2)
        return count;
    const int rank0 = maze_step_rank(x, y, dirs[0]);
    const int rank1 = maze_step_rank(x, y, dirs[1]);
    bool swap = rank1 > rank0;
    if (rank0 == rank1)
        swap = (xrandom(257) & 1) != 0;
    if (swap) {
        const int d = dirs[0];
        dirs[0] = dirs[1];
        dirs[1] = d;
    }
    return count;
}

// Digs the cell being left, not the one entered, so the last cell of a path is not dug by the step
// that reaches it. The result is 1 whenever the step stays in the interior, even if nothing was
// dug.
int dig_path_cell(int x, int y, int dir)
{
    int nx, ny;
    if (!interior_point_in_dir(x, y, dir, &nx, &ny))
        return 0;
    if (maze_solid_type(terrain_at(x, y))) {
        set_terrain_at(x, y, random_passage_type());
        ++numpassagecells;
    }
    return 1;
}

void connect_rooms(int x1, int y1, int x2, int y2)
{
    apply_to_path(x1, y1, x2, y2, maze_step_allowed, order_maze_steps, dig_path_step, 0);
}

int count_passage_neighbours(int x, int y)
{
    int open = 0;
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (point_in_dir(x, y, d, &nx, &ny) && maze_open_cell(nx, ny))
            ++open;
    }
    return open;
}

// Runs a branching walk with an explicit stack in place of recursion. Only the top walk advances;
// a walk that branches waits below its first branch until that has finished, then below the
// second, and then resumes. The starting cell itself is not dug, so the caller passes one that is
// already open.
void dig_passage(int x, int y, int dir)
{
    // A cell with no interior neighbour would turn the walk's first look
    // around forever; it has nowhere to dig.
    bool any_way = false;
    for (int d = 0; d < NUMDIRS && !any_way; ++d)
        any_way = maze_step_allowed(x, y, d) != 0;
    if (!any_way)
        return;
    std::vector<a_dig_walk> walks;
    walks.push_back({a_dig_walk::starting, x, y, dir, 0, 0, 0, 0});
    while (!walks.empty()) {
        const size_t top = walks.size() - 1;
        // This reference dies when push_back reallocates the vector, so changes to w are written
        // before a push and the loop restarts straight after it.
        a_dig_walk &w = walks[top];
        int nx, ny;
        switch (w.state) {
        case a_dig_walk::starting:
            while (!interior_point_in_dir(w.x, w.y, w.dir, &nx, &ny))
                w.dir = xrandom(NUMDIRS);
            w.state = a_dig_walk::walking;
            continue;
        case a_dig_walk::after_first: {
            w.state = a_dig_walk::after_second;
            const a_dig_walk second = {a_dig_walk::starting, w.bx, w.by, (w.bdir + 1) % NUMDIRS,
                                       0, 0, 0, 0};
            walks.push_back(second);
            continue;
        }
        case a_dig_walk::after_second:
            // The branching step is done; the walk goes on from its cell.
            w.state = a_dig_walk::walking;
            // The branching step skipped the count at the bottom of the loop, so it is counted
            // here.
            ++w.steps;
            continue;
        case a_dig_walk::walking:
            break;
        }
        // A turn drawn at the end of the previous step may point out of the interior, and that
        // ends the walk; only the starting state draws again.
        if (w.steps >= area.maxdim || !interior_point_in_dir(w.x, w.y, w.dir, &nx, &ny)) {
            walks.pop_back();
            continue;
        }
        // The single open neighbour allowed is the cell the walk stands on, so the new cell does
        // not break into another passage.
        if (!(maze_solid_type(terrain_at(nx, ny)) && count_passage_neighbours(nx, ny) == 1)) {
            int found = -1;
            // When the current heading fails, the lowest direction with one open neighbour is
            // taken, and only if there is none, one with two, which can close a loop. With
            // neither, the walk ends.
            for (int open = 1; open <= 2 && found < 0; ++open)
                for (int d = 0; d < NUMDIRS && found < 0; ++d)
                    if (interior_solid_with_open(w.x, w.y, d, open, &nx, &ny))
                        found = d;
            if (found < 0) {
                walks.pop_back();
                continue;
            }
            w.dir = found;
            interior_point_in_dir(w.x, w.y, w.dir, &nx, &ny);
        }
        set_terrain_at(nx, ny, random_passage_type());
        ++numpassagecells;
        if (probability(20)) {
            w.state = a_dig_walk::after_first;
            w.bx = nx;
            w.by = ny;
            w.bdir = w.dir;
            const a_dig_walk first = {a_dig_walk::starting, nx, ny, (w.dir + 5) % NUMDIRS,
                                      0, 0, 0, 0};
            walks.push_back(first);
            continue;
        }
        w.x = nx;
        w.y = ny;
        if (!probability(50))
            w.dir = xrandom(NUMDIRS);
        ++w.steps;
    }
}

// Fills in place while scanning, so each filled cell lowers the counts of neighbours visited
// later. A passage cell with five open neighbours survives if one of them was made solid before
// its turn.
void thin_maze_passages()
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y) && maze_passage_type(terrain_at(x, y))
                && count_passage_neighbours(x, y) > 4)
                set_terrain_at(x, y, random_solid_type());
}

int make_maze_terrain(int, int)
{
    if (area.terrain != nullptr)
        return 0;
    tally_categories();
    if (numsolidtypes + numroomtypes + numpassagetypes < 2) {
        init_warning("No types to make maze with");
        return 0;
    }
    announce_lengthy_process("Making maze terrain");
    allocate_area_terrain();
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                set_terrain_at(x, y, random_solid_type());
    add_edge_terrain();
    const int64_t cells = area.numcells;
    std::vector<std::pair<int, int>> rooms;
    if (g_maze_room() > 0) {
        const int64_t count = maze_room_count(g_maze_room(), cells);
        rooms.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            int x, y;
            random_point(&x, &y);
            apply_to_area(x, y, 1, fill_room_cell);
            rooms.emplace_back(x, y);
        }
    }
    if (g_maze_passage() > 0) {
        // Rooms are joined in a chain in the order they were made, so n rooms get n - 1 links.
        // Writing i + 1 < size keeps an empty list from wrapping the unsigned size around.
        for (size_t i = 0; i + 1 < rooms.size(); ++i) {
            const auto [x1, y1] = rooms[i];
            const auto [x2, y2] = rooms[i + 1];
            if (xrandom(257) & 1) {
                connect_rooms(x1, y1, x2, y2);
            } else {
                int px, py;
                random_point(&px, &py);
                connect_rooms(x1, y1, px, py);
                // The first leg leaves the midpoint undug; this leg digs it on leaving.
                connect_rooms(px, py, x2, y2);
            }
        }
        const int64_t target = maze_passage_target(g_maze_passage(), cells);
        const int64_t tries = maze_try_count(cells);
        // Cells dug by connect_rooms already count toward the target, so joining the rooms can use
        // it up and leave no walks to dig.
        for (int64_t i = 0; i < tries && numpassagecells < target; ++i) {
            int x, y;
            random_point(&x, &y);
            if (maze_open_cell(x, y)) {
                const int dir = xrandom(NUMDIRS);
                dig_passage(x, y, dir);
            }
        }
        thin_maze_passages();
    }
    // fill_room_cell tests only in_area and can overwrite the edge, so edge terrain is laid again
    // after the carving.
    add_edge_terrain();
    finish_lengthy_process();
    return 1;
}
