// Where units and occupants are drawn in their cell, and which unit a
// pixel finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "world/view.h"

namespace {

using uitest::UiTest;

struct Box {
    int x, y, w, h;
    bool operator==(const Box &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

class BoxTest : public UiTest {
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        vp = new_vp();
        set_view_size(vp, 600, 400);
        set_view_power(vp, 5);
    }
    void TearDown() override
    {
        free_vp(vp);
        big_unit_images = 0;
        UiTest::TearDown();
    }
    Box box(a_unit *u)
    {
        Box b{-1, -1, -1, -1};
        xform_unit(vp, u, &b.x, &b.y, &b.w, &b.h);
        return b;
    }
    // The corner of a single unit's image in the cell.
    Box single(int x, int y)
    {
        int sx, sy;
        xform_cell(vp, x, y, &sx, &sy);
        return Box{sx + (44 - 32) / 2, sy + (48 - 32) / 2, 32, 32};
    }
    a_vp *vp = nullptr;
};

// A stack of n is an m by m grid, filled column by column.
TEST_F(BoxTest, StackGrids)
{
    pelko_test::set_table("unit-size-in-terrain", utype("soldier"), ttype("plains"), 0);
    struct Case {
        int n, m;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 16}};
    int placed = 0;
    std::vector<a_unit *> stack;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        while (placed < c.n) {
            stack.push_back(place(utype("soldier"), twos, 3, 5));
            ++placed;
        }
        Box b0 = single(3, 5);
        int k = 0;
        for (a_unit *u = unit_at(3, 5); u != nullptr; u = u->nexthere, ++k) {
            if (k != 0 && k != c.n - 1 && k != c.m)
                continue;
            int sw = 32 / c.m;
            EXPECT_EQ(box(u), (Box{b0.x + (k / c.m) * sw, b0.y + (k % c.m) * sw, sw, sw})) << k;
        }
        // Big images: cell-wide boxes overlapping by a quarter and a third.
        big_unit_images = 1;
        a_unit *last = unit_at(3, 5);
        for (int i = 0; i < c.n - 1; ++i)
            last = last->nexthere;
        int sw = 44 / c.m;
        k = c.n - 1;
        EXPECT_EQ(box(last), (Box{b0.x - 6 + (k / c.m) * sw * 3 / 4,
                                  b0.y - 12 / (2 * c.m) + (k % c.m) * sw * 2 / 3, sw, sw}));
        big_unit_images = 0;
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(BoxTest, OccupantBoxes)
{
    // The trooper boards an empty ship: the ship's image shrinks to the
    // upper left quarter and the trooper goes below it, a pixel right.
    a_unit *ship = place(utype("ship"), ones, 3, 4);
    Box s = box(ship);
    EXPECT_EQ(s, single(3, 4));
    Box self;
    xform_occupant(vp, ship, ship, s.x, s.y, s.w, s.h, &self.x, &self.y, &self.w, &self.h);
    EXPECT_EQ(self, s);
    a_unit *t = place(utype("soldier"), ones, 3, 4);
    leave_cell(t);
    enter_transport(t, ship);
    xform_occupant(vp, ship, ship, s.x, s.y, s.w, s.h, &self.x, &self.y, &self.w, &self.h);
    EXPECT_EQ(self, (Box{s.x, s.y, 16, 16}));
    EXPECT_EQ(box(t), (Box{s.x + 1, s.y + 16, 16, 16}));
    // Three occupants: four columns of the lower half, two rows.
    a_unit *t2 = place(utype("soldier"), ones, 3, 4), *t3 = place(utype("soldier"), ones, 3, 4);
    leave_cell(t2);
    enter_transport(t2, ship);
    leave_cell(t3);
    enter_transport(t3, ship);
    std::vector<Box> got;
    for (a_unit *o = ship->occupant; o != nullptr; o = o->nexthere)
        got.push_back(box(o));
    EXPECT_EQ(got, (std::vector<Box>{{s.x + 1, s.y + 16, 8, 8},
                                     {s.x + 1, s.y + 24, 8, 8},
                                     {s.x + 9, s.y + 16, 8, 8}}));
    // Without drawn occupants they share the transport's box.
    vp->draw_occupants = 0;
    EXPECT_EQ(box(t), s);
    // Asked for a unit that is not among the occupants: a run error, and
    // the box of place -1.
    vp->draw_occupants = 1;
    a_unit *outsider = unit("trooper");
    Box odd;
    headless::clear();
    xform_occupant(vp, ship, outsider, s.x, s.y, s.w, s.h, &odd.x, &odd.y, &odd.w, &odd.h);
    EXPECT_EQ(odd, (Box{s.x + 1, s.y + 16 - 8, 8, 8}));
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunError);
    EXPECT_EQ(headless::reports()[0].text, "xform_occupant weirdness");
    headless::clear();
    vp->draw_occupants = 0;
    // A unit out of play: warned, nothing written.
    t3->hp = 0;
    EXPECT_EQ(box(t3), (Box{-1, -1, -1, -1}));
    EXPECT_EQ(pelko_test::report_texts(),
              std::vector<std::string>{std::string("Tried xform_unit on an out of play unit, ")
                                       + unit_desig(t3) + "!"});
}

// Below power 5 a click anywhere in the cell finds the stack's top; from
// power 5 it finds the unit or the visible occupant under the pointer.
TEST_F(BoxTest, UnitUnderThePointer)
{
    a_unit *flattop = unit("flattop"), *cutter = unit("cutter"), *marine = unit("marine");
    threes->see_all = 0;
    Box c = box(cutter), m = box(marine), f = box(flattop);
    a_unit *found = nullptr;
    // The marine's box lies inside the cutter's, inside the carrier's.
    EXPECT_EQ(nearest_unit(ones, vp, m.x + 1, m.y + 1, &found), 1);
    EXPECT_EQ(found, marine);
    EXPECT_EQ(nearest_unit(ones, vp, c.x + 1, c.y + 1, &found), 1);
    EXPECT_EQ(found, cutter);
    // (The top rows of a unit box belong to the cell above, where hexes
    // overlap.)
    EXPECT_EQ(nearest_unit(ones, vp, f.x + 20, f.y + 12, &found), 1);
    EXPECT_EQ(found, flattop);
    // Threes does not see inside; then by each reason it does.
    EXPECT_EQ(nearest_unit(threes, vp, m.x + 1, m.y + 1, &found), 1);
    EXPECT_EQ(found, flattop);
    vp->show_all = 1;
    nearest_unit(threes, vp, m.x + 1, m.y + 1, &found);
    EXPECT_EQ(found, marine);
    vp->show_all = 0;
    utypes[flattop->type].see_occupants = 1;
    utypes[cutter->type].see_occupants = 1;
    nearest_unit(threes, vp, m.x + 1, m.y + 1, &found);
    EXPECT_EQ(found, marine);
    utypes[flattop->type].see_occupants = 0;
    utypes[cutter->type].see_occupants = 0;
    marine->side = threes;
    nearest_unit(threes, vp, m.x + 1, m.y + 1, &found);
    EXPECT_EQ(found, marine);
    marine->side = ones;
    threes->see_all = 1;
    nearest_unit(threes, vp, m.x + 1, m.y + 1, &found);
    EXPECT_EQ(found, marine);
    // Not drawn, not found.
    vp->draw_occupants = 0;
    nearest_unit(ones, vp, m.x + 1, m.y + 1, &found);
    EXPECT_EQ(found, flattop);
    vp->draw_occupants = 1;
    // Power 4: the top of the stack.
    set_view_power(vp, 4);
    m = box(marine);
    nearest_unit(ones, vp, m.x, m.y, &found);
    EXPECT_EQ(found, flattop);
    // Off the map.
    EXPECT_EQ(nearest_unit(ones, vp, 5, vp->total_height + 10, &found), 0);
    EXPECT_EQ(found, nullptr);
}

// What a side remembers is placed as the units themselves are, and a
// pixel finds the view whose box holds it.
TEST_F(BoxTest, ViewsUnderThePointer)
{
    a_unit *flattop = unit("flattop");
    a_unit *second = place(utype("ship"), ones, 6, 3);
    a_unit *third = place(utype("soldier"), ones, 6, 3);
    // The views of the units on the ground, each its own stack place.
    std::vector<a_unit *> units{flattop, second, third};
    for (a_unit *u : units)
        add_unit_view(threes, u);
    auto view_of = [&](a_unit *u) {
        for (a_unit_view *v = unit_view_at(threes, 6, 3); v != nullptr;
             v = unit_view_next(threes, 6, 3, v))
            if (v->id == u->id)
                return v;
        return static_cast<a_unit_view *>(nullptr);
    };
    for (int power : {5, 6, 7}) {
        set_view_power(vp, power);
        for (a_unit *u : units) {
            SCOPED_TRACE(std::to_string(power) + " " + std::to_string(u->id));
            a_unit_view *v = view_of(u);
            ASSERT_NE(v, nullptr);
            Box b{-1, -1, -1, -1};
            xform_unit_view(threes, vp, v, &b.x, &b.y, &b.w, &b.h);
            EXPECT_EQ(b, box(u));
        }
    }
    set_view_power(vp, 5);
    for (a_unit *u : {second, third}) {
        Box b = box(u);
        a_unit_view *found = nullptr;
        EXPECT_EQ(nearest_unit_view(threes, vp, b.x + b.w / 2, b.y + b.h - 2, &found), 1);
        EXPECT_EQ(found, view_of(u)) << u->id;
    }
    // Below power 5 the first view of the cell.
    set_view_power(vp, 4);
    Box b = box(third);
    a_unit_view *found = nullptr;
    EXPECT_EQ(nearest_unit_view(threes, vp, b.x + b.w / 2, b.y + b.h - 2, &found), 1);
    EXPECT_EQ(found, unit_view_at(threes, 6, 3));
    EXPECT_EQ(nearest_unit_view(threes, vp, 5, vp->total_height + 10, &found), 0);
    EXPECT_EQ(found, nullptr);
}

}  // namespace
