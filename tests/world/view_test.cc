// Unit views: the answers for sides that see everything, the table keyed
// by cell with its ascending chains, moving and refreshing views, occupant
// views, the id index against a walk of the whole table, and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/world/vision_fixture.h"

namespace vision_test {
namespace {

class ViewTest : public VisionTest {};

// The id a walk of the table would meet first: bucket 0 first, each chain
// from its head.
a_unit_view *scan_for_id(a_side *side, int32_t id)
{
    if (side->unit_views == nullptr)
        return nullptr;
    for (int b = 0; b < NUM_VIEW_BUCKETS; ++b)
        for (a_unit_view *v = unit_view_chain(side, b); v != nullptr; v = v->next_in_bucket)
            if (v->id == id)
                return v;
    return nullptr;
}

// Whether the table marks the area cell (x, y) for a view of another side
// number than the side's own.
bool foreign_at(a_side *side, int x, int y)
{
    const uint64_t *bits = nullptr;
    EXPECT_TRUE(view_cell_foreign_marks(side, &bits));
    if (bits == nullptr)
        return false;
    const size_t e = static_cast<size_t>(y) * static_cast<size_t>(area.width)
                     + static_cast<size_t>(x);
    return (bits[e / 64] >> (e % 64) & 1) != 0;
}

// A bare record filled by hand and put in the table at (x, y).
a_unit_view *raw_view(a_side *side, int32_t id, int x, int y, int siden = 0)
{
    a_unit_view *v = create_bare_unit_view();
    v->id = id;
    v->siden = static_cast<int16_t>(siden);
    v->type = 0;
    v->unit = nullptr;
    v->occupant = v->transport = v->nexthere = nullptr;
    add_unit_view_raw(side, v, x, y);
    return v;
}

TEST_F(ViewTest, ASideSeeingAllIsAnsweredFromTheStackAndStoresNothing)
{
    int a = utype("tank");
    int b = utype("truck");
    roomy_ttype("plain");
    std::vector<a_side *> s = start(2);
    s[2]->see_all = 1;
    set_g_turn(17);
    a_unit *first = place(a, s[1], CX, CY);
    a_unit *second = place(b, s[1], CX, CY);
    std::vector<int> expected = {unit_at(CX, CY)->id, unit_at(CX, CY)->nexthere->id};
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_NE(first, second);
    std::vector<int> ids;
    std::vector<int> types;
    for (a_unit_view *v = unit_view_at(s[2], CX, CY); v != nullptr;
         v = unit_view_next(s[2], CX, CY, v)) {
        ids.push_back(v->id);
        types.push_back(v->type);
        EXPECT_EQ(v->date, 17);
        EXPECT_EQ(v->siden, s[1]->id);
        EXPECT_EQ(v->x, CX);
        EXPECT_EQ(v->y, CY);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(types, (std::vector<int>{unit_at(CX, CY)->type, unit_at(CX, CY)->nexthere->type}));
    EXPECT_EQ(s[2]->unit_views, nullptr);
    EXPECT_EQ(unit_view_at(s[2], CX + 1, CY), nullptr);
    EXPECT_EQ(unit_view_at(s[2], -4, CY), nullptr);
    // Its cells holding views cannot be told from a table: the callers
    // walk the cells.
    int visited = 0;
    EXPECT_FALSE(for_cells_holding_views(s[2], [&](int, int) { ++visited; }));
    EXPECT_EQ(visited, 0);
    // A side with no table holds views nowhere.
    EXPECT_TRUE(for_cells_holding_views(s[1], [&](int, int) { ++visited; }));
    EXPECT_EQ(visited, 0);
}

TEST_F(ViewTest, ViewsOfOneBucketAreToldApartByTheirCell)
{
    utype("tank");
    start(1);
    a_side *side = sides[1];
    ASSERT_EQ(view_bucket(1, 2), view_bucket(2, 1));
    raw_view(side, 4, 1, 2);
    raw_view(side, 6, 2, 1);
    struct Case {
        int x, y;
        std::vector<int> ids;
    } cases[] = {{1, 2, {4}}, {2, 1, {6}}, {2, 2, {}}, {3, 0, {}}};
    for (const Case &c : cases)
        EXPECT_EQ(view_ids_at(side, c.x, c.y), c.ids) << c.x << "," << c.y;
}

TEST_F(ViewTest, BucketsStayInRangeForAnyCell)
{
    const int cells[][2] = {{0, 0}, {-1, 5}, {5, -1}, {-32768, 32767}, {32767, -32768}, {256, 1}};
    for (const auto &c : cells) {
        int b = view_bucket(c[0], c[1]);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, NUM_VIEW_BUCKETS);
    }
    EXPECT_EQ(view_bucket(1, 2), 3);
    EXPECT_EQ(view_bucket(257, 0), 0);
}

TEST_F(ViewTest, AWrappedAreaFindsViewsByAnyXOfTheCell)
{
    utype("tank");
    start_wrap(1, 20, 10);
    a_side *side = sides[1];
    raw_view(side, 8, 3, 4);
    // A record stored with an x outside the area lands at its area cell.
    raw_view(side, 9, 20 + 7, 4);
    EXPECT_EQ(view_ids_at(side, 20 + 3, 4), std::vector<int>{8});
    EXPECT_EQ(view_ids_at(side, 3 - 20, 4), std::vector<int>{8});
    EXPECT_EQ(view_ids_at(side, 7, 4), std::vector<int>{9});
    EXPECT_EQ(unit_view_with_id(side, 9)->x, 7);
}

TEST_F(ViewTest, ChainsAreAscendingWhateverTheOrderOfAdding)
{
    utype("tank");
    start(1);
    const std::vector<std::vector<int>> orders = {{5, 9, 7}, {9, 7, 5}, {7, 5, 9}, {5, 7, 9}};
    for (const auto &order : orders) {
        reset_unit_views();
        a_side *side = sides[1];
        // (1, 2), (2, 1) and (3, 0) share bucket 3.
        const int cells[][2] = {{1, 2}, {2, 1}, {3, 0}};
        for (size_t i = 0; i < order.size(); ++i)
            raw_view(side, order[i], cells[i][0], cells[i][1]);
        std::vector<int> chain;
        for (a_unit_view *v = unit_view_chain(side, 3); v != nullptr; v = v->next_in_bucket)
            chain.push_back(v->id);
        EXPECT_EQ(chain, (std::vector<int>{5, 7, 9})) << order[0] << order[1] << order[2];
    }
}

TEST_F(ViewTest, SeeingAKnownUnitElsewhereMovesItsView)
{
    int a = utype("tank");
    roomy_ttype("plain");
    start(2);
    a_unit *unit = place(a, sides[1], CX, CY);
    a_side *side = sides[2];
    a_unit_view *first = add_unit_view(side, unit);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(change_cell(unit, CX + 1, CY), 1);
    headless::clear();
    a_unit_view *moved = add_unit_view(side, unit);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, CX + 1);
    EXPECT_EQ(moved->y, CY);
    EXPECT_EQ(view_ids_at(side, CX, CY), std::vector<int>{});
    EXPECT_EQ(view_ids_at(side, CX + 1, CY), std::vector<int>{unit->id});
    std::vector<a_unit_view *> chain;
    for (a_unit_view *v = unit_view_chain(side, view_bucket(CX + 1, CY)); v != nullptr;
         v = v->next_in_bucket)
        chain.push_back(v);
    EXPECT_NE(std::find(chain.begin(), chain.end(), moved), chain.end());
    EXPECT_EQ(cell_calls(), std::vector<std::string>{"s2 5 5 1"});
    EXPECT_EQ(all_views(side).size(), 1u);
}

TEST_F(ViewTest, SeeingAgainChangesOnlyWhatDiffersAndAlwaysTheDate)
{
    int a = utype("tank");
    int b = utype("truck");
    roomy_ttype("plain");
    start(3);
    struct Case {
        const char *what;
        void (*change)(a_unit *unit, int other_type, a_side *other_side);
        bool changed;
    } cases[] = {
        {"nothing", [](a_unit *, int, a_side *) {}, false},
        {"type", [](a_unit *u, int t, a_side *) { u->type = static_cast<int16_t>(t); }, true},
        {"side", [](a_unit *u, int, a_side *s) { u->side = s; }, true},
        {"size", [](a_unit *u, int, a_side *) { u->size = 4; }, true},
        {"name", [](a_unit *u, int, a_side *) { u->name = copy_game_text("Bert"); }, true},
        {"same name, another text", [](a_unit *u, int, a_side *) { u->name = copy_game_text("Al"); },
         false},
        {"completeness", [](a_unit *u, int, a_side *) { u->cp = 0; }, true},
    };
    utypes[a].cp = 10;
    utypes[b].cp = 10;
    for (const Case &c : cases) {
        a_unit *unit = place(a, sides[1], CX, CY);
        unit->name = copy_game_text("Al");
        set_g_turn(3);
        ASSERT_NE(add_unit_view(sides[3], unit), nullptr) << c.what;
        c.change(unit, b, sides[2]);
        set_g_turn(9);
        a_unit_view *again = add_unit_view(sides[3], unit);
        EXPECT_EQ(again != nullptr, c.changed) << c.what;
        a_unit_view *view = unit_view_with_id(sides[3], unit->id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->date, 9) << c.what;
        EXPECT_EQ(view->type, unit->type) << c.what;
        EXPECT_EQ(view->siden, unit->side->id) << c.what;
        EXPECT_EQ(view->size, unit->size) << c.what;
        EXPECT_STREQ(view->name, unit->name) << c.what;
        EXPECT_EQ(view->complete, completed(unit) ? 1 : 0) << c.what;
        // The cell is marked for a view of another side while it holds
        // one, whatever side the view had before.
        EXPECT_EQ(foreign_at(sides[3], CX, CY), unit->side != sides[3]) << c.what;
        if (unit->side != sides[3]) {
            unit->side = sides[3];
            add_unit_view(sides[3], unit);
            EXPECT_FALSE(foreign_at(sides[3], CX, CY)) << c.what;
        }
        remove_unit_view(sides[3], view);
        EXPECT_FALSE(foreign_at(sides[3], CX, CY)) << c.what;
        unit->side = sides[1];
        leave_cell(unit);
    }
}

TEST_F(ViewTest, RemovingACarrierReturnsItsOccupantViewsToThePool)
{
    int ship = utype("ship");
    int inf = utype("infantry");
    roomy_ttype("sea");
    utypes[ship].capacity = 5;
    start(1);
    a_side *side = sides[1];
    a_unit *carrier = place(ship, side, CX, CY);
    std::vector<a_unit *> occs;
    for (int i = 0; i < 3; ++i) {
        a_unit *occ = loose_unit(inf, side);
        enter_transport(occ, carrier);
        ASSERT_EQ(occ->transport, carrier);
        occs.push_back(occ);
    }
    a_unit_view *view = add_unit_view(side, carrier);
    ASSERT_NE(view, nullptr);
    std::vector<int> under;
    for (a_unit_view *o = view->occupant; o != nullptr; o = o->nexthere) {
        under.push_back(o->id);
        EXPECT_EQ(o->transport, view);
    }
    std::vector<int> occ_ids;
    for (a_unit *o = carrier->occupant; o != nullptr; o = o->nexthere)
        occ_ids.push_back(o->id);
    EXPECT_EQ(under, occ_ids);
    ASSERT_EQ(all_views(side).size(), 4u);
    int free_before = free_count();
    EXPECT_EQ(remove_unit_view(side, view), 1);
    EXPECT_EQ(free_count(), free_before + 4);
    EXPECT_TRUE(all_views(side).empty());
    for (a_unit *occ : occs)
        EXPECT_EQ(unit_view_with_id(side, occ->id), nullptr);
    // Removing it again finds nothing.
    EXPECT_EQ(remove_unit_view(side, view), 0);
}

TEST_F(ViewTest, SeeingACarrierAgainRebuildsItsOccupantChain)
{
    int ship = utype("ship");
    int inf = utype("infantry");
    roomy_ttype("sea");
    utypes[ship].capacity = 5;
    start(2);
    // A trusted side sees the occupants; its views are not of its own
    // units, so the moves below leave them alone.
    a_side *side = sides[2];
    sides[1]->trusts[side->id] = 1;
    a_unit *carrier = place(ship, sides[1], CX, CY);
    a_unit *o1 = loose_unit(inf, sides[1]);
    enter_transport(o1, carrier);
    a_unit_view *view = add_unit_view(side, carrier);
    ASSERT_NE(view, nullptr);
    a_unit *o2 = loose_unit(inf, sides[1]);
    enter_transport(o2, carrier);
    leave_cell(o1);
    ASSERT_EQ(o1->transport, nullptr);
    // Nothing of the carrier itself changed.
    EXPECT_EQ(add_unit_view(side, carrier), nullptr);
    std::vector<int> under;
    for (a_unit_view *o = view->occupant; o != nullptr; o = o->nexthere)
        under.push_back(o->id);
    EXPECT_EQ(under, std::vector<int>{o2->id});
    EXPECT_EQ(all_views(side).size(), 2u);
}

TEST_F(ViewTest, RemovingAViewNotInItsBucketOnlyLeavesItsCarrier)
{
    utype("tank");
    start(1);
    a_side *side = sides[1];
    a_unit_view *carrier = raw_view(side, 3, 4, 4);
    a_unit_view *occ = raw_view(side, 5, 4, 4);
    carrier->occupant = occ;
    occ->transport = carrier;
    // The stored cell no longer matches the bucket the record lies in.
    occ->x = 6;
    EXPECT_EQ(remove_unit_view(side, occ), 0);
    EXPECT_EQ(carrier->occupant, nullptr);
    EXPECT_EQ(occ->id, 5);
    EXPECT_EQ(view_ids_at(side, 4, 4), std::vector<int>{3});
}

TEST_F(ViewTest, TheIdIndexAgreesWithAWalkOfTheTable)
{
    int a = utype("tank");
    roomy_ttype("plain");
    start_wrap(2, 40, 20);
    a_side *side = sides[2];
    std::mt19937 rng(2024);
    std::vector<a_unit *> units;
    for (int i = 0; i < 60; ++i)
        units.push_back(loose_unit(a, sides[1]));
    int32_t maxid = units.back()->id + 5;
    for (int step = 0; step < 3000; ++step) {
        int what = static_cast<int>(rng() % 5);
        a_unit *unit = units[rng() % units.size()];
        if (what <= 1) {
            // Seen at a new cell (unit records are moved by hand here).
            unit->x = static_cast<int16_t>(rng() % 40);
            unit->y = static_cast<int16_t>(1 + rng() % 18);
            add_unit_view(side, unit);
        } else if (what == 2) {
            std::vector<a_unit_view *> views = all_views(side);
            if (!views.empty()) {
                EXPECT_EQ(remove_unit_view(side, views[rng() % views.size()]), 1);
            }
        } else if (what == 3) {
            // A second record of one id, as a saved game may hold.
            raw_view(side, unit->id, static_cast<int>(rng() % 60) - 10,
                     static_cast<int>(rng() % 20));
        } else {
            add_unit_view(side, unit);
        }
        if (step % 50 == 0 || step == 2999) {
            for (int32_t id = -1; id <= maxid; ++id) {
                ASSERT_EQ(unit_view_with_id(side, id), scan_for_id(side, id))
                    << "id " << id << " step " << step;
            }
        }
    }
}

// Adds and removals at random over cells that share buckets, many views to
// a cell: every chain stays in ascending id order, each cell's walk meets
// exactly the chain's records of that cell in chain order, and an empty
// cell answers nothing.
TEST_F(ViewTest, CellWalksFollowTheChainsThroughAddsAndRemovals)
{
    utype("tank");
    start_wrap(1, 60, 30);
    a_side *side = sides[1];
    std::mt19937 rng(77);
    std::vector<a_unit_view *> held;
    auto chain_ids_at = [side](int x, int y) {
        std::vector<int> ids;
        for (a_unit_view *v = unit_view_chain(side, view_bucket(x, y)); v != nullptr;
             v = v->next_in_bucket)
            if (v->x == x && v->y == y)
                ids.push_back(v->id);
        return ids;
    };
    int32_t next_id = 1;
    for (int step = 0; step < 4000; ++step) {
        if (held.empty() || rng() % 3 != 0) {
            // Few cells, so that stacks grow; ids out of order.
            int x = static_cast<int>(rng() % 12), y = static_cast<int>(rng() % 4);
            int32_t id = static_cast<int32_t>(rng() % 2 == 0 ? next_id++ : 100000 - next_id++);
            held.push_back(raw_view(side, id, x, y));
        } else {
            size_t k = rng() % held.size();
            ASSERT_EQ(remove_unit_view(side, held[k]), 1);
            held.erase(held.begin() + static_cast<long>(k));
        }
        if (step % 200 != 0)
            continue;
        for (int b = 0; b < NUM_VIEW_BUCKETS; ++b)
            for (a_unit_view *v = unit_view_chain(side, b);
                 v != nullptr && v->next_in_bucket != nullptr;
                 v = v->next_in_bucket)
                ASSERT_LT(v->id, v->next_in_bucket->id) << "bucket " << b;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(view_ids_at(side, x, y), chain_ids_at(x, y)) << x << "," << y;
        ASSERT_EQ(all_views(side).size(), held.size());
    }
    for (a_unit_view *v : held)
        EXPECT_EQ(unit_view_with_id(side, v->id), v);
}

// Cells are found by an array over the area and by a map for rows outside
// it (a saved game may place views there): at random over both, every
// cell's lookup answers what a walk of its chain meets first.
TEST_F(ViewTest, CellLookupsInsideAndOutsideTheAreaAgreeWithTheChains)
{
    utype("tank");
    start_wrap(1, 20, 8);
    a_side *side = sides[1];
    std::mt19937 rng(5);
    std::vector<a_unit_view *> held;
    auto first_in_chain = [side](int x, int y) -> a_unit_view * {
        for (a_unit_view *v = unit_view_chain(side, view_bucket(x, y)); v != nullptr;
             v = v->next_in_bucket)
            if (v->x == x && v->y == y)
                return v;
        return nullptr;
    };
    int32_t next_id = 1;
    for (int step = 0; step < 3000; ++step) {
        if (held.empty() || rng() % 3 != 0) {
            int x = static_cast<int>(rng() % 20), y = static_cast<int>(rng() % 14) - 3;
            held.push_back(raw_view(side, next_id++, x, y));
        } else {
            size_t k = rng() % held.size();
            ASSERT_EQ(remove_unit_view(side, held[k]), 1);
            held.erase(held.begin() + static_cast<long>(k));
        }
        if (step % 150 != 0)
            continue;
        for (int y = -3; y < 11; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(unit_view_at(side, x, y), first_in_chain(x, y)) << x << "," << y;
    }
    ASSERT_FALSE(held.empty());
}

// A stack of views far past what walking a chain per view could take in a
// test: added in ascending order into one cell, looked up at every empty
// cell of its bucket, found by id, and thinned out.
TEST_F(ViewTest, AHugeStackOfViewsStaysQuickToAddFindAndWalk)
{
    utype("tank");
    start(1, 300, 300);
    a_side *side = sides[1];
    const int n = 40000;
    std::vector<a_unit_view *> made;
    for (int i = 1; i <= n; ++i)
        made.push_back(raw_view(side, i, 5, 7));
    int empty_hits = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x != 5 || y != 7) && view_bucket(x, y) == view_bucket(5, 7))
                empty_hits += unit_view_at(side, x, y) != nullptr;
    EXPECT_EQ(empty_hits, 0);
    for (int i = 1; i <= n; i += 997)
        EXPECT_EQ(unit_view_with_id(side, i), made[static_cast<size_t>(i - 1)]);
    for (int i = 1; i <= n; i += 2)
        ASSERT_EQ(remove_unit_view(side, made[static_cast<size_t>(i - 1)]), 1);
    std::vector<int> ids = view_ids_at(side, 5, 7);
    ASSERT_EQ(ids.size(), static_cast<size_t>(n / 2));
    for (size_t k = 0; k < ids.size(); ++k)
        ASSERT_EQ(ids[k], static_cast<int>(2 * k + 2));
    EXPECT_EQ(unit_view_with_id(side, 1), nullptr);
}

// The plain table the filing must answer as: each bucket a chain kept in
// order by walking it at every add, ids ascending and records of one id in
// the order they came, with every lookup a walk of one chain.
struct PlainViewTable {
    std::vector<std::vector<a_unit_view *>> chains{NUM_VIEW_BUCKETS};

    void add(a_unit_view *v)
    {
        auto &chain = chains[static_cast<size_t>(view_bucket(v->x, v->y))];
        auto at = chain.begin();
        while (at != chain.end() && (*at)->id <= v->id)
            ++at;
        chain.insert(at, v);
    }
    void remove(a_unit_view *v)
    {
        auto &chain = chains[static_cast<size_t>(view_bucket(v->x, v->y))];
        chain.erase(std::find(chain.begin(), chain.end(), v));
    }
    // The first record at the area cell (x, y) after position `from` of its
    // chain.
    a_unit_view *at(int x, int y, size_t from = 0) const
    {
        const auto &chain = chains[static_cast<size_t>(view_bucket(x, y))];
        for (size_t i = from; i < chain.size(); ++i)
            if (chain[i]->x == x && chain[i]->y == y)
                return chain[i];
        return nullptr;
    }
    a_unit_view *after(int x, int y, a_unit_view *v) const
    {
        const auto &chain = chains[static_cast<size_t>(view_bucket(x, y))];
        auto it = std::find(chain.begin(), chain.end(), v);
        return it == chain.end() ? nullptr : at(x, y, static_cast<size_t>(it - chain.begin()) + 1);
    }
    a_unit_view *with_id(int32_t id) const
    {
        for (const auto &chain : chains)
            for (a_unit_view *v : chain)
                if (v->id == id)
                    return v;
        return nullptr;
    }
};

// Random adds and removals on wrapping and bounded areas, many views to a
// few cells and some outside the area's rows, ids repeated and out of
// order: every cell's first view and walk, the next view after a view of
// another cell of the bucket, every id, and every chain answer as the
// plain table does, and the lookups draw nothing.
class FilingTest : public ViewTest {
  protected:
    void against_plain(bool wrapping);
};

void FilingTest::against_plain(bool wrapping)
{
    utype("tank");
    {
        const int w = 24, h = 10;
        if (wrapping)
            start_wrap(1, w, h);
        else
            start(1, w, h);
        a_side *side = sides[1];
        PlainViewTable plain;
        std::vector<a_unit_view *> held;
        std::mt19937 rng(wrapping ? 31 : 32);
        const int32_t state = randstate;
        for (int step = 0; step < 2500; ++step) {
            if (held.empty() || rng() % 5 < 3) {
                // Mostly a few crowded cells, sometimes anywhere, a row or
                // two outside the area, and x beyond the width.
                int x = rng() % 2 ? static_cast<int>(rng() % 4) : static_cast<int>(rng() % (3 * w)) - w;
                int y = rng() % 2 ? 2 : static_cast<int>(rng() % (h + 4)) - 2;
                if (!wrapping)
                    x = (x % w + w) % w;
                // Mostly the side's own number, sometimes others, and
                // numbers outside the sides.
                const int siden =
                    rng() % 2 ? side->id : static_cast<int>(rng() % 20) - 2;
                a_unit_view *v =
                    raw_view(side, static_cast<int32_t>(rng() % 60) - 3, x, y, siden);
                plain.add(v);
                held.push_back(v);
            } else {
                size_t k = rng() % held.size();
                plain.remove(held[k]);
                ASSERT_EQ(remove_unit_view(side, held[k]), 1);
                held.erase(held.begin() + static_cast<long>(k));
            }
            if (step % 100 != 99)
                continue;
            for (int y = -2; y < h + 2; ++y)
                for (int x = 0; x < w; ++x) {
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                    a_unit_view *v = unit_view_at(side, x + (wrapping ? w : 0), y);
                    ASSERT_EQ(v, plain.at(x, y));
                    for (; v != nullptr; v = unit_view_next(side, x, y, v))
                        ASSERT_EQ(unit_view_next(side, x, y, v), plain.after(x, y, v));
                }
            // From a view of one cell to the next view at another cell of
            // its chain.
            for (a_unit_view *v : held)
                for (int x = 0; x < w; ++x) {
                    int y = 2;
                    if (view_bucket(x, y) != view_bucket(v->x, v->y) || (x == v->x && y == v->y))
                        continue;
                    ASSERT_EQ(unit_view_next(side, x, y, v), plain.after(x, y, v)) << v->id;
                }
            // The cells said to hold views are those of the area where the
            // plain table has any, row by row.
            std::vector<std::pair<int, int>> marked, holding;
            ASSERT_TRUE(for_cells_holding_views(side, [&](int x, int y) {
                marked.emplace_back(y, x);
            }));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (plain.at(x, y) != nullptr)
                        holding.emplace_back(y, x);
            ASSERT_EQ(marked, holding);
            // The cells marked for views of other sides are those of the
            // area where the plain table has one.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool foreign = false;
                    for (a_unit_view *v = plain.at(x, y); v != nullptr; v = plain.after(x, y, v))
                        foreign = foreign || v->siden != side->id;
                    ASSERT_EQ(foreign_at(side, x, y), foreign) << x << "," << y;
                }
            for (int32_t id = -4; id <= 60; ++id)
                ASSERT_EQ(unit_view_with_id(side, id), plain.with_id(id)) << id;
            for (int b = 0; b < NUM_VIEW_BUCKETS; ++b) {
                std::vector<a_unit_view *> chain;
                for (a_unit_view *v = unit_view_chain(side, b); v != nullptr; v = v->next_in_bucket)
                    chain.push_back(v);
                ASSERT_EQ(chain, plain.chains[static_cast<size_t>(b)]) << "bucket " << b;
            }
        }
        EXPECT_EQ(randstate, state);
        EXPECT_FALSE(held.empty());
    }
}

TEST_F(FilingTest, ABoundedAreaAnswersAsPlainOrderedChains) { against_plain(false); }
TEST_F(FilingTest, AWrappingAreaAnswersAsPlainOrderedChains) { against_plain(true); }

TEST_F(ViewTest, ThePoolGrowsByBlocksAndRecyclesItsRecords)
{
    utype("tank");
    start(1);
    a_side *side = sides[1];
    std::vector<a_unit_view *> made;
    std::string out = debug_output([&] {
        for (int i = 0; i < VIEW_BLOCK_SIZE + 1; ++i)
            made.push_back(raw_view(side, i + 1, 4, 4));
    });
    std::string line = "Allocated space for 200 unit views.\n";
    EXPECT_EQ(out, line + line);
    EXPECT_EQ(free_count(), VIEW_BLOCK_SIZE - 1);
    // A removed record is the next one handed out.
    ASSERT_EQ(remove_unit_view(side, made[7]), 1);
    EXPECT_EQ(made[7]->id, -1);
    a_unit_view *again = create_bare_unit_view();
    EXPECT_EQ(again, made[7]);
    EXPECT_EQ(again->id, -1);
    // Quiet without debugging.
    headless::clear();
    for (int i = 0; i < VIEW_BLOCK_SIZE; ++i)
        create_bare_unit_view();
    EXPECT_TRUE(headless::reports().empty());
    reset_engine();
    EXPECT_EQ(freeviews, nullptr);
}

}  // namespace
}  // namespace vision_test
