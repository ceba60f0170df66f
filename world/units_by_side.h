// Groups of units kept for each side and gathered in one walk of the unit
// list, for the indexes that hand a search the units of one side (the unit
// makers, the possible suppliers) instead of every unit.  A side's group is
// made the first time a unit of the side is kept, and stays, emptied, when
// the units are gathered again.
#pragma once

#include <cstdint>
#include <vector>

#include "core/types.h"
#include "world/unit.h"

template <typename Group>
class a_units_by_side {
  public:
    struct a_side_group {
        a_side *side = nullptr;
        Group group;
    };

    // The groups, each side's once, in the order their sides were met.
    const std::vector<a_side_group> &groups() const { return sides_; }

    // The side's group; null when no unit of the side was ever kept.
    const Group *find(const a_side *side) const
    {
        for (const a_side_group &g : sides_)
            if (g.side == side)
                return &g.group;
        return nullptr;
    }

    // Whether the groups were gathered since the last unit was made or
    // changed side or type.
    bool current() const { return gathered_ && regroupings_ == unit_regroupings; }

    // Empties every group with empty(group), a group made during the walk
    // too, then hands each unit of the unit list of a valid type that
    // keep(unit) accepts, in list order, to add(group, unit) with its
    // side's group.
    template <typename Empty, typename Keep, typename Add>
    void gather(Empty empty, Keep keep, Add add)
    {
        for (a_side_group &g : sides_)
            empty(g.group);
        a_side_group *last = nullptr;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            if (!is_unit_type(unit->type) || !keep(unit))
                continue;
            if (last == nullptr || last->side != unit->side)
                last = &group_of(unit->side, empty);
            add(last->group, unit);
        }
        gathered_ = true;
        regroupings_ = unit_regroupings;
    }

    // No groups, as at process start.
    void clear() { *this = a_units_by_side(); }

  private:
    template <typename Empty>
    a_side_group &group_of(a_side *side, Empty empty)
    {
        for (a_side_group &g : sides_)
            if (g.side == side)
                return g;
        a_side_group &g = sides_.emplace_back();
        g.side = side;
        empty(g.group);
        return g;
    }

    std::vector<a_side_group> sides_;
    bool gathered_ = false;
    uint64_t regroupings_ = 0;
};
