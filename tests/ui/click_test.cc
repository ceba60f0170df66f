// Clicks turned into requests for a unit, the next unit that wants orders,
// the next unit of a stack, the transport to embark on, direction keys and
// a map's first focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/limits.h"
#include "core/util.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/ui/ui_fixture.h"
#include "world/history.h"
#include "world/side.h"
#include "world/view.h"

namespace {

using uitest::UiTest;

std::string next_action(const a_unit *u)
{
    if (u->act == nullptr || u->act->nextaction.type == ACTION_NONE)
        return "none";
    std::string s = actiondefns[u->act->nextaction.type].name;
    for (int i = 0; i < 3; ++i)
        s += " " + std::to_string(u->act->nextaction.args[i]);
    return s;
}

std::string tasks(const a_unit *u)
{
    std::string s;
    for (a_task *t = u->plan != nullptr ? u->plan->tasks : nullptr; t != nullptr; t = t->next)
        s += std::string(s.empty() ? "" : "; ") + task_desig(t);
    return s;
}

std::string id(const a_unit *u) { return std::to_string(u->id); }

// A unit's handle as a notice begins with it.
std::string cap(const char *handle)
{
    std::string s = handle;
    if (!s.empty())
        s[0] = static_cast<char>(toupper(static_cast<unsigned char>(s[0])));
    return s;
}

TEST_F(UiTest, DesignerTeleports)
{
    a_unit *t = unit("trooper");
    ones->designer = 1;
    int reason = 7;
    EXPECT_EQ(advance_into_cell(ones, t, 8, 2, unit("enemy"), &reason), 1);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(t->x, 8);
    EXPECT_EQ(t->y, 2);
    EXPECT_EQ(impl_move_to(ones, t, 3, 5, 0), 1);
    EXPECT_EQ(t->x, 3);
    EXPECT_EQ(notices(), std::vector<std::string>{cap(unit_handle(ones, t)) + " will teleport to (3,5)."});
}

TEST_F(UiTest, ClickFarAway)
{
    a_unit *t = unit("trooper");
    int reason = -1;
    EXPECT_EQ(advance_into_cell(ones, t, 4, 6, nullptr, &reason), 1);
    EXPECT_EQ(reason, 0);
    EXPECT_NE(tasks(t).find("move-to 4,6"), std::string::npos) << tasks(t);
    EXPECT_EQ(notices(), std::vector<std::string>{cap(unit_handle(ones, t)) + " will move to (4,6)."});
    // A unit without a plan cannot act.
    headless::clear();
    a_plan *plan = t->plan;
    t->plan = nullptr;
    EXPECT_EQ(advance_into_cell(ones, t, 4, 6, nullptr, &reason), 0);
    t->plan = plan;
    EXPECT_EQ(notices(), std::vector<std::string>{cap(unit_handle(ones, t)) + " cannot act right now."});
    // The town never moves: far cells within its reach are taken into or
    // out of its use; beyond, nothing happens.
    a_unit *town = unit("hometown");
    allocate_area_users();
    town->maxcells = 4;
    EXPECT_EQ(advance_into_cell(ones, town, 8, 3, nullptr, &reason), 1);
    EXPECT_EQ(user_at(8, 3), town->id);
    EXPECT_EQ(advance_into_cell(ones, town, 8, 3, nullptr, &reason), 1);
    EXPECT_EQ(user_at(8, 3), 0);
    EXPECT_EQ(advance_into_cell(ones, town, 4, 5, nullptr, &reason), 0);
    EXPECT_EQ(reason, 0);
    // Its own cell toggles too.
    EXPECT_EQ(advance_into_cell(ones, town, 8, 5, nullptr, &reason), 1);
    EXPECT_EQ(user_at(8, 5), town->id);
}

TEST_F(UiTest, MoveToMessages)
{
    a_unit *t = unit("trooper");
    // Soldiers too big for the plains find no room anywhere.
    pelko_test::set_table("unit-size-in-terrain", utype("soldier"), ttype("plains"), 99);
    EXPECT_EQ(impl_move_to(ones, t, 4, 6, 0), 0);
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             cap(unit_handle(ones, t)) + " cannot move to (4,6). No room.",
                             "Please pick a new destination (or Escape to cancel)."}));
    EXPECT_EQ(tasks(t), "");
    // Through advance_into_cell the failure is no-path.
    int reason = 0;
    EXPECT_EQ(advance_into_cell(ones, t, 4, 6, nullptr, &reason), 0);
    EXPECT_EQ(reason, H_NO_PATH);
}

TEST_F(UiTest, ClickNextDoor)
{
    a_unit *t = unit("trooper");
    int reason = -1;
    // An empty cell: a move.
    EXPECT_EQ(advance_into_cell(ones, t, 5, 3, nullptr, &reason), 1);
    EXPECT_EQ(next_action(t), "move 5 3 0");
    t->busy = 0;
    t->act->nextaction.type = ACTION_NONE;
    // An enemy soldier: no capture, so an overrun of its cell first.
    a_unit *enemy = unit("enemy");
    EXPECT_EQ(advance_into_cell(ones, t, enemy->x, enemy->y, enemy, &reason), 1);
    EXPECT_EQ(next_action(t), "overrun 4 2 0");
    t->busy = 0;
    t->act->nextaction.type = ACTION_NONE;
    // Without action points every check fails and the reason is the move's.
    t->act->acp = 0;
    EXPECT_EQ(advance_into_cell(ones, t, enemy->x, enemy->y, enemy, &reason), 0);
    EXPECT_EQ(next_action(t), "none");
    t->act->acp = 4;
    // A camp is captured before anything else.
    a_unit *raider = place(utype("soldier"), ones, 6, 1);
    a_unit *camp = unit("outpost");
    EXPECT_EQ(advance_into_cell(ones, raider, camp->x, camp->y, camp, &reason), 1);
    EXPECT_EQ(next_action(raider), "capture " + id(camp) + " 0 0");
    // Without the chance, attacked (the overrun of the cell comes first).
    raider->busy = 0;
    raider->act->nextaction.type = ACTION_NONE;
    pelko_test::set_table("capture-chance", utype("soldier"), utype("camp"), 0);
    EXPECT_EQ(advance_into_cell(ones, raider, camp->x, camp->y, camp, &reason), 1);
    EXPECT_EQ(next_action(raider), "overrun 7 1 0");
    // A sapper without the fuel to fight blows up next door.
    a_unit *sapper = place(utype("sapper"), ones, 5, 2);
    pelko_test::set_table("material-to-attack", utype("sapper"), mtype("fuel"), 1);
    sapper->supply[mtype("fuel")] = 0;
    EXPECT_EQ(advance_into_cell(ones, sapper, enemy->x, enemy->y, enemy, &reason), 1);
    EXPECT_EQ(next_action(sapper), "detonate 4 2 0");
}

TEST_F(UiTest, ClickOnFriends)
{
    a_unit *t = unit("trooper");
    int reason = -1;
    // A friendly ship with room: the soldier boards it.
    a_unit *boat = place(utype("ship"), twos, 5, 3);
    EXPECT_EQ(advance_into_cell(ones, t, 5, 3, boat, &reason), 1);
    EXPECT_EQ(next_action(t), "enter " + id(boat) + " 0 0");
    // Clicking a soldier with a ship: the soldier is loaded by itself and
    // the ship is told to go there.
    a_unit *ship = place(utype("ship"), ones, 3, 4);
    a_unit *walker = place(utype("soldier"), ones, 3, 5);
    EXPECT_EQ(advance_into_cell(ones, ship, 3, 5, walker, &reason), 1);
    EXPECT_EQ(next_action(walker), "enter " + id(ship) + " 0 0");
    EXPECT_NE(tasks(ship).find("move-to 3,5"), std::string::npos) << tasks(ship);
    // A soldier clicking the marine (inside a ship inside a carrier) goes
    // into the marine's ship.
    a_unit *other = place(utype("soldier"), ones, 5, 4);
    EXPECT_EQ(advance_into_cell(ones, other, 6, 3, unit("marine"), &reason), 1);
    EXPECT_EQ(next_action(other), "enter " + id(unit("cutter")) + " 0 0");
}

TEST_F(UiTest, ClickOnItsOwnCell)
{
    a_unit *lone = place(utype("soldier"), ones, 2, 5);
    int reason = -1;
    EXPECT_EQ(advance_into_cell(ones, lone, 2, 5, nullptr, &reason), 1);
    EXPECT_EQ(next_action(lone), "none");
    EXPECT_EQ(advance_into_cell(ones, lone, 2, 5, lone, &reason), 1);
    // In a transport: out into the cell.
    a_unit *marine = unit("marine");
    EXPECT_EQ(advance_into_cell(ones, marine, 6, 3, nullptr, &reason), 1);
    EXPECT_EQ(next_action(marine), "move 6 3 0");
    // A friendly ship in the cell: entered.
    a_unit *boat = place(utype("ship"), ones, 2, 5);
    EXPECT_EQ(advance_into_cell(ones, lone, 2, 5, boat, &reason), 1);
    EXPECT_EQ(next_action(lone), "enter " + id(boat) + " 0 0");
}

TEST_F(UiTest, AttackCursorByTrustAlone)
{
    a_unit *t = unit("trooper");
    EXPECT_EQ(unit_could_attack(t, 0, twos, 5, 5), 0);
    EXPECT_EQ(unit_could_attack(t, 0, threes, 4, 2), 1);
    EXPECT_EQ(unit_could_attack(unit("marine"), utype("camp"), threes, 0, 0), 1);
}

TEST_F(UiTest, BuildAndChangeTypeMessages)
{
    a_unit *town = unit("hometown");
    int soldier = utype("soldier");
    // The doctrine's run for a negative count; 0 becomes 1.
    EXPECT_EQ(impl_build(ones, town, soldier, 0, 0, -1), 1);
    EXPECT_NE(tasks(town).find("build"), std::string::npos) << tasks(town);
    EXPECT_EQ(impl_build(ones, town, soldier, 8, 4, 0), 1);
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             cap(unit_handle(ones, town)) + " will build 3 soldier at (8,5).",
                             cap(unit_handle(ones, town)) + " will build 1 soldier at (8,4).",
                         }));
    headless::clear();
    EXPECT_EQ(impl_build(ones, town, 99, 0, 0, 1), 0);
    EXPECT_EQ(pelko_test::report_texts().size(), 1u);
    // Change of type: refused by the action check.
    headless::clear();
    a_unit *t = unit("trooper");
    EXPECT_EQ(impl_change_type(ones, t, utype("camp")), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind(std::string(unit_handle(ones, t)) + " cannot change into a camp: ", 0), 0u)
        << errors()[0];
}

TEST_F(UiTest, NextUnit)
{
    a_unit *t = unit("trooper"), *flattop = unit("flattop");
    ones->ingame = 1;
    ones->finishedturn = 0;
    a_unitvector *vec = make_unit_vector(4);
    for (a_unit *u : {t, flattop, unit("cutter"), unit("marine"), unit("ally")})
        vec = add_unit_to_vector(vec, u, 0);
    ones->actionvector = vec;
    for (a_unit *u : {t, flattop, unit("cutter"), unit("marine")})
        u->plan->waitingfortasks = 1;
    EXPECT_EQ(could_be_next_unit(t), 1);
    EXPECT_EQ(autonext_unit(ones, t), t);
    // Neither a delayed unit nor a sleeping one is offered straight back.
    t->plan->delayed = 1;
    EXPECT_EQ(could_be_next_unit(t), 0);
    EXPECT_EQ(autonext_unit(ones, t), flattop);
    t->plan->delayed = 0;
    EXPECT_EQ(could_be_next_unit(t), 1);
    t->plan->asleep = 1;
    EXPECT_EQ(could_be_next_unit(t), 0);
    EXPECT_EQ(autonext_unit(ones, t), flattop);
    EXPECT_EQ(autonext_unit(ones, nullptr), flattop);
    flattop->busy = 1;
    EXPECT_EQ(autonext_unit(ones, t), unit("cutter"));
    unit("cutter")->act->acp = 0;
    unit("marine")->plan->reserve = 1;
    EXPECT_EQ(autonext_unit(ones, t), nullptr);
    // Wrapping: from the marine back to the trooper.
    t->plan->asleep = 0;
    EXPECT_EQ(autonext_unit(ones, unit("marine")), t);
    // The ally is twos' to command.
    EXPECT_EQ(autonext_unit(twos, nullptr), nullptr);
    ones->finishedturn = 1;
    EXPECT_EQ(autonext_unit(ones, t), nullptr);
    ones->finishedturn = 0;
    // Near a place: distance, the middle of the view and the same type.
    a_vp *vp = new_vp();
    set_view_size(vp, 200, 200);
    set_view_power(vp, 4);
    set_view_focus(vp, 6, 3);
    center_on_focus(vp);
    t->plan->asleep = 0;
    flattop->busy = 0;
    // From the trooper itself.
    EXPECT_EQ(autonext_unit_inbox(ones, t, vp), t);
    t->plan->asleep = 1;
    // Only the flattop now.
    EXPECT_EQ(autonext_unit_inbox(ones, nullptr, vp), flattop);
    // From the centre (6,3) and type 0 (soldier): the flattop scores 10 + 10
    // in the middle; the trooper two cells off 8 + 10 + 2 for its type.  On
    // a tie the first in the vector wins.
    t->plan->asleep = 0;
    EXPECT_EQ(autonext_unit_inbox(ones, nullptr, vp), t);
    // Scrolled so that the trooper is out of the middle.
    set_view_position(vp, vp->scroll_x + 40, vp->scroll_y);
    EXPECT_EQ(cell_is_in_middle(vp, 4, 3), 0);
    EXPECT_EQ(cell_is_in_middle(vp, 6, 3), 1);
    EXPECT_EQ(autonext_unit_inbox(ones, nullptr, vp), flattop);
    // Seen from a sleeping ship next to the trooper: the trooper scores 9,
    // the flattop in the middle 7 + 10.
    a_unit *ship = place(utype("ship"), ones, 3, 3);
    ship->plan->asleep = 1;
    EXPECT_EQ(autonext_unit_inbox(ones, ship, vp), flattop);
    free_vp(vp);
    free(vec->units);
    free(vec);
    ones->actionvector = nullptr;
}

// The next unit of a stack: depth-first through every occupant, and around.
TEST_F(UiTest, NextOccupantWalksTheStack)
{
    a_unit *flattop = unit("flattop"), *cutter = unit("cutter"), *marine = unit("marine");
    a_unit *tail = place(utype("soldier"), ones, 6, 3);
    a_unit *second = place(utype("ship"), ones, 6, 3);
    std::vector<a_unit *> order;
    a_unit *u = unit_at(6, 3);
    for (int i = 0; i < 12; ++i) {
        order.push_back(u);
        u = find_next_occupant(u);
    }
    // The cell's stack order, each unit before its occupants.
    std::vector<a_unit *> once;
    for (a_unit *top = unit_at(6, 3); top != nullptr; top = top->nexthere)
        walk_unit_and_occupants(top, [&](a_unit *x) { once.push_back(x); });
    ASSERT_EQ(once.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], once[i % once.size()]) << i;
    EXPECT_EQ(once[0], flattop);
    EXPECT_EQ(once[1], cutter);
    EXPECT_EQ(once[2], marine);
    EXPECT_TRUE((once[3] == tail && once[4] == second) || (once[3] == second && once[4] == tail));
}

TEST_F(UiTest, EmbarkationUnit)
{
    a_unit *t = unit("trooper");
    EXPECT_EQ(embarkation_unit(t), nullptr);
    a_unit *boat = place(utype("ship"), ones, 4, 3);
    EXPECT_EQ(embarkation_unit(t), boat);
    // The marine's own ship is not offered; a ship in the carrier is.
    a_unit *marine = unit("marine");
    EXPECT_EQ(embarkation_unit(marine), nullptr);
    a_unit *spare = place(utype("ship"), ones, 5, 4);
    enter_transport(spare, unit("flattop"));
    EXPECT_EQ(embarkation_unit(marine), spare);
}

TEST(DirectionKeys, EachKind)
{
    struct Case {
        int key, result, dir, mod;
    };
    const Case cases[] = {
        {'u', 1, 0, 0}, {'l', 1, 1, 0}, {'n', 1, 2, 0}, {'b', 1, 3, 0}, {'h', 1, 4, 0},
        {'y', 1, 5, 0}, {'Y', 1, 5, 1}, {'L', 1, 1, 1}, {'h' - 96, 1, 4, 2}, {'u' - 96, 1, 0, 2},
        {'x', 0, -1, 0}, {'X', 0, -1, 1}, {'1', 0, -1, 0},
    };
    init_xrandom(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        int dir = -1, dir2 = -1, mod = -1;
        uint64_t draws = random_draws;
        EXPECT_EQ(char_to_dir(c.key, &dir, &dir2, &mod), c.result);
        EXPECT_EQ(random_draws, draws);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(dir2, -1);
        EXPECT_EQ(mod, c.mod);
    }
    // k and j give two directions, the first by the parity of one draw.
    for (int key : {int{'k'}, int{'j'}, int{'K'}, 'j' - 96}) {
        for (int trial = 0; trial < 6; ++trial) {
            int32_t state = randstate;
            int draw = xrandom(257);
            randstate = state;
            uint64_t draws = random_draws;
            int dir = -1, dir2 = -1, mod = -1;
            EXPECT_EQ(char_to_dir(key, &dir, &dir2, &mod), 2);
            EXPECT_EQ(random_draws, draws + 1);
            bool north = key == 'k' || key == 'K';
            int first = north ? 5 : 3, second = north ? 0 : 2;
            EXPECT_EQ(dir, draw % 2 == 0 ? first : second);
            EXPECT_EQ(dir2, draw % 2 == 0 ? second : first);
        }
    }
}

TEST_F(UiTest, FirstFocus)
{
    int x, y;
    ones->init_center_x = 5;
    ones->init_center_y = 4;
    pick_a_focus(ones, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 4);
    // Otherwise the side's unit nearest its start.
    ones->init_center_x = -1;
    ones->startx = 8;
    ones->starty = 4;
    pick_a_focus(ones, &x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 5);
    ones->startx = 4;
    ones->starty = 3;
    pick_a_focus(ones, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
    // No unit of the side in play: the start itself.
    ones->startx = 2;
    ones->starty = 6;
    for (a_unit *u : pelko_test::side_units(ones))
        u->hp = 0;
    pick_a_focus(ones, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 6);
}

// A stack nested as deep as transports go: the walks end.
TEST_F(UiTest, DeepStack)
{
    pelko_test::set_table("unit-capacity-x", utype("ship"), utype("ship"), 1);
    a_unit *outer = place(utype("ship"), ones, 2, 6);
    a_unit *inner = outer;
    int depth = 0;
    for (; depth < max_transport_depth; ++depth) {
        a_unit *next = place(utype("ship"), ones, 3, 6);
        leave_cell(next);
        enter_transport(next, inner);
        if (next->transport != inner)
            break;
        inner = next;
    }
    EXPECT_GE(depth, max_transport_depth - 1);
    a_unit *u = outer;
    int visited = 0;
    do {
        u = find_next_occupant(u);
        ++visited;
    } while (u != outer && visited < 1000);
    EXPECT_EQ(visited, depth + 1);
    a_unit *ride = embarkation_unit(inner);
    EXPECT_NE(ride, inner);
    EXPECT_NE(ride, inner->transport);
    a_vp *vp = new_vp();
    set_view_size(vp, 400, 400);
    set_view_power(vp, 7);
    int sx, sy, sw, sh;
    xform_unit(vp, inner, &sx, &sy, &sw, &sh);
    EXPECT_GE(sw, 0);
    free_vp(vp);
    std::vector<int16_t> want(nummtypes, -1), got(nummtypes, 0);
    EXPECT_NE(give_supplies(inner, want.data(), got.data()), inner);
}


// Giving goes to the first taker: the transport, the occupants, the cell's
// other units, then the neighbours' top units, then everything next door;
// never to a unit the giver does not trust.
TEST_F(UiTest, GiveSuppliesOrder)
{
    int fuel = mtype("fuel");
    std::vector<int16_t> want(nummtypes, -1), got(nummtypes, 0);
    a_unit *giver = place(utype("ship"), ones, 3, 5);
    a_unit *rider = place(utype("soldier"), ones, 3, 5);
    leave_cell(rider);
    enter_transport(rider, giver);
    a_unit *mate = place(utype("soldier"), twos, 3, 5);
    a_unit *next_door = place(utype("soldier"), ones, 4, 5);
    a_unit *foe = place(utype("soldier"), threes, 3, 4);
    a_unit *deep = place(utype("soldier"), ones, 4, 4);
    a_unit *deep_ship = place(utype("ship"), ones, 4, 4);
    leave_cell(deep);
    enter_transport(deep, deep_ship);
    for (a_unit *u : {rider, mate, next_door, foe, deep, deep_ship})
        u->supply[fuel] = 0;
    std::vector<a_unit *> order;
    for (int i = 0; i < 6; ++i) {
        giver->supply[fuel] = 20;
        a_unit *to = give_supplies(giver, want.data(), got.data());
        order.push_back(to);
        if (to == nullptr)
            break;
        EXPECT_GT(got[fuel], 0);
        to->supply[fuel] = static_cast<int16_t>(um_storage_x(to->type, fuel));
    }
    // The neighbours in direction order: east (next_door) before southeast
    // (deep_ship); deep_ship's rider is found only in the last stage.
    EXPECT_EQ(order, (std::vector<a_unit *>{rider, mate, next_door, deep_ship, deep, nullptr}));
    EXPECT_EQ(foe->supply[fuel], 0);
    // The giver's and the receiver's low-supply flags follow.
    a_unit *ship = place(utype("ship"), ones, 2, 6);
    a_unit *taker = place(utype("soldier"), ones, 2, 6);
    ship->supply[fuel] = 12;
    taker->supply[fuel] = 0;
    taker->plan->supply_is_low = 1;
    headless::clear();
    EXPECT_EQ(give_supplies(ship, want.data(), got.data()), taker);
    EXPECT_EQ(ship->supply[fuel], 7);
    EXPECT_EQ(ship->plan->supply_is_low, 1);
    EXPECT_EQ(taker->plan->supply_is_low, 0);
}

// With room at the destination but none on the way, the way is missing.
TEST_F(UiTest, MoveToNoWayThere)
{
    a_unit *t = unit("trooper");
    // Two soldiers do not fit in one cell.
    pelko_test::set_table("unit-size-in-terrain", utype("soldier"), ttype("plains"), 9);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (point_in_dir(t->x, t->y, dir, &nx, &ny) && unit_at(nx, ny) == nullptr)
            place(utype("soldier"), ones, nx, ny);
        // The side judges by what it has seen there.
        add_unit_view(ones, unit_at(nx, ny));
    }
    headless::clear();
    EXPECT_EQ(impl_move_to(ones, t, 4, 6, 0), 0);
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             cap(unit_handle(ones, t)) + " cannot move to (4,6). No way there.",
                             "Please pick a new destination (or Escape to cancel)."}));
    EXPECT_EQ(tasks(t), "");
}

// A hostile click that only ammunition keeps from working says so; one
// that can neither attack nor overrun fires.
TEST_F(UiTest, ClickAmmunitionAndFire)
{
    a_unit *t = unit("trooper"), *enemy = unit("enemy");
    int fuel = mtype("fuel");
    pelko_test::set_table("hit-by", utype("soldier"), fuel, 1);
    pelko_test::set_table("consumption-per-attack", utype("soldier"), fuel, 1);
    t->supply[fuel] = 0;
    int reason = -1;
    EXPECT_EQ(advance_into_cell(ones, t, enemy->x, enemy->y, enemy, &reason), 0);
    EXPECT_EQ(reason, H_INSUFFICIENT_AMMO);
    EXPECT_EQ(reason, 42);
    EXPECT_EQ(next_action(t), "none");
    // With ammunition but unable to attack or overrun, it fires.
    t->supply[fuel] = 10;
    pelko_test::set_table("acp-to-attack", utype("soldier"), utype("soldier"), 0);
    utypes[utype("soldier")].acp_to_fire = 1;
    pelko_test::set_table("fire-hit-chance", utype("soldier"), utype("soldier"), 50);
    reason = -1;
    EXPECT_EQ(advance_into_cell(ones, t, enemy->x, enemy->y, enemy, &reason), 1);
    EXPECT_EQ(next_action(t), "fire-at " + id(enemy) + " -1 0");
}

// A builder that acts without action points may be next while it builds.
TEST_F(UiTest, NextUnitWithoutActionPoints)
{
    a_unit *town = unit("hometown");
    town->plan->waitingfortasks = 1;
    town->act->acp = 0;
    EXPECT_EQ(could_be_next_unit(town), 0);
    utypes[town->type].acp_independent = 1;
    town->buildingdone = 0;
    EXPECT_EQ(could_be_next_unit(town), 1);
    // Its building done: only while it waits for tasks.
    town->buildingdone = 1;
    EXPECT_EQ(could_be_next_unit(town), 1);
    town->plan->waitingfortasks = 0;
    EXPECT_EQ(could_be_next_unit(town), 0);
}

// A side without a start gets one worked out before the focus is picked.
TEST_F(UiTest, FirstFocusWithoutAStart)
{
    ones->init_center_x = -1;
    ones->startx = ones->starty = -1;
    int x = -1, y = -1;
    pick_a_focus(ones, &x, &y);
    EXPECT_GE(ones->startx, 0);
    EXPECT_GE(ones->starty, 0);
    bool on_a_unit = false;
    for (a_unit *u : pelko_test::side_units(ones))
        on_a_unit = on_a_unit || (u->x == x && u->y == y);
    EXPECT_TRUE(on_a_unit) << x << "," << y;
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 3);
}

}  // namespace
