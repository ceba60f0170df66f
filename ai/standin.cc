// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"

#include <cstdio>
#include <cstdlib>

#include "core/rows.h"
#include "core/types.h"
#include "core/util.h"

namespace {

// The designator's buffer, made on first use.
char *goalbuf = nullptr;

}  // namespace

// Replaced by the goal code's create_goal.
a_goal *create_goal(int type, a_side *side, int tf)
{
    a_goal *goal = static_cast<a_goal *>(xmalloc(sizeof(a_goal)));
    goal->type = type;
    goal->side = side;
    goal->tf = static_cast<int16_t>(tf);
    return goal;
}

// Replaced by the goal code's goal_desig, which also names the goal's side
// and the sides and units among its arguments.
const char *goal_desig(a_goal *goal)
{
    constexpr size_t size = 255;
    if (goalbuf == nullptr)
        goalbuf = static_cast<char *>(xmalloc(size));
    if (goal == nullptr) {
        snprintf(goalbuf, size, "<null goal>");
        return goalbuf;
    }
    bool known = goal->type >= 0 && goal->type < NUMGOALTYPES;
    const char *name = known ? goaldefns[goal->type].name : "?";
    const char *letters = known ? goaldefns[goal->type].argtypes : "";
    goalbuf[0] = '\0';
    tprintf(goalbuf, size, "<goal s%d %s%s", 0, goal->tf ? "" : "not ", name);
    for (int i = 0; letters[i] != '\0' && i < 6; ++i) {
        int v = goal->args[i];
        switch (letters[i]) {
        case 'x': tprintf(goalbuf, size, " %d,", v); break;
        case 'y': tprintf(goalbuf, size, "%d", v); break;
        case 'w': tprintf(goalbuf, size, " %dx", v); break;
        case 'h': tprintf(goalbuf, size, "%d", v); break;
        case 'm':
            if (v >= 0 && v < nummtypes)
                tprintf(goalbuf, size, " %s", m_type_name(v));
            else
                tprintf(goalbuf, size, " m%d?", v);
            break;
        case 'u':
            if (v >= 0 && v < numutypes)
                tprintf(goalbuf, size, " %s", u_type_name(v));
            else
                tprintf(goalbuf, size, " m%d?", v);
            break;
        default: tprintf(goalbuf, size, " %d", v); break;
        }
    }
    tprintf(goalbuf, size, ">");
    return goalbuf;
}

// Replaced by the machine players' ai_save_state.
void ai_save_state(a_side *) {}

// Replaced by the machine players' ai_receive_message.
void ai_receive_message(a_side *, a_side *, const char *) {}

// Replaced by the machine players' ai_init_shared.
void ai_init_shared() {}

// Replaced by the machine players' ai_react_to_new_side.
void ai_react_to_new_side(a_side *, a_side *) {}

int need_ai_init_turn = 0;
int need_ai_planning = 0;
int need_ai_finish_movement = 0;
int need_ai_action_reaction = 0;
int need_ai_for_new_side = 0;
int latest_action_x = 0;
int latest_action_y = 0;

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

// Replaced by the machine players' own.
void init_ai_types() {}

const an_aitype_row aitype_rows[NUMAITYPES + 1] = {
#define DEF_AITYPE(name, help) {name, help},
#include "ai/aitype.def"
#undef DEF_AITYPE
    {nullptr, nullptr},
};

// Replaced by the machine players' table of types, registered from the same
// rows.
int find_ai_type(const char *name) { return find_row<aitype_rows>(name) + 1; }

const char *next_ai_type_name(const char *name)
{
    int n = find_ai_type(name);
    return aitype_rows[n > 0 && n < NUMAITYPES ? n : 0].name;
}

// Replaced by the machine players' own.
void init_ai(a_side *) {}
void set_side_ai(a_side *, const char *) {}
