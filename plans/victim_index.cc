// The facts about the searching side's units that a victim search gathers
// once and reads for every view it rates.
#include "plans/victim_index.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "ai/aiutil.h"
#include "core/tables.h"
#include "core/types.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// A hit-unit or capture task of a unit in play, under the cell it names.
// Entries of one unit are next to each other among those of a cell.
struct planned_target {
    int x, y;
    const a_unit *planner;
    int planner_type;
    const a_task *task;
};

// A planned target as it was gathered, in order: what the entry
// under its cell was made from.  While the walk of the side's agendas
// finds the same, the entries sorted by cell still hold.
struct target_source {
    const a_unit *planner;
    int32_t id;
    int planner_type;
    const a_task *task;
    int type, x, y, u;

    bool operator==(const target_source &) const = default;
};

// A question about the planners at a cell.
struct planners_question {
    int x, y, u;
    bool capture;

    bool operator==(const planners_question &) const = default;
};

struct question_hash {
    size_t operator()(const planners_question &q) const
    {
        uint64_t h = static_cast<uint32_t>(q.x);
        h = h * 0x9e3779b97f4a7c15ULL + static_cast<uint32_t>(q.y);
        h = h * 0x9e3779b97f4a7c15ULL + static_cast<uint32_t>(q.u);
        return static_cast<size_t>(h * 2 + (q.capture ? 1 : 0));
    }
};

// The planned targets of one side, kept from search to search: sorted
// again only when the side's agendas name other targets.  The answers
// about cells that many tasks name are kept with them: they read nothing
// but the tasks' kinds, cells and types and the planners' types, which
// the sources hold, and the type tables (whether a planner's hit counts as
// a capture), so they are also forgotten when a form was read.
struct side_targets {
    std::vector<target_source> sources;   // in the order of strikers
    std::vector<planned_target> by_cell;  // by cell, then in that order
    std::unordered_map<planners_question, int, question_hash> answers;
    // The side's units whose agendas held a strike when its whole list was
    // last walked, in list order, then those given one by add_task since,
    // each once.  No other unit of the side holds one until a unit is made
    // or changes side or type, or a strike task is made and reaches an
    // agenda otherwise.  A count reads each unit's entries at a cell one
    // after another, so it does not depend on the order of the units.
    std::vector<a_unit *> strikers;
    bool have_strikers = false;
    uint64_t regroupings = 0, strikes = 0;
    // The side's units, in list order, of types that are advanced or
    // build something on some side: those of them still on the list are
    // the units a search may find valuable.  The list holds until a unit
    // is made or changes side or type, or a form is read; a dead unit
    // leaves it only when its record is given back, which unlinks it for
    // good.
    std::vector<a_unit *> guard_candidates;
    bool have_guard_candidates = false;
    uint64_t guard_regroupings = 0;
    // The tables the answers and the guard candidates were worked out
    // from: when a form was read since, both are worked out again.
    a_type_tables_stamp tables;
};

// Cells named by more tasks than this have their answers kept.
constexpr ptrdiff_t kept_answers_past = 8;

struct search_facts {
    bool open = false;
    a_side *side = nullptr;
    const a_unit *searcher = nullptr;
    uint64_t number = 0;
    bool have_guarded = false;
    std::vector<a_guarded_unit> guarded;
    bool have_targets = false;
    side_targets *targets = nullptr;
};

search_facts facts;
// The number the last search opened was given.
uint64_t searches_opened = 0;
// By side number; the scratch walk of the side's agendas beside them.
std::vector<side_targets> kept_targets;
std::vector<target_source> walked;

// A strike task made (unit null) or put on a unit's agenda, under the
// count of strike tasks it was noted at.
struct strike_note {
    uint64_t count;
    const a_task *task;
    a_unit *unit;
};

// The latest notes, in the order of their counts.  When the log reaches
// its bound its older half is dropped: the sides behind what is left are
// walked whole at their next search.
std::vector<strike_note> strike_log;
constexpr size_t strike_log_bound = 2048;
std::vector<const a_task *> strikes_pending;

void close_search()
{
    facts.open = false;
    facts.side = nullptr;
    facts.searcher = nullptr;
    facts.number = 0;
    facts.have_guarded = false;
    facts.guarded.clear();
    facts.have_targets = false;
    facts.targets = nullptr;
}

bool cell_before(const planned_target &a, const planned_target &b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// The hit-unit and capture tasks of the side's units that have agendas,
// by the cell they name; a stable sort keeps each unit's entries at a cell
// together.
// The agendas are walked every time; the entries are sorted again only
// when the walk finds other tasks than the last one of the side did.
// The unit's first hit-unit or capture task, if any.
const a_task *first_strike_of(const a_unit *w)
{
    if (w->plan == nullptr)
        return nullptr;
    const a_task *t = w->plan->tasks;
    while (t != nullptr && t->type != TASK_HIT_UNIT && t->type != TASK_CAPTURE)
        t = t->next;
    return t;
}

// Adds the unit's strikes from the first one on, if it is in play.
void walk_strikes(a_unit *w, const a_task *t)
{
    // Most units plan no strike: whether one is in play is asked only of
    // those whose agenda holds one, which gives the same entries.
    if (t == nullptr || planned_agenda(w) == nullptr)
        return;
    for (; t != nullptr; t = t->next)
        if (t->type == TASK_HIT_UNIT || t->type == TASK_CAPTURE)
            walked.push_back({w, w->id, w->type, t, t->type, t->args[0], t->args[1], t->args[2]});
}

// What is kept for the side, or null for a side without a number; what of
// it was worked out from the type tables is forgotten after a form was
// read.
side_targets *kept_for(a_side *side)
{
    const int n = side_number(side);
    if (n < 0)
        return nullptr;
    if (static_cast<size_t>(n) >= kept_targets.size())
        kept_targets.resize(static_cast<size_t>(n) + 1);
    side_targets &kept = kept_targets[static_cast<size_t>(n)];
    if (kept.tables.changed()) {
        kept.answers.clear();
        kept.have_guard_candidates = false;
    }
    return &kept;
}

// Brings the side's units with strikes up to the count of strikes made
// and given from the notes since the side was last brought up, when every
// strike made since then was put on an agenda by add_task since then; the
// units given strikes are taken in once each.  False, with nothing
// changed, when some strike made since may have reached an agenda
// otherwise, or the notes do not reach back far enough.
bool catch_up_strikers(side_targets &kept, const a_side *side)
{
    if (strike_tasks_made <= kept.strikes || strike_log.empty()
        || strike_log.back().count != strike_tasks_made)
        return false;
    const auto first = std::upper_bound(
        strike_log.begin(), strike_log.end(), kept.strikes,
        [](uint64_t count, const strike_note &note) { return count < note.count; });
    if (first == strike_log.end() || first->count != kept.strikes + 1
        || static_cast<uint64_t>(strike_log.end() - first) != strike_tasks_made - kept.strikes)
        return false;
    strikes_pending.clear();
    for (auto it = first; it != strike_log.end(); ++it) {
        if (it->unit == nullptr) {
            strikes_pending.push_back(it->task);
            continue;
        }
        const auto made = std::find(strikes_pending.begin(), strikes_pending.end(), it->task);
        if (made != strikes_pending.end())
            strikes_pending.erase(made);
    }
    if (!strikes_pending.empty())
        return false;
    for (auto it = first; it != strike_log.end(); ++it)
        if (it->unit != nullptr && it->unit->side == side
            && std::find(kept.strikers.begin(), kept.strikers.end(), it->unit)
                   == kept.strikers.end())
            kept.strikers.push_back(it->unit);
    kept.strikes = strike_tasks_made;
    return true;
}

side_targets *gather_targets(a_side *side)
{
    side_targets *at = kept_for(side);
    if (at == nullptr)
        return nullptr;
    side_targets &kept = *at;
    walked.clear();
    if (kept.have_strikers && kept.regroupings == unit_regroupings
        && (kept.strikes == strike_tasks_made || catch_up_strikers(kept, side))) {
        for (a_unit *w : kept.strikers)
            walk_strikes(w, first_strike_of(w));
    } else {
        kept.strikers.clear();
        for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next) {
            const a_task *t = first_strike_of(w);
            if (t != nullptr)
                kept.strikers.push_back(w);
            walk_strikes(w, t);
        }
        kept.have_strikers = true;
        kept.regroupings = unit_regroupings;
        kept.strikes = strike_tasks_made;
    }
    if (kept.sources != walked) {
        kept.sources.swap(walked);
        kept.answers.clear();
        kept.by_cell.clear();
        for (const target_source &s : kept.sources)
            kept.by_cell.push_back({s.x, s.y, s.planner, s.planner_type, s.task});
        std::stable_sort(kept.by_cell.begin(), kept.by_cell.end(), cell_before);
    }
    return &kept;
}

// A unit of the type may be valuable on some side: it is advanced, or
// some type has the costs of being made and built by it.
bool maybe_valuable(int u)
{
    if (u_advanced(u) != 0)
        return true;
    for (int t = 0; t < numutypes; ++t)
        if (uu_acp_to_create(u, t) > 0 && uu_acp_to_build(u, t) > 0)
            return true;
    return false;
}

// The side's units that may be valuable, in list order, gathered again
// only when units were made or changed side or type, or a form was read,
// since the last time.
const std::vector<a_unit *> *guard_candidates(a_side *side)
{
    side_targets *kept = kept_for(side);
    if (kept == nullptr)
        return nullptr;
    if (!kept->have_guard_candidates || kept->guard_regroupings != unit_regroupings) {
        std::vector<int8_t> maybe(static_cast<size_t>(numutypes > 0 ? numutypes : 0), -1);
        kept->guard_candidates.clear();
        for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next) {
            const int wt = w->type;
            if (!is_unit_type(wt))
                continue;
            int8_t &is = maybe[static_cast<size_t>(wt)];
            if (is < 0)
                is = maybe_valuable(wt) ? 1 : 0;
            if (is != 0)
                kept->guard_candidates.push_back(w);
        }
        kept->have_guard_candidates = true;
        kept->guard_regroupings = unit_regroupings;
    }
    return &kept->guard_candidates;
}

// The side's valuable units in its list order; the types are judged once.
void gather_guarded(a_side *side)
{
    std::vector<int8_t> valuable(static_cast<size_t>(numutypes > 0 ? numutypes : 0), -1);
    auto judge = [&](const a_unit *w) {
        const int wt = w->type;
        if (!is_unit_type(wt))
            return;
        int8_t &is = valuable[static_cast<size_t>(wt)];
        if (is < 0)
            is = valuable_type(wt, side) ? 1 : 0;
        if (is != 0)
            facts.guarded.push_back({wt, w->x, w->y});
    };
    if (const std::vector<a_unit *> *candidates = guard_candidates(side)) {
        // A record given back since the list was gathered is off the
        // side's list: it is unlinked and its link back cleared.
        for (const a_unit *w : *candidates)
            if (w->prev != nullptr)
                judge(w);
        return;
    }
    for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next)
        judge(w);
}

// The open search's facts when they are for the side.
bool open_for(const a_side *side)
{
    return facts.open && side != nullptr && side == facts.side && side->unithead != nullptr;
}

}  // namespace

bool valuable_type(int u, a_side *side) { return u_advanced(u) != 0 || type_can_build(u, side) != 0; }

victim_search_scope::victim_search_scope(a_unit *searcher) : opened_(false)
{
    if (facts.open || searcher == nullptr || searcher->side == nullptr)
        return;
    close_search();
    facts.open = true;
    facts.side = searcher->side;
    facts.searcher = searcher;
    facts.number = ++searches_opened;
    opened_ = true;
}

victim_search_scope::~victim_search_scope()
{
    if (opened_)
        close_search();
}

uint64_t open_search_by(const a_unit *searcher)
{
    if (searcher == nullptr || searcher != facts.searcher || !open_for(searcher->side))
        return 0;
    return facts.number;
}

const std::vector<a_guarded_unit> *search_guarded_units(a_side *side)
{
    if (!open_for(side))
        return nullptr;
    if (!facts.have_guarded) {
        gather_guarded(side);
        facts.have_guarded = true;
    }
    return &facts.guarded;
}

int search_planners(a_side *side, int u, int x, int y, bool capture)
{
    if (!open_for(side))
        return -1;
    if (!facts.have_targets) {
        facts.targets = gather_targets(side);
        facts.have_targets = true;
    }
    if (facts.targets == nullptr)
        return -1;
    const std::vector<planned_target> &targets = facts.targets->by_cell;
    const planned_target key{x, y, nullptr, 0, nullptr};
    const auto range = std::equal_range(targets.begin(), targets.end(), key, cell_before);
    int *kept = nullptr;
    if (range.second - range.first > kept_answers_past) {
        const auto [at, added] =
            facts.targets->answers.try_emplace(planners_question{x, y, u, capture}, -1);
        if (!added)
            return at->second;
        kept = &at->second;
    }
    int n = 0;
    const a_unit *counted = nullptr;  // the last unit counted
    for (auto it = range.first; it != range.second; ++it) {
        if (it->planner == counted)
            continue;
        const bool plans =
            capture ? task_plans_capture(it->task, hit_counts_as_capture(it->planner_type, u), u,
                                         x, y)
                    : task_plans_hit(it->task, u, x, y);
        if (plans) {
            ++n;
            counted = it->planner;
        }
    }
    if (kept != nullptr)
        *kept = n;
    return n;
}

void reset_victim_index()
{
    close_search();
    searches_opened = 0;
    facts.guarded.shrink_to_fit();
    std::vector<side_targets>().swap(kept_targets);
    std::vector<target_source>().swap(walked);
    std::vector<strike_note>().swap(strike_log);
    std::vector<const a_task *>().swap(strikes_pending);
}

void note_strike(const a_task *task, a_unit *given_to)
{
    if (strike_log.size() >= strike_log_bound)
        strike_log.erase(strike_log.begin(),
                         strike_log.begin() + static_cast<ptrdiff_t>(strike_log_bound / 2));
    strike_log.push_back({strike_tasks_made, task, given_to});
}
