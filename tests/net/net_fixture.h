// The game of the command-layer tests (tests/net/lib/net-game.g), the three
// roles a copy can have, a recorder in place of the sockets, and a summary
// of the game state that the commands change.
#ifndef PELKO_TESTS_NET_NET_FIXTURE_H
#define PELKO_TESTS_NET_NET_FIXTURE_H

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "tests/rules/rules_fixture.h"
#include "turns/run2.h"

namespace nettest {

// One packet handed to the sockets: its destination, its text, and the game
// state (by the probe) when it went.
struct sent_packet {
    int32_t rid;
    std::string text;
    std::string state;
    bool operator==(const sent_packet &o) const
    {
        return rid == o.rid && text == o.text && state == o.state;
    }
};

inline std::vector<sent_packet> &sent()
{
    static std::vector<sent_packet> packets;
    return packets;
}

inline std::function<std::string()> &probe()
{
    static std::function<std::string()> look;
    return look;
}

inline int record_packet(int32_t rid, const char *text)
{
    sent().push_back({rid, text, probe() ? probe()() : ""});
    return 1;
}

inline std::ostream &operator<<(std::ostream &out, const sent_packet &p)
{
    return out << "{" << p.rid << ", \"" << p.text << "\"}";
}

// The elapsed-time clock of the tests that time waits: it reads fake_ms,
// which moves only by the tests' hand.
inline int64_t fake_ms = 0;
inline int read_fake_clock(struct timeval *tv)
{
    tv->tv_sec = static_cast<time_t>(fake_ms / 1000);
    tv->tv_usec = static_cast<suseconds_t>(fake_ms % 1000 * 1000);
    return 0;
}

// The fake clock in place of the elapsed-time clock, from start_ms, for as
// long as this lives.
class FakeClock {
  public:
    explicit FakeClock(int64_t start_ms) : saved_(elapsed_clock)
    {
        elapsed_clock = read_fake_clock;
        fake_ms = start_ms;
    }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;
    ~FakeClock() { elapsed_clock = saved_; }

  private:
    int (*saved_)(struct timeval *);
};

enum class role { alone, master, client };

inline const char *role_name(role r)
{
    return r == role::alone ? "not networked" : r == role::master ? "master" : "client";
}

// The roles as the tests give them: the master is remote id 1 with joiners
// 2 (online) and 3 (offline); the client is remote id 2 of the same game.
// Packets go to the recorder in every role.
inline void become(role r)
{
    switch (r) {
    case role::alone:
        break;
    case role::master:
        my_rid = master_rid = 1;
        numremotes = 3;
        online[1] = online[2] = 1;
        online[3] = 0;
        break;
    case role::client:
        my_rid = 2;
        master_rid = 1;
        numremotes = 3;
        online[1] = online[2] = online[3] = 1;
        break;
    }
    packet_sender = record_packet;
    sent().clear();
    probe() = nullptr;
}

// Where a packet of this role goes.
inline std::vector<int32_t> destinations(role r)
{
    return r == role::alone ? std::vector<int32_t>{}
           : r == role::master ? std::vector<int32_t>{2}
                               : std::vector<int32_t>{1};
}

class NetTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load_game();
    }
    void TearDown() override
    {
        probe() = nullptr;
        sent().clear();
    }
    void load_game()
    {
        load("net-game");
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            headless::set_active(side, true);
        sent().clear();
    }

    static std::vector<std::string> texts_sent()
    {
        std::vector<std::string> out;
        for (const sent_packet &p : sent())
            out.push_back(p.text);
        return out;
    }
};

// ---- The state the commands change ----

inline std::string unit_state(const a_unit *unit)
{
    std::string s = "#" + std::to_string(unit->id) + (alive(unit) ? "" : " dead") + " @"
                    + std::to_string(unit->x) + "," + std::to_string(unit->y) + " s"
                    + std::to_string(unit->side != nullptr ? unit->side->id : -1) + " \""
                    + (unit->name != nullptr ? unit->name : "") + "\" busy "
                    + std::to_string(unit->busy);
    if (unit->act != nullptr) {
        const a_action &a = unit->act->nextaction;
        s += " act " + std::to_string(a.type) + "/" + std::to_string(a.actee);
        for (int32_t arg : a.args)
            s += " " + std::to_string(arg);
    }
    if (const a_plan *plan = unit->plan; plan != nullptr) {
        s += " plan " + std::to_string(plan->type) + " sl" + std::to_string(plan->asleep) + " rs"
             + std::to_string(plan->reserve) + " dl" + std::to_string(plan->delayed) + " ai"
             + std::to_string(plan->aicontrol) + " wt" + std::to_string(plan->wait_transport)
             + " out" + std::to_string(plan->last_task_outcome) + " goal "
             + (plan->goal != nullptr ? goal_desig(plan->goal) : "none") + " form "
             + (plan->formation != nullptr ? goal_desig(plan->formation) : "none") + " lead "
             + std::to_string(plan->leader != nullptr ? plan->leader->id : 0) + " tasks";
        for (a_task *t = plan->tasks; t != nullptr; t = t->next)
            s += std::string(" ") + task_desig(t);
    }
    return s;
}

inline std::string side_state(a_side *side)
{
    std::string s = "S" + std::to_string(side->id) + " in" + std::to_string(side->ingame) + " st"
                    + std::to_string(side->status) + " fin" + std::to_string(side->finishedturn)
                    + " af" + std::to_string(side->autofinish) + " save"
                    + std::to_string(side->willingtosave) + " draw"
                    + std::to_string(side->willingtodraw) + " des" + std::to_string(side->designer)
                    + " start " + std::to_string(side->startx) + "," + std::to_string(side->starty)
                    + " adv " + std::to_string(side->current_advance) + " emblem "
                    + (side->emblem_name != nullptr ? side->emblem_name : "-") + " ctl "
                    + std::to_string(side->controlled_by != nullptr ? side->controlled_by->id : -1)
                    + " trusts";
    for (a_side *other = sidelist; other != nullptr; other = other->next)
        if (other != side && trusted_side(side, other))
            s += " " + std::to_string(other->id);
    s += " ai ";
    s += side->player != nullptr && side->player->ai_type_name != nullptr
             ? side->player->ai_type_name
             : "-";
    if (side->default_doctrine != nullptr)
        s += " resupply " + std::to_string(side->default_doctrine->resupply_percent);
    return s;
}

// Everything the commands of the tests change: every unit and side, the
// variants, the requested sides, the user of cell (4, 3), the designers and
// the notices given.
inline std::string game_state()
{
    std::string s;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        s += unit_state(unit) + "\n";
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        s += side_state(side) + "\n";
    for (int i = 0; mainmodule->variants != nullptr && mainmodule->variants[i].id != lispnil; ++i)
        for (int v : mainmodule->variants[i].newvalues)
            s += std::to_string(v) + " ";
    s += "\nrequested " + std::to_string(requested_side_count()) + " user "
         + std::to_string(area.user != nullptr ? user_at(4, 3) : 0) + " designers " + std::to_string(numdesigners)
         + " notices " + std::to_string(headless::notices().size()) + "\n";
    return s;
}

}  // namespace nettest

#endif
