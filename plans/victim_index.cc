// The facts about the searching side's units that a victim search gathers
// once and reads for every view it rates.
#include "plans/victim_index.h"

#include <cstdint>

#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

struct search_facts {
    bool open = false;
    a_side *side = nullptr;
    bool have_guarded = false;
    std::vector<a_guarded_unit> guarded;
};

search_facts facts;

void close_search()
{
    facts.open = false;
    facts.side = nullptr;
    facts.have_guarded = false;
    facts.guarded.clear();
}

// The side's valuable units in its list order; the types are judged once.
void gather_guarded(a_side *side)
{
    std::vector<int8_t> valuable(static_cast<size_t>(numutypes > 0 ? numutypes : 0), -1);
    for (a_unit *w = side->unithead->next; w != side->unithead; w = w->next) {
        const int wt = w->type;
        if (!is_unit_type(wt))
            continue;
        int8_t &is = valuable[static_cast<size_t>(wt)];
        if (is < 0)
            is = valuable_type(wt, side) ? 1 : 0;
        if (is != 0)
            facts.guarded.push_back({wt, w->x, w->y});
    }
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
    opened_ = true;
}

victim_search_scope::~victim_search_scope()
{
    if (opened_)
        close_search();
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

void reset_victim_index()
{
    close_search();
    facts.guarded.shrink_to_fit();
}
