// Tests of the saved-game sections that follow the sides: players, units
// with their properties, action states and plans, past units, the history
// log and the namers.  Most cases write through the section writers into
// memory, read the text back into a fresh engine and compare the records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/gdl/module_support.h"
#include "gdl/write.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Types, an area of plains with a sea on its east half and two sides.  The
// unit type "world" has the name of a top-level form.
const char *const base_text = R"(
(unit-type infantry (acp-per-turn 4) (hp-max 3) (opinion-min -5) (opinion-max 5))
(unit-type ship (acp-per-turn 2) (capacity 4))
(unit-type city (advanced 1) (capacity 8) (acp-per-turn 1))
(unit-type world (acp-per-turn 3))
(material-type fuel)
(material-type ammo)
(terrain-type plains (capacity 4))
(terrain-type sea (capacity 4))
(table vanishes-on (infantry sea 1) (city sea 1) (world sea 1) (ship plains 1))
(area 10 6 (terrain (by-name (plains 0) (sea 1)) "10a" "10a" "5a5b" "5a5b" "5a5b" "10a"))
(side 1 north (name "North"))
(side 2 (name "South"))
)";

// Everything that one read and one write would pass through.
std::string section_text(a_module *module, void (*sections)(a_module *))
{
    // The section writers print to the global write_output, not to an argument, so it is pointed
    // at the memory stream for just this call and cleared afterwards. A writer called outside this
    // helper therefore has no stale stream to print to.
    return pelko_test::stream_text([&](FILE *out) {
        write_output = out;
        sections(module);
        write_output = nullptr;
    });
}

// Sets def_all explicitly for both values. The narrower selections, def_units and def_unit_ids,
// are left alone, so a test that wants them sets them on the returned module before writing.
a_module *save_module(bool all)
{
    a_module *module = get_game_module("saved");
    module->def_all = all ? 1 : 0;
    return module;
}

// Starts a fresh engine with the base module read.
void start_base()
{
    // The old engine is dropped before the new one is set up, so treat every unit, side, plan or
    // module pointer taken before this call as dead. Tests look their units up again afterwards,
    // by id, name or type.
    reset_engine();
    modtest::init_engine("");
    // Warnings are looked at through the front end, not logged to a file.
    warnings_logged = 0;
    // Read last, because the types, area and sides must exist before a test reads units that refer
    // to them.
    modtest::read_text("base", base_text);
}

}  // namespace

namespace {

// The value is widened to int64_t, so fields of different integer widths share one helper and a
// byte-sized field would print as a number, not as a character.
void put(std::ostringstream &out, const char *label, int64_t value)
{
    out << ' ' << label << '=' << value;
}

// Gives Lisp objects a text form, because the objects themselves belong to one engine and can't be
// compared with those of the next. A null pointer gets its own word, so an unset field still shows
// in the dump line.
std::string printed(a_obj *obj)
{
    if (obj == nullptr)
        return "null";
    char buf[1024];
    // The limit handed to the printer is 1023, which keeps one byte of the buffer out of its
    // count.
    sprintlisp(buf, obj, sizeof buf - 1);
    return buf;
}

// Reduces a goal to plain numbers, with the side given by its number since side pointers change on
// a reload. All arguments are dumped, including those the goal type has no use for, so stray
// values there would show as a difference.
void dump_goal(std::ostringstream &out, const char *label, const a_goal *goal)
{
    out << ' ' << label << '=';
    if (goal == nullptr) {
        out << "none";
        return;
    }
    out << '(' << goal->type << ' ' << side_number(goal->side) << ' ' << goal->tf;
    for (int16_t arg : goal->args)
        out << ' ' << arg;
    out << ')';
}

// One line per living unit, in id order, with every field a saved game
// keeps.
std::vector<std::string> dump_units()
{
    // Living units are collected and sorted by id first, so the order of unitlist, which a reload
    // may change, plays no part in the comparison. The lines of two dumps can then be compared one
    // to one.
    std::vector<a_unit *> units;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit))
            units.push_back(unit);
    std::sort(units.begin(), units.end(),
              [](const a_unit *a, const a_unit *b) { return a->id < b->id; });
    std::vector<std::string> lines;
    for (a_unit *unit : units) {
        std::ostringstream out;
        put(out, "id", unit->id);
        put(out, "type", unit->type);
        out << " name=" << (unit->name != nullptr ? unit->name : "<none>");
        put(out, "nb", unit->number);
        put(out, "x", unit->x);
        put(out, "y", unit->y);
        put(out, "z", unit->z);
        put(out, "side", side_number(unit->side));
        put(out, "os", side_number(unit->origside));
        put(out, "hp", unit->hp);
        put(out, "cp", unit->cp);
        put(out, "cxp", unit->cxp);
        put(out, "mo", unit->morale);
        // The transport is given by its id, with 0 for none. Comparing two dumps thus needs ids
        // that survive the reload, which is why the round trip of the rich game writes with
        // def_all set.
        put(out, "in", unit->transport != nullptr ? unit->transport->id : 0);
        put(out, "trk", unit->tracking);
        // A unit off the map with an appearance turn keeps its future cell in prevx and prevy,
        // still negative: unit 15 of army_text, given as -6 -2, has a prevx of -6. Other units
        // skip this part, since their previous cell is not compared.
        if (unit->x < 0 && unit->extras != nullptr && unit->extras->appear >= 0)
            out << " waiting-at=" << unit->prevx << ',' << unit->prevy;
        for (int m = 0; m < nummtypes; ++m)
            put(out, "m", unit->supply[m]);
        // A missing tooling array is dumped as zeros, and so are missing opinions below. A unit
        // without the array and one with an array of zeros therefore count as equal.
        for (int u = 0; u < numutypes; ++u)
            put(out, "tp", unit->tooling != nullptr ? unit->tooling[u] : 0);
        // The bound is inclusive because opinions are indexed by side number, with slot 0 in use
        // too. With two sides, three values are printed.
        for (int s = 0; s <= numsides; ++s)
            put(out, "op", unit->opinions != nullptr ? unit->opinions[s] : 0);
        // Unlike the arrays above, missing extras print nothing at all, so a unit that gains or
        // loses its extras on the way through the text makes the lines differ.
        if (const a_unit_extras *x = unit->extras) {
            put(out, "pv", x->point_value);
            put(out, "appear", x->appear);
            put(out, "disappear", x->disappear);
            out << " sym=" << printed(x->sym) << " sides=" << printed(x->sides);
        }
        // Printed for advanced types only; in base_text that is the city. For other units these
        // fields could change without the dump showing it.
        if (u_advanced(unit->type)) {
            put(out, "size", unit->size);
            put(out, "reach", unit->reach);
            put(out, "used", unit->usedcells);
            put(out, "max", unit->maxcells);
            put(out, "curadv", unit->curadvance);
            put(out, "popul", unit->population);
            for (int m = 0; m < nummtypes; ++m)
                put(out, "prod", unit->production != nullptr ? unit->production[m] : 0);
            put(out, "autoplan", unit->autoplan);
            put(out, "cpstash", unit->cp_stash);
            put(out, "autobuild", unit->autobuild);
            put(out, "autoresearch", unit->autoresearch);
            put(out, "creation", unit->creation_id);
        }
        if (const a_actorstate *act = unit->act) {
            put(out, "acp", act->acp);
            put(out, "acp0", act->initacp);
            put(out, "am", act->actualmoves);
            const a_action &a = act->nextaction;
            // Type 0 means no pending action, and leftover arguments then carry no meaning, so
            // they are left out. The actee is printed in either case and has to be 0 on both sides
            // when there is no action.
            out << " action=" << a.type;
            if (a.type != 0)
                for (int32_t arg : a.args)
                    out << ',' << arg;
            out << " actee=" << a.actee;
        }
        if (const a_plan *plan = unit->plan) {
            put(out, "plan", plan->type);
            put(out, "made", plan->creation_turn);
            put(out, "initial", plan->initial_turn);
            put(out, "final", plan->final_turn);
            put(out, "asleep", plan->asleep);
            put(out, "reserve", plan->reserve);
            put(out, "delayed", plan->delayed);
            put(out, "wait", plan->waitingfortasks);
            put(out, "ai", plan->aicontrol);
            put(out, "alarm", plan->supply_alarm);
            put(out, "low", plan->supply_is_low);
            put(out, "waittr", plan->wait_transport);
            dump_goal(out, "goal", plan->goal);
            dump_goal(out, "formation", plan->formation);
            // The leader is a pointer into the unit list, so its id stands in for it, with 0 for
            // no leader.
            put(out, "leader", plan->leader != nullptr ? plan->leader->id : 0);
            // Tasks are printed in agenda order and not sorted, because the order in which a plan
            // does its tasks is part of what a save must keep.
            for (const a_task *t = plan->tasks; t != nullptr; t = t->next) {
                out << " task=" << t->type << '/' << t->execnum << '/' << t->retrynum;
                for (int32_t arg : t->args)
                    out << ',' << arg;
            }
        }
        lines.push_back(out.str());
    }
    return lines;
}

// Past units, the events after the log head and the namers.
std::vector<std::string> dump_history()
{
    // Nothing is sorted here, in contrast to dump_units: past units, events, namers and players
    // have to come back in the same list order as well as with the same contents.
    std::vector<std::string> lines;
    for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next) {
        std::ostringstream out;
        out << "exu " << p->id << ' ' << p->type << ' ' << p->x << ' ' << p->y << ' ' << p->z
            << ' ' << side_number(p->side) << ' ' << (p->name != nullptr ? p->name : "<none>")
            << ' ' << p->number;
        lines.push_back(out.str());
    }
    if (history != nullptr)
        for (a_histevent *e = history->next; e != history; e = e->next) {
            // Only the start date goes into the line, so a change of end_date alone is not seen by
            // the comparison.
            std::ostringstream out;
            out << "evt " << e->type << ' ' << e->start_date << ' ' << e->observers;
            for (int32_t d : e->data)
                out << ' ' << d;
            lines.push_back(out.str());
        }
    if (namerlist != nullptr)
        for (a_obj *rest = namerlist; consp(rest); rest = cdr(rest)) {
            // A namer is compared by the printed forms of its name and of its method, which it
            // holds as pointer data.
            a_obj *namer = car(rest);
            lines.push_back("namer " + printed(namer->v.ptr.name) + " "
                            + printed(reinterpret_cast<a_obj *>(pointer_data(namer))));
        }
    for (a_player *p = playerlist; p != nullptr; p = p->next) {
        std::ostringstream out;
        // The brackets mark where each text starts and ends, so names with blanks can't run
        // together. A null text and an empty one print alike, and the player's side is not part of
        // the line.
        out << "player " << p->id << " [" << (p->name ? p->name : "") << "] ["
            << (p->config_name ? p->config_name : "") << "] ["
            << (p->display_name ? p->display_name : "") << "] ["
            << (p->ai_type_name ? p->ai_type_name : "") << ']';
        lines.push_back(out.str());
    }
    return lines;
}

// Has the signature section_text expects. The module's write selection reaches write_units alone;
// the other three writers take no argument and write the same text under any selection.
void write_all_sections(a_module *module)
{
    write_players();
    write_units(module);
    write_history();
    write_namers();
}

// Reads text after the base module into a fresh engine and places its
// units as a loaded game is placed.
void reload(const std::string &text)
{
    // The saved text names types and sides without defining them, so the base module has to be
    // read first. Any dump to compare against must be taken before this call, because the old game
    // is gone after it.
    start_base();
    modtest::read_text("saved", text);
    check_game_validity();
}

}  // namespace

namespace {

// Units as a module would give them: in cells, in a transport, waiting to
// appear, numbered, advanced and of the type named like a form.
const char *const army_text = R"(
(ship 7 3 north (# 10) (n "Ark") (sym ark))
(infantry 7 3 1 (# 11) (n "Fort \"Old\" \\ Ünïcode") (in 10))
(infantry 2 2 2 (# 12) (os 1) (nb 7) (hp 2) (cxp 3) (mo 50) (trk 6) (tp 0 4 0 0)
  (opinions 0 2 -3) (m 5 7) (point-value 4) (disappear 9) (sides 1 2))
(city 3 1 1 (# 13) (n "Big Town") (size 3) (reach 2) (usedcells 1) (maxcells 5) (popul 1200)
  (prod 1 2) (autoplan 1) (cpstash 4) (autobuild 1) (autoresearch 1) (creation-id 11))
(unit world 4 4 2 (# 14) (n "Globe"))
(infantry -6 -2 1 (# 15) (cp -1) (appear 5))
(infantry 4 2 1 (# 16) (z 2) (acp 1) (acp0 3) (am 2) (a (move 5 4 0 12)))
(infantry 3 3 1 (# 17) (n "Doomed"))
(ship 8 3 0 (# 18) (nb 2))
)";

// Builds a task that is not yet linked to a plan; the caller chains it through next. Arguments
// past the end of the list keep what create_task put there, and the list must not be longer than
// the task's args array. The longest one used has six values.
a_task *make_task(int type, std::initializer_list<int32_t> args, int exec, int retry)
{
    a_task *task = create_task(type);
    int i = 0;
    for (int32_t arg : args)
        task->args[i++] = arg;
    task->execnum = static_cast<int16_t>(exec);
    task->retrynum = static_cast<int16_t>(retry);
    return task;
}

// The army placed, then given what play would give it: a plan with goals,
// a formation and an agenda, flags off their defaults, a dead unit, past
// units, events, a namer and players.
void build_rich_game()
{
    start_base();
    modtest::read_text("army", army_text);
    check_game_validity();
    // Complaints about the army text itself are caught here, so they are not mistaken later for
    // trouble in the written text.
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
    a_unit *rover = find_unit(16);
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs a function that returns void.
    ASSERT_NE(rover, nullptr);
    a_plan *plan = rover->plan;
    ASSERT_NE(plan, nullptr);
    plan->type = PLAN_OFFENSIVE;
    plan->creation_turn = 3;
    plan->initial_turn = 2;
    plan->final_turn = 9;
    plan->asleep = 1;
    plan->reserve = 1;
    plan->delayed = 1;
    plan->waitingfortasks = 1;
    // These two flags are on in a fresh plan, so they are cleared where the other flags are set. A
    // flag left at its default would not be written, and the round trip would prove nothing about
    // it.
    plan->aicontrol = 0;
    plan->supply_alarm = 0;
    plan->supply_is_low = 1;
    plan->wait_transport = 1;
    plan->goal = create_goal(GOAL_CELL_IS_OCCUPIED, side_n(1), 1);
    plan->goal->args[0] = 5;
    plan->goal->args[1] = 2;
    plan->formation = create_goal(GOAL_KEEP_FORMATION, side_n(1), 1);
    // The first argument, 10, is also the id of the ship made leader below. The third is negative,
    // so the sign has to survive the text too.
    plan->formation->args[0] = 10;
    plan->formation->args[1] = 1;
    plan->formation->args[2] = -1;
    plan->formation->args[3] = 2;
    plan->leader = find_unit(10);
    // The three tasks take five, one and six arguments and have different execution and retry
    // counts, so a count or an argument put in the wrong task shows up in the dump.
    plan->tasks = make_task(TASK_MOVE_TO, {5, 2, 0, 1, 0}, 2, 1);
    plan->tasks->next = make_task(TASK_SENTRY, {4}, 0, 0);
    plan->tasks->next->next = make_task(TASK_BUILD, {2, 13, 1, 3, 3, 1}, 1, 0);

    // init_history makes the empty log with its head and start_history adds the log-started event.
    // Both come before the recorded events, which need a log to go into.
    init_history();
    start_history();
    a_pastunit *past = create_past_unit(utype_from_name("infantry"), -2);
    // The quotes make the writer escape the name. The text is copied so that the past unit owns
    // its name and does not point at a literal.
    past->name = copy_game_text("Gone \"Away\"");
    past->x = 3;
    past->y = 2;
    past->z = 4;
    past->number = 5;
    past->side = side_n(2);
    record_event(H_SIDE_JOINED, 6, {1});
    record_event(H_UNIT_MOVED, ALLSIDES, {12, 4, 3});
    // Unit 17 came from the army text alive and is killed only now, after placement. dump_units
    // passes over it, so the writers must leave it out too for the dumps to match.
    kill_unit(find_unit(17), H_UNIT_KILLED);

    // The method holds a quote, a backslash and a letter outside ASCII, so each needs to come
    // through the printer and the reader unchanged.
    make_namer(intern_symbol("ports"),
               modtest::parse("(random \"Port A\" \"Port \\\"B\\\" \\\\ é\")"));
    a_player *player = add_player();
    player->name = copy_game_text("Ann Lee");
    player->config_name = copy_game_text("cfg");
    player->ai_type_name = copy_game_text("mplayer");
    // The link is made in both directions, player to side and side to player. A player without a
    // side is left out of the section, as PlayersOfSides checks, and would be missing after the
    // reload. display_name stays unset to cover a missing binding.
    player->side = side_n(1);
    side_n(1)->player = player;
}

// Fixture for all the cases below. Its clean-up also runs when an ASSERT ends a test early, so the
// next test does not start with the units, module or output stream of the last one.
class WriteUnitTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override
    {
        write_output = nullptr;
        reset_engine();
    }
};

// Every record the sections keep comes back the same from the text.
TEST_F(WriteUnitTest, RichGameReadsBackTheSame)
{
    build_rich_game();
    std::string text = section_text(save_module(true), write_all_sections);
    // Both dumps are plain strings taken while the first engine is still there; reload then
    // replaces it. The written text is attached to the comparisons, since a mismatch is hard to
    // place without it.
    std::vector<std::string> units = dump_units();
    std::vector<std::string> rest = dump_history();
    reload(text);
    EXPECT_EQ(dump_units(), units) << text;
    EXPECT_EQ(dump_history(), rest) << text;
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
    // The state compared is the rich one: a unit aboard, one waiting, the
    // dead one gone, the advanced plan and the odd name.
    ASSERT_NE(find_unit(11), nullptr);
    EXPECT_EQ(find_unit(11)->transport, find_unit(10));
    ASSERT_NE(find_unit(15), nullptr);
    EXPECT_EQ(find_unit(15)->prevx, -6);
    // The search covers dead units too, so this shows that unit 17 was not brought back in any
    // state, not merely that it isn't alive.
    EXPECT_EQ(find_unit_dead_or_alive(17), nullptr);
    ASSERT_NE(find_unit(16), nullptr);
    ASSERT_NE(find_unit(16)->plan, nullptr);
    EXPECT_EQ(find_unit(16)->plan->type, PLAN_OFFENSIVE);
    EXPECT_STREQ(find_unit(11)->name, "Fort \"Old\" \\ Ünïcode");
    ASSERT_NE(find_unit(14), nullptr);
    EXPECT_EQ(find_unit(14)->type, utype_from_name("world"));
}

}  // namespace

namespace {

// The lines of text that start with the piece.
std::vector<std::string> lines_starting(const std::string &text, const std::string &piece)
{
    // Matches at the very start of a line. The action state and the plan of a unit go on
    // continuation lines that start with blanks, so a piece such as "(infantry" finds one line per
    // unit.
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, piece.size(), piece) == 0)
            found.push_back(line);
    return found;
}

bool contains(const std::string &text, const std::string &piece)
{
    return text.find(piece) != std::string::npos;
}

void read_units(const char *text)
{
    start_base();
    modtest::read_text("army", text);
    check_game_validity();
}

// Only the units of the unit section, with a chosen write selection.
std::string units_text(a_module *module)
{
    // section_text takes a plain function pointer, which only a lambda without captures converts
    // to. That is why the module arrives as a parameter, and why other tests hand data over by id
    // or through a static variable.
    return section_text(module, [](a_module *m) { write_units(m); });
}

// Living units of every side are counted and written, the dead are not.
TEST_F(WriteUnitTest, DeadUnitsLeftOutAndLivingCounted)
{
    read_units(R"(
(infantry 2 2 1 (# 1)) (infantry 3 2 1 (# 2)) (infantry 4 2 1 (# 3)) (infantry 2 3 1 (# 4))
(ship 7 3 2 (# 5)))");
    kill_unit(find_unit(3), H_UNIT_KILLED);
    // The expected count is taken from the unit list before writing. Five units are read and one
    // is killed, so four remain: three infantry and one ship.
    int living = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        living += alive(unit) ? 1 : 0;
    std::string text = units_text(save_module(true));
    // at() throws when there is no heading line, which fails the test cleanly, where indexing an
    // empty vector would be undefined.
    EXPECT_EQ(lines_starting(text, " ; ").at(0), " ; " + std::to_string(living) + " units");
    std::vector<std::string> infantry = lines_starting(text, "(infantry");
    ASSERT_EQ(infantry.size(), 3u) << text;
    for (const std::string &line : infantry)
        EXPECT_FALSE(contains(line, "(# 3)")) << line;
    EXPECT_EQ(lines_starting(text, "(ship").size(), 1u);
    // Checked after the write: the killed unit can no longer be found even among the dead, so a
    // pointer to it should not be kept across write_units.
    EXPECT_EQ(find_unit_dead_or_alive(3), nullptr);
}

// How an occupant names its transport under each write selection, and that
// each naming puts it back aboard.
TEST_F(WriteUnitTest, OccupantsNameTheirTransports)
{
    struct Case {
        const char *transport;  // the transport's bindings
        bool ids;
        const char *on_transport;  // expected in the transport's line, or ""
        const char *on_occupant;
        const char *not_on_transport;
    };
    // With ids on, the id is used. With ids off, a symbol is preferred to a name, and a name to
    // nothing. A transport with neither falls back to its id, and its own line then carries (# 10)
    // even though ids are off, or the occupant would refer to an unknown unit.
    const Case cases[] = {
        {"(n \"Ark\")", true, "(# 10)", "(in 10)", ""},
        {"(n \"Ark\")", false, "", "(in \"Ark\")", "(# 10)"},
        {"(sym ark)", false, "(sym ark)", "(in ark)", "(# 10)"},
        {"(n \"Ark\") (sym ark)", false, "", "(in ark)", "(# 10)"},
        {"", false, "(# 10)", "(in 10)", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.transport) + (c.ids ? " with ids" : ""));
        // The source text always links the pair by id, so the rows differ only in what the writer
        // has to choose from.
        std::string army = std::string("(ship 7 3 1 (# 10) ") + c.transport
                           + ")\n(infantry 7 3 1 (# 11) (in 10))\n";
        read_units(army.c_str());
        ASSERT_EQ(find_unit(11)->transport, find_unit(10));
        // With def_all off, the choice of ids is left to def_unit_ids, which is what the rows
        // vary.
        a_module *module = save_module(false);
        module->def_units = 1;
        module->def_unit_ids = c.ids ? 1 : 0;
        std::string text = units_text(module);
        std::vector<std::string> ship = lines_starting(text, "(ship");
        std::vector<std::string> occupant = lines_starting(text, "(infantry");
        ASSERT_EQ(ship.size(), 1u);
        ASSERT_EQ(occupant.size(), 1u);
        if (c.on_transport[0] != '\0') {
            EXPECT_TRUE(contains(ship[0], c.on_transport)) << ship[0];
        }
        // The guard is needed because an empty piece is found in every string, so EXPECT_FALSE
        // would fail in the rows that have nothing to rule out.
        if (c.not_on_transport[0] != '\0') {
            EXPECT_FALSE(contains(ship[0], c.not_on_transport)) << ship[0];
        }
        EXPECT_TRUE(contains(occupant[0], c.on_occupant)) << occupant[0];
        // No other unit refers to the occupant, so its id appears exactly when ids are on, even in
        // the last row, where the ship has to show its own.
        EXPECT_EQ(contains(occupant[0], "(# 11)"), c.ids) << occupant[0];
        reload(text);
        // In most rows the ids are not in the text, so the reader may number the units
        // differently. The two are told apart by type instead.
        a_unit *ship_back = nullptr;
        a_unit *occ_back = nullptr;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            (unit->type == utype_from_name("ship") ? ship_back : occ_back) = unit;
        ASSERT_NE(ship_back, nullptr);
        ASSERT_NE(occ_back, nullptr);
        EXPECT_EQ(occ_back->transport, ship_back);
        EXPECT_EQ(ship_back->x, 7);
        EXPECT_EQ(occ_back->x, 7);
        EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
    }
}

// The action-state part: left out when it holds nothing a reader would not
// make itself; otherwise only what differs, and an actee only when it is
// another unit.
TEST_F(WriteUnitTest, ActionStateWrittenWhenItDiffers)
{
    struct Case {
        int acp, acp0, am;
        int action;  // 0 none, else a move to 5 4 with the actee below
        int actee;   // 0, -1 for the unit itself, else that id
        const char *want;  // the part after the unit's stocks, "" for none
    };
    // Infantry gets 4 acp per turn in base_text, so acp 4 and acp0 4 are what a reader would make
    // itself and are left out. In the second row only acp differs, giving (acp 3). In the last row
    // an acp of 0 is still written, because the test is for a difference from 4, not for a value
    // that is not zero.
    const Case cases[] = {
        {4, 4, 0, 0, 0, ""},
        {3, 4, 0, 0, 0, " (acp 3)"},
        {4, 2, 0, 0, 0, " (acp0 2)"},
        {4, 4, 1, 0, 0, " (am 1)"},
        {4, 4, 0, 1, 0, " (a (move 5 4 0))"},
        {4, 4, 0, 1, -1, " (a (move 5 4 0))"},
        {4, 4, 0, 1, 12, " (a (move 5 4 0 12))"},
        {0, 1, 2, 1, 12, " (acp 0) (acp0 1) (am 2) (a (move 5 4 0 12))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        read_units("(infantry 4 2 1 (# 16))\n(infantry 2 2 1 (# 12))\n");
        a_unit *unit = find_unit(16);
        ASSERT_NE(unit->act, nullptr);
        unit->act->acp = static_cast<int16_t>(c.acp);
        unit->act->initacp = static_cast<int16_t>(c.acp0);
        unit->act->actualmoves = static_cast<int16_t>(c.am);
        if (c.action) {
            // Only two arguments are set. The third keeps its initial 0 and is still written,
            // hence "move 5 4 0" in the expected texts.
            unit->act->nextaction.type = ACTION_MOVE;
            unit->act->nextaction.args[0] = 5;
            unit->act->nextaction.args[1] = 4;
            // -1 in the table is replaced by the unit's own id, 16, the actee that the writer is
            // expected to leave out.
            unit->act->nextaction.actee = c.actee < 0 ? unit->id : c.actee;
        }
        std::string text = section_text(nullptr, [](a_module *) { write_unit_act(find_unit(16)); });
        // A non-empty part starts on a new line; with the blank that begins each expected piece,
        // the line is indented by two. When nothing differs, not even the line break is written.
        EXPECT_EQ(text, c.want[0] == '\0' ? std::string() : std::string("\n ") + c.want);
        std::string all = units_text(save_module(true));
        reload(all);
        a_unit *back = find_unit(16);
        ASSERT_NE(back->act, nullptr);
        EXPECT_EQ(back->act->acp, c.acp);
        EXPECT_EQ(back->act->initacp, c.acp0);
        EXPECT_EQ(back->act->actualmoves, c.am);
        EXPECT_EQ(back->act->nextaction.type, c.action ? ACTION_MOVE : 0);
        // An action on the unit itself comes back with actee 0, the same as an action without one,
        // since the text is identical for both.
        EXPECT_EQ(back->act->nextaction.actee, c.actee > 0 ? c.actee : 0);
    }
}

// Plan flags are written when they differ from a fresh plan's.
TEST_F(WriteUnitTest, PlanFlagsAgainstTheirDefaults)
{
    struct Case {
        int aicontrol, supply_alarm, asleep;
        std::vector<std::string> present, absent;
    };
    // A fresh plan has ai-control and supply-alarm on and asleep off. The first row therefore
    // shows just the type and creation turn, and in the others each flag that departs from its
    // default appears with its actual value.
    const Case cases[] = {
        {1, 1, 0, {"(plan Passive 0)"}, {"ai-control", "supply-alarm", "asleep"}},
        {0, 1, 0, {"(ai-control false)"}, {"supply-alarm", "asleep"}},
        {1, 0, 1, {"(supply-alarm false)", "(asleep true)"}, {"ai-control"}},
    };
    for (const Case &c : cases) {
        // The text gives no plan, yet the placed unit has one, so these flags start from a fresh
        // plan's defaults.
        read_units("(infantry 4 2 1 (# 16))\n");
        a_plan *plan = find_unit(16)->plan;
        ASSERT_NE(plan, nullptr);
        plan->aicontrol = static_cast<int16_t>(c.aicontrol);
        plan->supply_alarm = static_cast<int16_t>(c.supply_alarm);
        plan->asleep = static_cast<int16_t>(c.asleep);
        std::string text =
            section_text(nullptr, [](a_module *) { write_unit_plan(find_unit(16)); });
        EXPECT_EQ(text.compare(0, 3, "\n  "), 0) << text;
        for (const std::string &piece : c.present)
            EXPECT_TRUE(contains(text, piece)) << text;
        for (const std::string &piece : c.absent)
            EXPECT_FALSE(contains(text, piece)) << text;
        reload(units_text(save_module(true)));
        // The earlier plan pointer died with the old engine in reload, so the plan is fetched
        // again through the unit's id.
        a_plan *back = find_unit(16)->plan;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->aicontrol, c.aicontrol);
        EXPECT_EQ(back->supply_alarm, c.supply_alarm);
        EXPECT_EQ(back->asleep, c.asleep);
    }
}

// Nothing is written for a unit without an action state or a plan, nor for
// a dead one.
TEST_F(WriteUnitTest, NoActionStateOrPlanWithoutOne)
{
    // An acp of 1 differs from the default of 4, so unit 16 would have an action state to write if
    // it were alive. The empty result must come from its being dead.
    read_units("(infantry 4 2 1 (# 16) (acp 1))\n(infantry 2 2 1 (# 12))\n");
    a_unit *unit = find_unit(16);
    // Setting hp directly, without kill_unit, makes the unit dead but leaves its action state and
    // plan attached.
    unit->hp = 0;
    std::string dead = section_text(nullptr, [](a_module *) {
        write_unit_act(find_unit_dead_or_alive(16));
        write_unit_plan(find_unit_dead_or_alive(16));
    });
    EXPECT_EQ(dead, "");
    a_unit *other = find_unit(12);
    free(other->act);
    // free does not change the pointer, and the writer is to see no action state, so the field has
    // to be cleared. The same is done for the plan below.
    other->act = nullptr;
    free_plan(other);
    other->plan = nullptr;
    std::string none = section_text(nullptr, [](a_module *) {
        write_unit_act(find_unit(12));
        write_unit_plan(find_unit(12));
    });
    EXPECT_EQ(none, "");
}

// The log head is never written; an empty log leaves only the section's
// two empty lines.
TEST_F(WriteUnitTest, HistoryWithoutEvents)
{
    start_base();
    std::string nothing = section_text(nullptr, [](a_module *) { write_history(); });
    EXPECT_EQ(nothing, "\n\n");
    init_history();
    std::string head_only = section_text(nullptr, [](a_module *) { write_history(); });
    EXPECT_EQ(head_only, "\n\n");
    // Asks for the head directly, which shows that the event writer itself refuses it, whatever
    // the loop around it does.
    std::string head = section_text(nullptr, [](a_module *) { write_history_event(history); });
    EXPECT_EQ(head, "");
    start_history();
    std::string started = section_text(nullptr, [](a_module *) { write_history(); });
    // The event sits between the section's two line breaks: one before it, its own at the end of
    // the line, then the closing empty line.
    EXPECT_EQ(started, "\n(evt 0 log-started all)\n\n");
}

// Only players that play a side are written, each binding only when set.
TEST_F(WriteUnitTest, PlayersOfSides)
{
    start_base();
    // Has a name but no side, so nothing of it may appear in the text. Being added first, it also
    // takes an id before the second player does.
    a_player *idle = add_player();
    idle->name = copy_game_text("Idle");
    a_player *player = add_player();
    player->name = copy_game_text("Bo \"B\"");
    player->display_name = copy_game_text("host:1");
    player->side = side_n(2);
    side_n(2)->player = player;
    std::string text = section_text(nullptr, [](a_module *) { write_players(); });
    // The id is read from the player because it depends on how many were added before. config_name
    // and ai_type_name were never set, so their bindings are missing altogether and not written as
    // empty strings.
    EXPECT_EQ(text, "(player " + std::to_string(player->id)
                        + "\n (name \"Bo \\\"B\\\"\")\n (display-name \"host:1\"))\n");
}

}  // namespace

namespace {

// A unit whose type is named like a top-level form is introduced by
// "unit"; without it the same text is read as that other form.
TEST_F(WriteUnitTest, TypesNamedLikeFormsAreIntroducedByUnit)
{
    for (const char *name : {"world", "side", "area", "table", "unit", "if"}) {
        SCOPED_TRACE(name);
        // Each name needs its own set of types, so base_text is not used here. The side has no
        // symbol, so the writer falls back to its number: the line reads "4 2 1" where units of
        // the base module have "4 2 north".
        std::string types = std::string("(terrain-type plains (capacity 4))\n(unit-type ") + name
                            + " (acp-per-turn 1))\n(unit-type plain-type)\n(area 10 6)\n"
                              "(area (terrain \"10a\"))\n(side 1)\n";
        // Same steps as start_base but with the types made above. It runs three times per name:
        // for the source army, for the read-back and for the bare form, so no unit carries over.
        auto start = [&] {
            reset_engine();
            modtest::init_engine("");
            warnings_logged = 0;
            modtest::read_text("types", types);
        };
        start();
        modtest::read_text("army", std::string("(unit ") + name + " 4 2 1 (# 5) (n \"Odd\"))");
        check_game_validity();
        ASSERT_NE(find_unit(5), nullptr);
        std::string text = units_text(save_module(true));
        std::vector<std::string> forms = lines_starting(text, std::string("(unit ") + name + " 4 2 1");
        ASSERT_EQ(forms.size(), 1u) << text;

        start();
        modtest::read_text("saved", text);
        check_game_validity();
        a_unit *back = find_unit(5);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->type, utype_from_name(name));
        EXPECT_EQ(back->x, 4);
        EXPECT_STREQ(back->name, "Odd");

        // The same form without its introduction makes no unit.
        start();
        // "(unit " has six characters, so the cut at 5 keeps the blank before the type. "(unit
        // world 4 2 1" becomes "( world 4 2 1", whose head is now the name of the other form.
        modtest::read_text("bare", forms[0].substr(std::string("(unit ").size() - 1).insert(0, "("));
        EXPECT_EQ(find_unit(5), nullptr);
    }
}

// A type named like no form keeps its bare head.
TEST_F(WriteUnitTest, OrdinaryTypesKeepTheirHead)
{
    read_units("(infantry 4 2 1 (# 5))");
    std::string text = units_text(save_module(true));
    EXPECT_EQ(lines_starting(text, "(infantry 4 2 north (# 5)").size(), 1u) << text;
    EXPECT_TRUE(lines_starting(text, "(unit ").empty()) << text;
}

// Opinions carry one value for every side number up to the highest in use,
// the gaps included.
TEST_F(WriteUnitTest, OpinionsForEverySideNumberInUse)
{
    struct Case {
        const char *more_sides;
        int highest;
    };
    // The last row adds side 5 but no 3 or 4, so six values are expected for three sides. This
    // tells a count of sides apart from the highest side number.
    const Case cases[] = {{"", 2}, {"(side 3)", 3}, {"(side 5)", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.more_sides);
        start_base();
        modtest::read_text("sides", c.more_sides);
        // The single opinion in the text is there to make the unit have an opinions array, which
        // the loop below then fills.
        modtest::read_text("army", "(infantry 4 2 1 (# 5) (opinions 0))");
        check_game_validity();
        a_unit *unit = find_unit(5);
        ASSERT_NE(unit->opinions, nullptr);
        int highest = 0;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            highest = std::max(highest, side_number(side));
        ASSERT_EQ(highest, c.highest);
        // Each slot gets its own value, s - 2, so a shifted or dropped entry is noticed. For two
        // sides the text must hold (opinions -2 -1 0); for side 5 the values run up to 3. All lie
        // within the infantry's range of -5 to 5.
        for (int s = 0; s <= highest; ++s)
            unit->opinions[s] = static_cast<int16_t>(s - 2);
        std::string text = units_text(save_module(true));
        std::string want = " (opinions";
        for (int s = 0; s <= highest; ++s)
            want += " " + std::to_string(s - 2);
        want += ")";
        EXPECT_TRUE(contains(text, want)) << text;
        // reload is not used because the extra side has to be read between the base module and the
        // saved text, which has an opinion for it.
        start_base();
        modtest::read_text("sides", c.more_sides);
        modtest::read_text("saved", text);
        check_game_validity();
        ASSERT_NE(find_unit(5)->opinions, nullptr);
        for (int s = 0; s <= highest; ++s)
            EXPECT_EQ(find_unit(5)->opinions[s], s - 2) << s;
    }
}

// Names of any length and bytes come back as they were, in units, past
// units and transports named by them.
TEST_F(WriteUnitTest, NamesOfAnyTextReadBack)
{
    // The last name has 5002 characters and ends in a quote and a backslash, so it tests both a
    // long text and escaping right before the closing quote.
    const std::string names[] = {
        "two words", "say \"hi\"", "back\\slash\\", "Ünï €", "(paren) ;semi",
        std::string(5000, 'n') + "\"\\",
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        read_units("(ship 7 3 1 (# 10))\n(infantry 7 3 1 (# 11) (in 10))\n");
        // The name is set directly and not through the army text, so the game holds the exact
        // bytes even if the reader were to change them.
        set_unit_name(side_n(1), find_unit(10), name.c_str());
        init_history();
        a_pastunit *past = create_past_unit(0, -2);
        past->name = copy_game_text(name.c_str());
        a_module *module = save_module(false);
        // Ids stay off and the ship has no symbol, so the occupant must refer to it by name. The
        // name is then written twice, once as a binding and once as a reference.
        module->def_units = 1;
        std::string text = section_text(module, [](a_module *m) {
            write_units(m);
            write_history();
        });
        EXPECT_TRUE(contains(text, "(in " + std::string(escaped_string(name.c_str())) + ")"));
        reload(text);
        // The ship's id is not in the text, so it is found by name, which also checks that every
        // byte of the name came back.
        a_unit *ship = find_unit_by_name(name.c_str());
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->type, utype_from_name("ship"));
        ASSERT_NE(ship->occupant, nullptr);
        EXPECT_EQ(ship->occupant->transport, ship);
        ASSERT_NE(find_past_unit(-2), nullptr);
        EXPECT_EQ(std::string(find_past_unit(-2)->name), name);
    }
}

}  // namespace

namespace {

// A symbol whose name holds bars (a unit's own, the one its occupant names
// its transport by) is written as the printer writes it and reads back as
// the same symbol.
TEST_F(WriteUnitTest, SymbolsWhoseNamesHoldBarsReadBack)
{
    // Without the C++ escapes the symbol reads |\|ark\||. The outer bars quote it and each
    // backslash keeps the next bar as part of the name, so the name itself is |ark|.
    read_units("(ship 7 3 1 (# 10) (sym |\\|ark\\||))\n(infantry 7 3 1 (# 11) (in |\\|ark\\||))\n");
    ASSERT_NE(find_unit(11), nullptr);
    ASSERT_EQ(find_unit(11)->transport, find_unit(10));
    std::string text = units_text(save_module(false));
    EXPECT_TRUE(contains(text, "(sym |\\|ark\\||)")) << text;
    EXPECT_TRUE(contains(text, "(in |\\|ark\\||)")) << text;
    reload(text);
    EXPECT_EQ(modtest::joined_reports(), "");
    // Only one unit is aboard another, so it can be found without relying on its id.
    a_unit *occupant = nullptr;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->transport != nullptr)
            occupant = unit;
    ASSERT_NE(occupant, nullptr);
    ASSERT_NE(occupant->transport->extras, nullptr);
    EXPECT_STREQ(c_string(occupant->transport->extras->sym), "|ark|");
}

// Under a reshaped output every written cell is mapped, a waiting unit's
// through its negated appearance cell; without reshaping cells are kept.
TEST_F(WriteUnitTest, PositionsThroughTheReshape)
{
    struct Case {
        bool reshaped;
        const char *placed, *waiting;
    };
    const Case cases[] = {
        {false, "(infantry 4 2 north", "(infantry -3 -2 north"},
        {true, "(infantry 8 4 north", "(infantry -6 -4 north"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reshaped);
        read_units("(infantry 4 2 1 (# 1))\n(infantry -3 -2 1 (# 2) (cp -1) (appear 4))\n");
        ASSERT_EQ(find_unit(2)->prevx, -3);
        a_module *module = save_module(true);
        // 10 by 6 cells become 20 by 12, a factor of 2 each way, so 4 2 is written as 8 4. The
        // waiting unit's -3 -2 is negated to 3 2, mapped to 6 4 and negated back to -6 -4.
        module->subarea_width = 10;
        module->subarea_height = 6;
        module->scaled_width = 20;
        module->scaled_height = 12;
        // These are globals, so they are set just before the write and cleared straight after.
        // Left on, they would move the cells in the next row, which expects its own setting.
        reshaping_module = module;
        reshaping_output = c.reshaped ? 1 : 0;
        std::string text = units_text(module);
        reshaping_output = 0;
        reshaping_module = nullptr;
        EXPECT_EQ(lines_starting(text, c.placed).size(), 1u) << text;
        EXPECT_EQ(lines_starting(text, c.waiting).size(), 1u) << text;
    }
}

// The forms of past units and events, each part only when set.
TEST_F(WriteUnitTest, PastUnitAndEventForms)
{
    start_base();
    init_history();
    a_pastunit *plain = create_past_unit(utype_from_name("ship"), -4);
    plain->x = 1;
    plain->y = 2;
    plain->side = side_n(1);
    a_pastunit *full = create_past_unit(utype_from_name("world"), -5);
    full->x = 3;
    full->y = 4;
    full->z = 6;
    full->number = 8;
    full->name = copy_game_text("Old \\ One");
    full->side = side_n(2);
    a_pastunit *nameless = create_past_unit(utype_from_name("ship"), -6);
    // An empty name is treated like a missing one, so no (n "") may appear. The side is the
    // independent one, which is written as 0.
    nameless->name = copy_game_text("");
    nameless->side = indepside;
    std::string exus = section_text(nullptr, [](a_module *) {
        for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next)
            write_past_unit(p);
    });
    // Sides are given by number here, where unit lines use the symbol north. The position and side
    // are written even when zero, while z, name and number are left out when unset.
    EXPECT_EQ(exus, "(exu -4 ship 1 2 1)\n"
                    "(exu -5 world 3 4 2 (z 6) (n \"Old \\\\ One\") (nb 8))\n"
                    "(exu -6 ship 0 0 0)\n");

    struct Case {
        int type;
        int32_t observers;
        std::vector<int32_t> data;
        const char *want;
    };
    // The number of data values written follows the event type, not the array: unit-starved is
    // given four values but writes only 9 and 1. ALLSIDES is written as the word all, other
    // observer values as plain numbers.
    const Case cases[] = {
        {H_GAME_SAVED, ALLSIDES, {}, "(evt 7 game-saved all)\n"},
        {H_SIDE_LOST, 6, {2, 1}, "(evt 7 side-lost 6 2 1)\n"},
        {H_UNIT_ASSAULTED, 0, {12, -4, 3, 5}, "(evt 7 unit-assaulted 0 12 -4 3 5)\n"},
        {H_UNIT_STARVED, 2, {9, 1, 77, 88}, "(evt 7 unit-starved 2 9 1)\n"},
    };
    for (const Case &c : cases) {
        a_histevent *event = create_historical_event(c.type);
        event->start_date = 7;
        // Differs from the start date and appears in none of the expected lines, so writing the
        // wrong date would fail the test.
        event->end_date = 9;
        event->observers = c.observers;
        for (size_t i = 0; i < c.data.size(); ++i)
            event->data[i] = c.data[i];
        // Static because the lambda can't capture and still convert to a function pointer. It is
        // assigned anew on each pass, since a static initialiser would run only for the first row.
        static a_histevent *current;
        current = event;
        EXPECT_EQ(section_text(nullptr, [](a_module *) { write_history_event(current); }), c.want);
    }
}

// A namer is written with its method as read.
TEST_F(WriteUnitTest, NamerForms)
{
    start_base();
    // (junk) is no different to the writer from a real method: it is kept and written as read. The
    // second name holds a blank, so it needs its bars in the output.
    modtest::read_text("namers", "(namer towns (random \"A b\" \"C\\\"d\"))\n(namer |odd name| (junk))\n");
    std::string text = section_text(nullptr, [](a_module *) { write_namers(); });
    EXPECT_EQ(text, "(namer towns\n  (random \"A b\" \"C\\\"d\")\n  )\n\n"
                    "(namer |odd name|\n  (junk)\n  )\n\n");
    std::string before = section_text(nullptr, [](a_module *) { write_namers(); });
    start_base();
    modtest::read_text("saved", text);
    // Compares text with text, so the order of the namers and their exact layout must survive the
    // reload too.
    EXPECT_EQ(section_text(nullptr, [](a_module *) { write_namers(); }), before);
    EXPECT_EQ(length(namerlist), 2);
}

// A game without units writes the count, the empty defaults and one empty
// line per side.
TEST_F(WriteUnitTest, NoUnits)
{
    start_base();
    std::string text = units_text(save_module(true));
    // The number of empty lines comes from the engine's own side total, not from the two side
    // forms of the base module.
    std::string want = " ; 0 units\n(unit-defaults)\n" + std::string(numtotsides, '\n');
    EXPECT_EQ(text, want);
}

// Without ids units are sorted by type, name, number and id, and carry no
// ids unless an occupant needs one.
TEST_F(WriteUnitTest, OrderWithAndWithoutIds)
{
    read_units("(ship 8 3 1 (# 3)) (infantry 2 2 1 (# 4) (n \"Bea\")) (infantry 3 2 1 (# 5) (n \"Abe\"))"
               " (infantry 4 2 1 (# 6) (nb 2)) (infantry 4 1 1 (# 7) (nb 1))");
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
    a_module *module = save_module(false);
    module->def_units = 1;
    std::string text = units_text(module);
    std::vector<std::string> lines = lines_starting(text, "(");
    // The first line is the unit-defaults form, so the units are at 1 to 5. Infantry comes before
    // ship, Abe before Bea, named before nameless, and number 1 before number 2, which gives the
    // ids 5, 4, 7, 6, 3. The numbers decide the order without being written.
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_EQ(lines[1], "(infantry 3 2 north (n \"Abe\"))");
    EXPECT_EQ(lines[2], "(infantry 2 2 north (n \"Bea\"))");
    EXPECT_EQ(lines[3], "(infantry 4 1 north)");
    EXPECT_EQ(lines[4], "(infantry 4 2 north)");
    EXPECT_EQ(lines[5], "(ship 8 3 north)");
    text = units_text(save_module(true));
    lines = lines_starting(text, "(");
    ASSERT_EQ(lines.size(), 6u) << text;
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(contains(lines[i], "(# " + std::to_string(i + 2) + ")")) << lines[i];
}

// With debugging on, the unit section is traced.
TEST_F(WriteUnitTest, DebugTrace)
{
    read_units("(infantry 4 2 1 (# 1)) (ship 8 3 2 (# 2))");
    char *buf = nullptr;
    size_t size = 0;
    // buf and size are reliable only once the stream is flushed or closed, so the text is taken
    // after fclose. The buffer is then ours to free.
    FILE *trace = open_memstream(&buf, &size);
    FILE *saved = dfp;
    dfp = trace;
    Debug = 1;
    units_text(save_module(true));
    Debug = 0;
    // The old trace stream is put back before the memory stream is closed, so dfp never points at
    // a closed file.
    dfp = saved;
    fclose(trace);
    std::string got(buf, size);
    free(buf);
    // Searched for as one unbroken piece, so the lines must follow each other in this order, while
    // other trace text may stand before or after them.
    std::string want = "Writing " + std::to_string(numliveunits) + " units ...\n";
    for (int id : {1, 2})
        want += "Wrote " + std::string(unit_desig(find_unit(id))) + "\n";
    want += "... Done writing units.\n";
    EXPECT_NE(got.find(want), std::string::npos) << got;
}

// Tasks and goals carry one argument per argument letter; a bad task type
// is reported and left out.
TEST_F(WriteUnitTest, TasksAndGoals)
{
    start_base();
    a_task *task = create_task(TASK_HIT_UNIT);
    // Six values are set, 10 to 15, but a hit-unit task has four arguments, so the text stops at
    // 13. The 2 and 3 ahead of them are the execution and retry counts.
    for (int i = 0; i < 6; ++i)
        task->args[i] = 10 + i;
    task->execnum = 2;
    task->retrynum = 3;
    static a_task *current;
    current = task;
    EXPECT_EQ(section_text(nullptr, [](a_module *) { write_task(current); }),
              " (hit-unit 2 3 10 11 12 13)");
    // One past the last valid type, the smallest value the writer has to reject.
    task->type = NUMTASKTYPES;
    // Earlier reports are cleared so that the list compared below holds this one message and
    // nothing else.
    headless::clear();
    EXPECT_EQ(section_text(nullptr, [](a_module *) { write_task(current); }), "");
    std::vector<std::string> want = {"Bad task type " + std::to_string(NUMTASKTYPES)
                                     + " while writing, skipping it"};
    EXPECT_EQ(modtest::report_texts(), want);

    static a_goal *goal;
    // The side number and the truth flag, here 0, come before the goal's type name. Of the six
    // arguments set, this type takes five, so the last is not written.
    goal = create_goal(GOAL_HAS_UNIT_TYPE_NEAR, side_n(2), 0);
    for (int i = 0; i < 6; ++i)
        goal->args[i] = static_cast<int16_t>(i + 1);
    EXPECT_EQ(section_text(nullptr, [](a_module *) { write_goal(goal, "goal"); }),
              " (goal 2 0 has-unit-type-near 1 2 3 4 5)");
}

}  // namespace
