// The state the combat rules share: the two units of the current exchange,
// and the log of detonations whose damage is still pending.
//
// A detonation lowers pending hit points around it and leaves the commit to
// whoever set it off.  Detonations can nest (a unit hit by one may go off in
// turn), and only the outermost operation knows when the dust has settled,
// so every detonation is logged with its nesting depth, and each operation
// that commits damage commits around the detonations logged during it.
#include "rules/combat.h"

#include <vector>

#include "core/limits.h"
#include "core/util.h"
#include "rules/rules.h"

a_unit *combat_attacker = nullptr;
a_unit *combat_defender = nullptr;

namespace {

struct logged_detonation {
    int x, y;
    int depth;
};

std::vector<logged_detonation> detonation_log;
int running_depth = 0;
// A detonation was refused for nesting too deep since the outermost one
// began; one warning tells of them all.
bool too_deep_told = false;

}  // namespace

namespace combat_detail {

bool detonation_may_nest()
{
    if (running_depth < max_detonation_depth)
        return true;
    if (!too_deep_told) {
        too_deep_told = true;
        run_warning("Detonations nested more than %d deep; the deeper ones do not happen",
                    max_detonation_depth);
    }
    return false;
}

// Called by detonate_unit as it begins and ends.
void begin_detonation(int x, int y)
{
    detonation_log.push_back({x, y, running_depth});
    ++running_depth;
}

void end_detonation()
{
    if (--running_depth == 0)
        too_deep_told = false;
}

}  // namespace combat_detail

int detonation_mark()
{
    return static_cast<int>(detonation_log.size());
}

int detonation_depth()
{
    return running_depth;
}

void commit_detonations_since(int mark, int skip_depth)
{
    if (mark < 0)
        mark = 0;
    // A commit may set more off (an occupant escaping from a doomed
    // transport walks into an approach detonation), which appends to the
    // log while it is read: read by index, entries copied.
    for (size_t i = static_cast<size_t>(mark); i < detonation_log.size(); ++i) {
        logged_detonation d = detonation_log[i];
        if (d.depth == skip_depth)
            continue;
        reckon_damage_around(d.x, d.y, max_u_detonate_effect_range);
    }
    if (static_cast<size_t>(mark) < detonation_log.size())
        detonation_log.resize(static_cast<size_t>(mark));
}

void reset_combat()
{
    combat_attacker = nullptr;
    combat_defender = nullptr;
    detonation_log.clear();
    detonation_log.shrink_to_fit();
    running_depth = 0;
    too_deep_told = false;
}
