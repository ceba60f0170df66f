// Combat benchmark: 2 sides on a wrapping area (120 x 60 by default) with
// 2,000 pairs of adjacent stacks.  An attacking stack holds 3 units, one a carrier
// with 2 occupants; a defending stack holds 4 units, one a fort with 2
// occupants.  The tables give dice damage, protection by the fort and the
// carrier, counterattacks, retreat and a small capture chance.
//
// Runs the attack actions through the executor, a top unit of each
// attacking stack at a unit of the facing stack in turn; then overruns of
// the same stacks under the table model, and under the strength model,
// where each overrun is a duel.  Units are put back as they were between
// rounds, outside the timed part.
//
// Prints attacks per second, hit attempts per second (from the sides'
// attack statistics), overruns per second, duels per second and the final
// state of the game's generator.
//
// Usage: bench_combat [pairs] [attacks] [overrun rounds] [width] [height]
//        (default 2000 200000 20 120 60)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int HP = 1000;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int new_utype(const char *name)
{
    int u = create_unit_type();
    default_unit_type(u);
    utypes[u].name = copy_string(name);
    utypes[u].hp_max = HP;
    utypes[u].acp_per_turn = 100;
    utypes[u].acp_max = 30000;
    return u;
}

void set_entry(const char *name, int i, int j, int value)
{
    int n = -1;
    for (int k = 0; tabledefns[k].name != nullptr; ++k)
        if (strcmp(tabledefns[k].name, name) == 0)
            n = k;
    if (n < 0) {
        fprintf(stderr, "no table %s\n", name);
        exit(1);
    }
    allocate_table(n, 0);
    int columns = numtypes_from_index_type(tabledefns[n].index2);
    (*tabledefns[n].table)[i * columns + j] = static_cast<int16_t>(value);
}

// Where a unit stood and whose it was, to put it back after a round.
struct a_spot {
    a_unit *unit;
    a_side *side;
    a_unit *transport;
    int x, y;
};

void restore(const std::vector<a_spot> &spots)
{
    for (const a_spot &s : spots) {
        a_unit *u = s.unit;
        if (u->x != s.x || u->y != s.y || u->transport != s.transport) {
            leave_cell(u);
            if (s.transport != nullptr)
                enter_transport(u, s.transport);
            else
                enter_cell(u, s.x, s.y);
        }
        if (u->side != s.side)
            set_unit_side(u, s.side);
        u->hp = u->hp2 = HP;
        if (u->act != nullptr)
            u->act->acp = 30000;
    }
    headless::clear();
}

int64_t hit_attempts()
{
    int64_t n = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->attack_stats == nullptr)
            continue;
        for (int a = 0; a < numutypes; ++a)
            if (side->attack_stats[a] != nullptr)
                for (int d = 0; d < numutypes; ++d)
                    n += side->attack_stats[a][d];
    }
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    int pairs = argc > 1 ? atoi(argv[1]) : 2000;
    int attacks = argc > 2 ? atoi(argv[2]) : 200000;
    int overrun_rounds = argc > 3 ? atoi(argv[3]) : 20;
    const int WIDTH = argc > 4 ? atoi(argv[4]) : 120;
    const int HEIGHT = argc > 5 ? atoi(argv[5]) : 60;
    if (WIDTH < 3 || WIDTH > 4000 || HEIGHT < 3 || HEIGHT > 4000) {
        fprintf(stderr, "width and height go from 3 to 4000\n");
        return 2;
    }
    if (pairs <= 0 || pairs > (WIDTH / 3) * (HEIGHT - 2)) {
        fprintf(stderr, "%d pairs do not fit on %d x %d\n", pairs, WIDTH, HEIGHT);
        return 2;
    }
    if (attacks <= 0)
        attacks = 200000;
    if (overrun_rounds <= 0)
        overrun_rounds = 20;

    bench::start_program();
    headless::set_counting_only(true);
    reset_engine();
    init_lisp();
    init_types();
    init_globals();
    init_world();
    init_xrandom(4711);
    int plain = create_terrain_type();
    default_terrain_type(plain);
    ttypes[plain].name = copy_string("plain");
    ttypes[plain].capacity = 100;
    int trooper = new_utype("trooper");
    int carrier = new_utype("carrier");
    int fort = new_utype("fort");
    utypes[carrier].capacity = 4;
    utypes[fort].capacity = 4;
    utypes[fort].speed = 0;
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
    const int types[] = {trooper, carrier, fort};
    for (int a : types) {
        utypes[a].attack = 6;
        utypes[a].defend = 5;
        for (int d : types) {
            set_entry("hit-chance", a, d, 60);
            set_entry("damage", a, d, make_dice(1, 4, 0));
            set_entry("retreat-chance", a, d, 10);
            set_entry("capture-chance", a, d, 2);
            set_entry("unit-size-as-occupant", a, d, 1);
        }
    }
    set_entry("unit-capacity-x", carrier, trooper, 2);
    set_entry("unit-capacity-x", fort, trooper, 2);
    set_entry("protection", fort, trooper, 50);
    set_entry("protection", carrier, trooper, 70);
    set_entry("counterattack", trooper, fort, 50);

    set_world_circumference(WIDTH);
    if (!set_area_shape(WIDTH, HEIGHT, 1) || !area.xwrap) {
        fprintf(stderr, "cannot make the area\n");
        return 1;
    }
    allocate_area_terrain();
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            set_terrain_at(x, y, plain);
    init_sides();
    a_side *red = create_side();
    a_side *blue = create_side();
    init_units();

    auto make = [](int type, a_side *side, int x, int y, a_unit *transport) {
        a_unit *u = create_unit(type, 1);
        set_unit_side(u, side);
        enter_cell(u, x, y);
        if (transport != nullptr) {
            leave_cell(u);
            enter_transport(u, transport);
        }
        return u;
    };
    struct a_pair {
        std::vector<a_unit *> attackers, defenders;
        int ax, ay, dx, dy;
    };
    std::vector<a_pair> stacks;
    std::vector<a_spot> spots;
    for (int i = 0; i < pairs; ++i) {
        a_pair p;
        p.ax = (i % (WIDTH / 3)) * 3;
        p.ay = 1 + i / (WIDTH / 3);
        p.dx = p.ax + 1;
        p.dy = p.ay;
        a_unit *c = make(carrier, red, p.ax, p.ay, nullptr);
        p.attackers = {make(trooper, red, p.ax, p.ay, nullptr),
                       make(trooper, red, p.ax, p.ay, nullptr), c};
        make(trooper, red, p.ax, p.ay, c);
        make(trooper, red, p.ax, p.ay, c);
        a_unit *f = make(fort, blue, p.dx, p.dy, nullptr);
        p.defenders = {make(trooper, blue, p.dx, p.dy, nullptr),
                       make(trooper, blue, p.dx, p.dy, nullptr),
                       make(trooper, blue, p.dx, p.dy, nullptr), f};
        make(trooper, blue, p.dx, p.dy, f);
        make(trooper, blue, p.dx, p.dy, f);
        stacks.push_back(p);
    }
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        spots.push_back({u, u->side, u->transport, u->x, u->y});
    restore(spots);

    // Attacks.
    double secs = 0;
    int done = 0, round = 0;
    const int64_t hits_before = hit_attempts();
    while (done < attacks) {
        auto start = std::chrono::steady_clock::now();
        for (a_pair &p : stacks) {
            if (done >= attacks)
                break;
            a_unit *a = p.attackers[round % 3];
            a_unit *d = p.defenders[round % 4];
            a_action action{};
            action.type = ACTION_ATTACK;
            action.args[0] = d->id;
            action.args[1] = 100;
            execute_action(a, &action);
            ++done;
        }
        secs += seconds_since(start);
        restore(spots);
        ++round;
    }
    if (secs <= 0)
        secs = 1e-9;
    const int64_t hits = hit_attempts() - hits_before;
    printf("%d pairs of stacks on %d x %d, %d units\n", pairs, WIDTH, HEIGHT,
           static_cast<int>(spots.size()));
    printf("%d attacks in %.3f s: %.0f attacks/s\n", done, secs, done / secs);
    printf("%lld hit attempts: %.0f hit attempts/s\n", static_cast<long long>(hits), hits / secs);

    // Overruns by the tables, then by strength.
    for (int model : {0, 1}) {
        set_g_combat_model(model);
        double osecs = 0;
        int overruns = 0;
        for (int r = 0; r < overrun_rounds; ++r) {
            auto start = std::chrono::steady_clock::now();
            for (a_pair &p : stacks) {
                a_unit *a = p.attackers[r % 3];
                a_action action{};
                action.type = ACTION_OVERRUN;
                action.args[0] = p.dx;
                action.args[1] = p.dy;
                action.args[3] = 100;
                execute_action(a, &action);
                ++overruns;
            }
            osecs += seconds_since(start);
            restore(spots);
        }
        if (osecs <= 0)
            osecs = 1e-9;
        printf("%d %s in %.3f s: %.0f per s\n", overruns,
               model == 0 ? "overruns (table model)" : "duels (strength model)", osecs,
               overruns / osecs);
    }
    printf("final randstate: %d\n", static_cast<int>(randstate));
    return 0;
}
