// A networked game saved and resumed as the README says.  In the set-up of
// every copy: the master's players numbered as the others number what they
// are sent, the players the game gives its sides told ahead of the trial
// assignments, and the sides played from a window given to the copies in
// remote-id order.  Then with processes on 127.0.0.1: a game hosted with
// "-h 1 -e 1" by one copy of the headless program and joined by another is
// saved at its end; its host's save is then resumed with "-f FILE -host
// ADDR -h 1", every copy holding the file in its game home.  Each side
// keeps its kind of player: the host plays its own side, a machine player
// the machine's and the copy that joins the joiner's, whichever program
// joins; a side played from a window that no copy joins to play, and a copy
// with no side left for it, are said on the host before the game starts,
// and the copy refused is said on the other copies to have been refused,
// with the reason it was given.
// The copies' player specs name their players, so that each saved game
// shows who played which side.  Every wait is bounded, and a copy still
// running then is killed by its process id.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless/frontend.h"
#include "net/net.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/net/net_fixture.h"
#include "tests/net/program_copies.h"
#include "tests/net/saved_seats.h"
#include "tests/support/copies.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "world/side.h"

namespace {

using nettest::operator+;
using nettest::wait_for_output;
using pelko_test::Copy;

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

using ResumedSeats = nettest::OnTheDummyDriver;

std::vector<std::string> library() { return nettest::game_library(); }

using nettest::batch_words;

// The program started in a copy whose game home holds the saved game as
// "saved.g", as every copy of a resumed game needs it.
std::unique_ptr<Copy> start_with_saved_game(const std::string &saved, const std::string &program,
                                            const std::vector<std::string> &args)
{
    return nettest::start_with_file(program, saved, "saved.g", args);
}

// The turn of the last pass a copy logged ("serial turn checksum
// randstate" a line), 0 for none.
int last_turn(const std::string &passes)
{
    const std::vector<std::string> lines = pelko_test::lines_of(passes);
    return lines.empty() ? 0 : std::stoi(lines.back().substr(lines.back().find(' ') + 1));
}

std::string port_of(Copy &host) { return pelko_test::port_of(host, 20000); }

using nettest::players_of_sides;
using nettest::seats_of;

// The saved game with the side out of the game.
std::string side_out_of_game(std::string save, int side)
{
    const std::string form = "\n(side " + std::to_string(side) + "\n";
    const size_t at = save.find(form);
    EXPECT_NE(at, std::string::npos) << form;
    return at == std::string::npos ? save : save.insert(at + form.size(), "  (active false)\n");
}

// The saved game with the player's form given these properties in place
// of those it had.
std::string player_given(std::string save, int id, const std::string &properties)
{
    const std::string form = "\n(player " + std::to_string(id) + "\n";
    const size_t at = save.find(form);
    const size_t end = at == std::string::npos ? at : save.find("))\n", at);
    EXPECT_NE(end, std::string::npos) << form;
    return end == std::string::npos ? save
                                    : save.replace(at + form.size(), end + 3 - (at + form.size()), properties + ")\n");
}

// The game hosted by hal with "-h 1 -e 1", joined by ann and saved by the
// host at the end of turn 2, once for the whole program.
const std::string &saved_game()
{
    static pelko_test::TempDir dir;
    static const std::string path = [] {
        dir.write("end.g", nettest::two_copies_saved_game({"-R", "5", "-e", "1"}));
        return dir.file("end.g");
    }();
    return path;
}

// The saved game gives the host's side, the machine player's and the
// joiner's their players as the game had them.
TEST_F(ResumedSeats, TheSavedGameNamesThePlayerOfEachSide)
{
    const std::map<int, std::string> expected = {
        {1, "hal host mplayer"}, {2, "- - mplayer"}, {3, "ann ann mplayer"}};
    EXPECT_EQ(players_of_sides(pelko_test::read_file(saved_game())), expected);
}

// A resumption: the saved game (a path), the host's options besides its
// game and address, the joiners by name, each side's player in the host's
// last save, and the lines the host says on standard error.
struct Resumption {
    const char *what;
    std::string saved;
    std::vector<std::string> host_options;
    std::vector<std::string> joiners;
    std::map<int, std::string> sides;
    std::vector<std::string> host_says;
};

// The copies that resume the game are kim's host and the joiners, so that
// each side's player in the host's last save shows which copy played it.
// Every copy that plays stays in step to the last turn; the host says what
// the case says and nothing else of the seats; a joiner beyond the sides
// is told why and ends with status 1.
void expect_resumed(const Resumption &c)
{
    SCOPED_TRACE(c.what);
    auto host = start_with_saved_game(
        c.saved, batch_program,
        batch_words(4, "kim,mplayer@kim") + library()
            + std::vector<std::string>{"--port-file", "port", "-f", "saved.g", "-host", "127.0.0.1:0"}
            + c.host_options);
    const std::string port = c.joiners.empty() ? "" : port_of(*host);
    std::vector<std::unique_ptr<Copy>> joiners;
    for (const std::string &name : c.joiners) {
        // Each joins once the one before it has: they join in order.
        if (!joiners.empty()) {
            ASSERT_TRUE(wait_for_output(*joiners.back(), "Waiting for the host to start the game", 20000))
                << joiners.back()->result().err;
        }
        joiners.push_back(start_with_saved_game(
            c.saved, batch_program,
            batch_words(4, name + ",mplayer@" + name) + library()
                + std::vector<std::string>{"-join", "127.0.0.1:" + port}));
    }
    std::vector<Copy *> copies = {host.get()};
    for (auto &joiner : joiners)
        copies.push_back(joiner.get());
    ASSERT_TRUE(pelko_test::wait_for_copies(copies, 120000));
    const pelko_test::ChildRun run = host->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(players_of_sides(host->file("end.g")), c.sides) << run.err;
    for (const std::string &line : c.host_says)
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    // And nothing of the kind besides.
    for (const char *unsaid : {"No copy has joined", "Refusing", "ignoring player spec"}) {
        const bool said = std::any_of(c.host_says.begin(), c.host_says.end(), [&](const std::string &line) {
            return line.find(unsaid) != std::string::npos;
        });
        if (!said) {
            EXPECT_EQ(run.err.find(unsaid), std::string::npos) << unsaid << "\n" << run.err;
        }
    }
    for (size_t i = 0; i < joiners.size(); ++i) {
        const pelko_test::ChildRun joined = joiners[i]->result();
        if (i == 0) {
            EXPECT_EQ(joined.status, 0) << joined.err;
            EXPECT_EQ(joiners[i]->file("passes"), host->file("passes"));
            // The copies refused after it are said to have been refused,
            // with the reason they were given.
            for (size_t j = 1; j < joiners.size(); ++j) {
                const std::string who = "#" + std::to_string(j + 2) + " (" + c.joiners[j] + ")";
                EXPECT_NE(joined.err.find("The game host refused " + who + ": the game has 2 sides played from a "
                                          "window, one for each copy; the game starts without it\n"),
                          std::string::npos)
                    << joined.err;
                EXPECT_EQ(joined.err.find(who + " has left"), std::string::npos) << joined.err;
            }
        } else {
            EXPECT_EQ(joined.status, 1) << joined.err;
            EXPECT_NE(joined.err.find(": the game has 2 sides played from a window, one for each copy\n"),
                      std::string::npos)
                << joined.err;
        }
    }
    EXPECT_EQ(last_turn(host->file("passes")), 4);
}

// The game resumed by the README's command, by as many copies as it had
// joiners' sides, by none and by one too many, and with "-e 1" or a
// default player spec given again.
TEST_F(ResumedSeats, EachSideKeepsItsKindOfPlayerWhoeverJoins)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    const Resumption cases[] = {
        {"one joiner, as the README says",
         saved,
         {"-h", "1"},
         {"lee"},
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "lee lee mplayer"}},
         {}},
        {"-e given again changes no side's player",
         saved,
         {"-h", "1", "-e", "1"},
         {"lee"},
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "lee lee mplayer"}},
         {"The sides keep the players the game gives them: ignoring player spec `,mplayer'\n"}},
        {"a default player spec given again changes no side's player",
         saved,
         {"-h", "1", "+2"},
         {"lee"},
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "lee lee mplayer"}},
         {"The sides keep the players the game gives them: ignoring player spec `+2'\n"}},
        {"nobody joins: the joiner's side is played by nobody, and keeps its window for a later "
         "resumption",
         saved,
         {},
         {},
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "ann ann -"}},
         {"Warning: No copy has joined to play the Greens (side 3), a side played from a window: it "
          "stays in the game with nobody to play it, and its turns end by themselves.\n"}},
        {"a copy beyond the sides played from a window is refused",
         saved,
         {"-h", "2"},
         {"lee", "max"},
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "lee lee mplayer"}},
         {"Warning: Refusing #3 (max): the game has 2 sides played from a window, one for each "
          "copy.\n"}},
    };
    for (const Resumption &c : cases)
        expect_resumed(c);
}

// A side out of the game is no seat: the sides played from a window that
// are still in the game go to the copies in order, a side out of it keeps
// the player it had, counts in no limit and is named in no warning.
TEST_F(ResumedSeats, OnlySidesInTheGameAreSeats)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    pelko_test::TempDir dir;
    const std::string text = pelko_test::read_file(saved);
    // The host's own side 1 out of the game.
    dir.write("host-out.g", side_out_of_game(text, 1));
    // bob's side 2, played from a window, out of the game between the host's
    // and ann's.
    dir.write("between-out.g",
              side_out_of_game(player_given(text, 2, " (name \"bob\")\n (display-name \"bob\")"), 2));
    const Resumption cases[] = {
        {"the host alone takes the side still in the game",
         dir.file("host-out.g"),
         {},
         {},
         {{1, "hal host mplayer"}, {2, "- - mplayer"}, {3, "kim kim mplayer"}},
         {}},
        {"the joiner takes the side after the one out of the game",
         dir.file("between-out.g"),
         {"-h", "1"},
         {"lee"},
         {{1, "kim kim mplayer"}, {2, "bob bob -"}, {3, "lee lee mplayer"}},
         {}},
        {"the side out of the game counts in no limit",
         dir.file("between-out.g"),
         {"-h", "2"},
         {"lee", "max"},
         {{1, "kim kim mplayer"}, {2, "bob bob -"}, {3, "lee lee mplayer"}},
         {"Warning: Refusing #3 (max): the game has 2 sides played from a window, one for each "
          "copy.\n"}},
    };
    for (const Resumption &c : cases)
        expect_resumed(c);
}

// A saved game whose players hold texts that a packet cannot carry as they
// are, resumed by kim's host and lee's joiner: every copy ends with the
// same player, by id, on every side, as the host's save and the joiner's
// show, and the host says how the others have each such player.
TEST_F(ResumedSeats, EveryCopyAgreesOnEverySidesPlayer)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    pelko_test::TempDir dir;
    const std::string text = pelko_test::read_file(saved);
    dir.write("comma.g", player_given(text, 1, " (name \"h,al\")\n (display-name \"host\")\n (ai-type-name \"mplayer\")"));
    dir.write("machine.g", player_given(text, 2, " (name \"m,p/q\xc3\xa9\")\n (ai-type-name \"mplayer\")"));
    struct Case {
        const char *what;
        std::string saved;
        std::map<int, std::string> sides;
        std::string host_says;
    } cases[] = {
        {"a comma in the name of the host's player",
         dir.file("comma.g"),
         {{1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "lee lee mplayer"}},
         "Warning: Player h,al,mplayer/@host+"},
        {"separators in the name of a machine player, which keeps it",
         dir.file("machine.g"),
         {{1, "kim kim mplayer"}, {2, "m?p?q?? - mplayer"}, {3, "lee lee mplayer"}},
         "Warning: Player m,p/q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto host = start_with_saved_game(
            c.saved, batch_program,
            batch_words(4, "kim,mplayer@kim") + library()
                + std::vector<std::string>{"--port-file", "port", "-f", "saved.g", "-host", "127.0.0.1:0", "-h", "1"});
        auto joiner = start_with_saved_game(c.saved, batch_program,
                                            batch_words(4, "lee,mplayer@lee") + library()
                                                + std::vector<std::string>{"-join", "127.0.0.1:" + port_of(*host)});
        ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
        const pelko_test::ChildRun run = host->result(), joined = joiner->result();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(joined.status, 0) << joined.err;
        const std::string host_save = host->file("end.g"), joiner_save = joiner->file("end.g");
        EXPECT_EQ(players_of_sides(host_save), c.sides) << run.err;
        EXPECT_EQ(seats_of(joiner_save).player_of_side, seats_of(host_save).player_of_side) << joined.err;
        EXPECT_EQ(seats_of(joiner_save).properties, seats_of(host_save).properties) << joined.err;
        EXPECT_EQ(joiner->file("passes"), host->file("passes"));
        EXPECT_NE(run.err.find(c.host_says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" cannot be sent to other copies as it is: every copy has it as "), std::string::npos)
            << run.err;
    }
}

// The game program hosting the resumed game says its word on seats where
// its player sees it, on standard error: the side played from a window
// that no copy joins to play, and the default player spec it ignores.
TEST_F(ResumedSeats, TheWindowHostSaysItsWordOnSeatsOnStandardError)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    auto host = start_with_saved_game(
        saved, game_program, library() + std::vector<std::string>{"-f", "saved.g", "-host", "127.0.0.1:0", "@kim"});
    // The host has launched the game once it printed the instructions.
    ASSERT_TRUE(wait_for_output(*host, "(no instructions supplied)", 60000)) << host->result().err;
    const std::string err = host->result().err;
    host->kill_now();
    for (const char *line :
         {"Warning: No copy has joined to play the Greens (side 3), a side played from a window: it stays in the "
          "game with nobody to play it, and its turns end by themselves.\n",
          "The sides keep the players the game gives them: ignoring player spec `@kim'\n"})
        EXPECT_EQ(pelko_test::count_of(err, line), 1u) << line << "\n" << err;
}

// The game program joins the resumed game through the same set-up: it
// plays the joiner's side (its notices go to side 3), and the host's save
// gives that side the game program's player, played from its window.
TEST_F(ResumedSeats, TheGameProgramJoiningTakesTheJoinersSide)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    auto host = start_with_saved_game(
        saved, batch_program,
        batch_words(4, "kim,mplayer@kim") + library()
            + std::vector<std::string>{"--port-file", "port", "-f", "saved.g", "-host", "127.0.0.1:0", "-h", "1"});
    auto window = start_with_saved_game(saved, game_program,
                                        library() + std::vector<std::string>{"-join", "127.0.0.1:" + port_of(*host)});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), window.get()}, 120000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    const pelko_test::ChildRun run = window->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("To 3: "), std::string::npos) << run.out;
    for (const char *other : {"To 1: ", "To 2: "})
        EXPECT_EQ(run.out.find(other), std::string::npos) << other << "\n" << run.out;
    const std::map<int, std::string> expected = {
        {1, "kim kim mplayer"}, {2, "- - mplayer"}, {3, "- WinSDL -"}};
    EXPECT_EQ(players_of_sides(host->file("end.g")), expected);
}

// The set-up of a game whose sides keep the players it gives them, on the
// master and on a client from the master's packets: the independents'
// player and one for each side, numbered out of their list order as a
// saved game may number them.
class ResumedSetUp : public nettest::NetTest {
  protected:
    // The sides' players in side order, with the spec each starts from.
    void give_saved_players(const std::vector<std::pair<int, std::string>> &players)
    {
        a_side *side = sidelist;
        for (const auto &[id, spec] : players) {
            a_player *player = add_player();
            set_player_id(player, id);
            parse_player_spec(player, spec.c_str());
            side->player = player;
            side = side->next;
        }
    }
    // "side: player id name,ai@display #copy", a line for each side.
    static std::string sides_and_players()
    {
        std::string rows;
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            rows += std::to_string(side_number(side)) + ":";
            const a_player *player = side->player;
            auto text = [](const char *t) { return std::string(t != nullptr ? t : ""); };
            if (player != nullptr)
                rows += " p" + std::to_string(player->id) + " " + text(player->name) + ","
                        + text(player->ai_type_name) + "@" + text(player->display_name) + " #"
                        + std::to_string(player->rid);
            rows += "\n";
        }
        return rows;
    }
};

// Two copies, the host (kim) and a joiner (lee), resume a game whose sides
// are played from a window, by a machine player and from a window again,
// and one whose three sides were all played from a window.  Both copies
// come to the same players and sides: the host has the first side played
// from a window, the joiner the next, a machine player keeps its side, and
// a side played from a window left over is played by no copy, which the
// master alone says.
TEST_F(ResumedSetUp, EveryCopyGivesTheSidesPlayedFromAWindowToTheCopiesInRemoteIdOrder)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> saved;
        std::string rows;
        bool left_over;
    } cases[] = {
        {"as many copies as sides played from a window",
         {{3, ""}, {1, "hal,mplayer@host"}, {0, ",mplayer"}, {2, "ann,mplayer@ann"}},
         "0: p0 ,@ #0\n1: p1 kim,mplayer@kim #1\n2: p2 ,mplayer@ #0\n3: p3 lee,mplayer@lee #2\n",
         false},
        {"a side played from a window left over",
         {{3, ""}, {1, "hal,mplayer@host"}, {0, "bob,mplayer@bob"}, {2, "ann,mplayer@ann"}},
         "0: p0 ,@ #0\n1: p1 kim,mplayer@kim #1\n2: p2 lee,mplayer@lee #2\n3: p3 ann,@ann #-1\n",
         true},
    };
    const char *const left_over = "No copy has joined to play the Threes (side 3), a side played from a window";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The master, hosting with "-h 1", the joiner's spec come with its
        // join.
        load_game();
        nettest::become(nettest::role::master);
        give_saved_players(c.saved);
        remote_player_specs[1] = copy_string("kim,mplayer@kim");
        remote_player_specs[2] = copy_string("lee,mplayer@lee");
        option_game_to_host = copy_string("127.0.0.1:4000");
        raw_player_specs = {"?@"};
        headless::clear();
        set_players_from_options();
        broadcast_side_players();
        ASSERT_TRUE(sides_keep_their_players());
        testing::internal::CaptureStderr();
        add_remote_players();
        EXPECT_EQ(sides_and_players(), c.rows);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find(left_over) != std::string::npos, c.left_over);
        std::vector<nettest::sent_packet> packets = nettest::sent();
        ASSERT_FALSE(packets.empty());

        // The joiner, which read no players, from the master's packets.
        load_game();
        nettest::become(nettest::role::client);
        online[3] = 0;
        current_stage = STAGE_PLAYER_PRE_SETUP;
        receive_packet(1, "p1 kim,mplayer@kim");
        receive_packet(1, "p2 lee,mplayer@lee");
        for (const nettest::sent_packet &packet : packets) {
            EXPECT_EQ(packet.rid, 2) << packet.text;
            receive_packet(1, packet.text.c_str());
        }
        headless::clear();
        ASSERT_TRUE(sides_keep_their_players());
        testing::internal::CaptureStderr();
        add_remote_players();
        EXPECT_EQ(sides_and_players(), c.rows);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find(left_over), std::string::npos);
    }
}

}  // namespace
