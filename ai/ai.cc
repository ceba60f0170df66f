// Goals: the table of goal types, made from the rows of goal.def, the goal
// record's constructor, how true a goal is for a side, and its text.
#include "ai/ai.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/types.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

const a_goaldefn goaldefns[NUMGOALTYPES + 1] = {
#define DEF_GOAL(code, name, display_name, argtypes) {name, display_name, argtypes},
#include "ai/goal.def"
#undef DEF_GOAL
    {nullptr, nullptr, nullptr},
};

namespace {

// Size of the designator's buffer, its terminating null included.
constexpr size_t GOALBUF_SIZE = 255;

// The designator's buffer, made on first use.
char *goalbuf = nullptr;

// Certainly true, certainly false.
constexpr int TRUE_GOAL = 100;
constexpr int FALSE_GOAL = -100;

// The side does not know the cell: it does not see everything, and either
// the cell lies outside the area or the side's terrain view has never
// recorded it.  A side that keeps no terrain view knows every cell of the
// area.  The side is tmpside, as for the searches.
int cell_unknown_to_tmpside(int x, int y)
{
    const a_side *side = tmpside;
    if (side == nullptr || side->see_all)
        return 0;
    if (!in_area(x, y))
        return 1;
    return side->terrain_view != nullptr && side->terrain_view[cell_index(x, y)] == 0;
}

// tmpside holds a view of a unit of a side it does not trust at the cell.
int cell_holds_untrusted_unit(int x, int y)
{
    a_side *side = tmpside;
    for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
         v = unit_view_next(side, x, y, v))
        if (!trusted_side(side, side_n(v->siden)))
            return 1;
    return 0;
}

int truth_of(bool holds) { return holds ? TRUE_GOAL : FALSE_GOAL; }

// The side left the game with a status of the given sign.
int game_over_truth(const a_goal *goal, int sign)
{
    if (goal->side == nullptr)
        return 0;
    const a_side *s = goal->side;
    return truth_of(!s->ingame && (sign > 0 ? s->status > 0 : s->status < 0));
}

int world_known_truth()
{
    // Column by column, the edge rows left out.
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y) && cell_unknown_to_tmpside(x, y))
                return FALSE_GOAL;
    return TRUE_GOAL;
}

int vicinity_truth(const a_goal *goal, cell_test_fn found_is_false)
{
    int rx = 0, ry = 0;
    return truth_of(!search_around(goal->args[0], goal->args[1], goal->args[2], found_is_false,
                                   &rx, &ry, 1));
}

}  // namespace

a_goal *create_goal(int type, a_side *side, int tf)
{
    // Not through xmalloc: its blocks are kept for the run, and each goal
    // has an owner that gives it back.
    auto *goal = static_cast<a_goal *>(calloc(1, sizeof(a_goal)));
    if (goal == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    goal->type = type;
    goal->side = side;
    goal->tf = saturated<int16_t>(tf);
    return goal;
}

void release_goal(a_goal *goal) { free(goal); }

int goal_truth(a_side *side, a_goal *goal) { return goal_truth(side, goal, nullptr); }

int goal_truth(a_side *side, a_goal *goal, a_vicinity_memo *memo)
{
    if (goal == nullptr)
        return 0;
    tmpside = side;
    if (memo != nullptr && memo->side() == side
        && (goal->type == GOAL_VICINITY_IS_KNOWN || goal->type == GOAL_VICINITY_IS_HELD)) {
        const std::array<int32_t, 4> box{goal->type, goal->args[0], goal->args[1], goal->args[2]};
        auto found = memo->boxes.find(box);
        if (found != memo->boxes.end()) {
            // The ring search's draws: its turn (of 257), then one of 6
            // per ring.
            const uint64_t draws = found->second.draws;
            if (draws > 0)
                xrandom(257);
            for (uint64_t i = 1; i < draws; ++i)
                xrandom(6);
            return found->second.truth;
        }
        const uint64_t before = random_draws;
        const int truth = goal->type == GOAL_VICINITY_IS_KNOWN
                              ? vicinity_truth(goal, cell_unknown_to_tmpside)
                              : vicinity_truth(goal, cell_holds_untrusted_unit);
        memo->boxes.emplace(box, a_vicinity_memo::entry{truth, random_draws - before});
        return truth;
    }
    switch (goal->type) {
    case GOAL_WON_GAME: return game_over_truth(goal, 1);
    case GOAL_LOST_GAME: return game_over_truth(goal, -1);
    case GOAL_WORLD_IS_KNOWN: return world_known_truth();
    case GOAL_VICINITY_IS_KNOWN: return vicinity_truth(goal, cell_unknown_to_tmpside);
    case GOAL_VICINITY_IS_HELD: return vicinity_truth(goal, cell_holds_untrusted_unit);
    case GOAL_HAS_MATERIAL_TYPE: {
        const int m = goal->args[0];
        const int64_t stock = side != nullptr && side->treasury != nullptr && m >= 0
                                      && m < nummtypes
                                  ? side->treasury[m]
                                  : 0;
        return truth_of(stock >= goal->args[1]);
    }
    case GOAL_POSITIONS_KNOWN:
    case GOAL_CELL_IS_OCCUPIED:
    case GOAL_OCCUPY:
    case GOAL_FIND_SPOT_TO_BUILD:
    case GOAL_HAS_UNIT_TYPE:
    case GOAL_HAS_UNIT_TYPE_NEAR: return 0;
    default: case_panic("goal type", goal->type); return 0;
    }
}

const char *goal_desig(a_goal *goal)
{
    if (goalbuf == nullptr)
        goalbuf = static_cast<char *>(xmalloc(GOALBUF_SIZE));
    std::string text;
    if (goal == nullptr) {
        text = "<null goal>";
    } else {
        const bool known = goal->type >= 0 && goal->type < NUMGOALTYPES;
        text = "<goal s" + std::to_string(side_number(goal->side)) + " ";
        if (goal->tf == 0)
            text += "not ";
        text += known ? goaldefns[goal->type].name : "?" + std::to_string(goal->type);
        const char *letters = known ? goaldefns[goal->type].argtypes : "";
        constexpr int most = sizeof(goal->args) / sizeof(goal->args[0]);
        for (int i = 0; i < most && letters[i] != '\0'; ++i) {
            const int v = goal->args[i];
            const std::string num = std::to_string(v);
            switch (letters[i]) {
            case 'x': text += " " + num + ","; break;
            case 'y': text += num; break;
            case 'w': text += " " + num + "x"; break;
            case 'h': text += num; break;
            case 'm':
                text += v >= 0 && v < nummtypes ? std::string(" ") + m_type_name(v) : " m" + num + "?";
                break;
            case 'u':
                text += v >= 0 && v < numutypes ? std::string(" ") + u_type_name(v) : " m" + num + "?";
                break;
            case 'S': text += std::string(" `") + side_desig(side_n(v)) + "'"; break;
            case 'U': text += std::string(" `") + unit_desig(find_unit(v)) + "'"; break;
            default: text += " " + num; break;
            }
        }
        text += ">";
    }
    const size_t len = std::min(text.size(), GOALBUF_SIZE - 1);
    memcpy(goalbuf, text.data(), len);
    goalbuf[len] = '\0';
    return goalbuf;
}

void reset_ai()
{
    need_ai_init_turn = 0;
    need_ai_planning = 0;
    need_ai_finish_movement = 0;
    need_ai_action_reaction = 0;
    need_ai_for_new_side = 0;
    latest_action_x = 0;
    latest_action_y = 0;
    free(goalbuf);
    goalbuf = nullptr;
}
