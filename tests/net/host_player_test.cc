// The copies' own players, held as every other copy holds them: a headless
// host or joiner whose player spec no packet carries as it stands (a letter
// outside printable ASCII, a name longer than a packet) plays a game of
// net-play with another headless copy on 127.0.0.1.  Both copies save the
// same game, with that player in the form its announcement carries (each
// keeps only its own machine players' data), the copy whose spec it is
// warns of it, and neither falls out of step.  Then the players made up for
// the side no copy plays, made from the host's options alone on every copy.
// Every wait is bounded, and a copy still running then is killed by its
// process id.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/net/program_copies.h"
#include "tests/net/saved_seats.h"
#include "tests/support/copies.h"
#include "tests/support/text.h"

namespace {

using nettest::operator+;
using pelko_test::Copy;

// The forms of the players in a saved game, "(player N" and the property
// lines that follow it.
std::string players_of(const std::string &save)
{
    std::string players;
    bool in_player = false;
    for (const std::string &line : pelko_test::lines_of(save)) {
        if (line.rfind("(player ", 0) == 0)
            in_player = true;
        else if (line.rfind(" (", 0) != 0)
            in_player = false;
        if (in_player)
            players += line + "\n";
    }
    return players;
}

// A host and one joiner of net-play on 127.0.0.1, each with its player
// spec and words of its own, played to their end (each is killed by its
// process id when it outlasts the wait).  Both must end with status 0,
// in step: no "out of sync" on either, the same pass logs, and saves that
// hold the same players.
struct Played {
    std::unique_ptr<Copy> host, joiner;
    pelko_test::ChildRun hosted, joined;
    std::string host_save, joiner_save;
};

Played play_net_play(const std::string &host_spec, const std::string &joiner_spec,
                     const std::vector<std::string> &host_words = {},
                     const std::vector<std::string> &joiner_words = {})
{
    const std::string batch_program = PELKO_BATCH;
    Played played;
    played.host = std::make_unique<Copy>(batch_program,
                                         nettest::batch_words(2, host_spec) + nettest::game_library()
                                             + std::vector<std::string>{"--port-file", "port", "-g", "net-play",
                                                                        "-host", "127.0.0.1:0", "-h", "1"}
                                             + host_words);
    played.joiner = std::make_unique<Copy>(
        batch_program, nettest::batch_words(2, joiner_spec) + nettest::game_library()
                           + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(*played.host, 20000)}
                           + joiner_words);
    EXPECT_TRUE(pelko_test::wait_for_copies({played.host.get(), played.joiner.get()}, 120000));
    played.hosted = played.host->result();
    played.joined = played.joiner->result();
    EXPECT_EQ(played.hosted.status, 0) << played.hosted.err;
    EXPECT_EQ(played.joined.status, 0) << played.joined.err;
    played.host_save = played.host->file("end.g");
    played.joiner_save = played.joiner->file("end.g");
    EXPECT_FALSE(played.host_save.empty()) << played.hosted.err;
    EXPECT_EQ(players_of(played.joiner_save), players_of(played.host_save));
    EXPECT_EQ(played.host->file("passes"), played.joiner->file("passes"));
    for (const pelko_test::ChildRun *run : {&played.hosted, &played.joined}) {
        EXPECT_EQ(run->err.find("out of sync"), std::string::npos) << run->err;
        EXPECT_EQ(run->warnings.find("out of sync"), std::string::npos) << run->warnings;
    }
    return played;
}

// Each copy, the host or a joiner, holds its own spec as its announcement
// carries it and warns of the change; the other copy holds it so and says
// nothing of it.
TEST(HostPlayer, EveryCopyHoldsEachCopysPlayerAsItsAnnouncementCarriesIt)
{
    const std::string long_name(260, 'k');
    struct Case {
        const char *what;
        // Whose spec it is: the joiner's, else the host's.
        bool joiners;
        std::string spec;
        // The player as every copy holds it, and as the warning of its
        // copy shows it.
        std::string held;
        std::string shown;
    } cases[] = {
        {"the host's, a letter outside ASCII", false, "k\xc3\xafm,mplayer@kim", "k??m,mplayer@kim",
         "k??m,mplayer@kim.\n"},
        // The name is cut to what fits "p1 " and its announcement; the
        // machine player and the display stay whole.  The warning shows
        // the start and the end of each spec.
        {"the host's, a name of 260 characters", false, long_name + ",mplayer@kim",
         std::string(238, 'k') + ",mplayer/@kim", std::string(38, 'k') + "..." + std::string(25, 'k') + ",mplayer/@kim.\n"},
        {"a joiner's, letters outside ASCII", true, "j\xc3\xb6s\xc3\xa9,mplayer@jo", "j??s??,mplayer@jo",
         "j??s??,mplayer@jo.\n"},
        // A joiner does not know its remote id when it sends its spec: it
        // cuts it to fit the announcement of the highest, "p99 ".
        {"a joiner's, a name of 260 characters", true, long_name + ",mplayer@kim",
         std::string(237, 'k') + ",mplayer/@kim", std::string(38, 'k') + "..." + std::string(25, 'k') + ",mplayer/@kim.\n"},
    };
    const std::string told = "cannot be sent to other copies as it is: every copy has it as ";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Played played =
            play_net_play(c.joiners ? "hal,mplayer@hal" : c.spec, c.joiners ? c.spec : "ann,mplayer@ann");
        const pelko_test::ChildRun &hosted = played.hosted, &joined = played.joined;
        const std::string &host_save = played.host_save;
        const std::string name = c.held.substr(0, c.held.find(','));
        EXPECT_NE(players_of(host_save).find(" (name \"" + name + "\")"), std::string::npos) << players_of(host_save);
        const pelko_test::ChildRun &owner = c.joiners ? joined : hosted, &other = c.joiners ? hosted : joined;
        EXPECT_NE(owner.err.find(told + c.shown), std::string::npos) << owner.err;
        EXPECT_EQ(other.err.find(told), std::string::npos) << other.err;
        for (const pelko_test::ChildRun *run : {&hosted, &joined})
            EXPECT_EQ(run->err.find("too long"), std::string::npos) << run->err;
    }
}

// Three sides and two copies: every copy makes up the player of the side
// that no copy plays, and makes it from the host's options alone.  An
// option that shapes the players, given to the host alone, holds on both
// copies; given to the joiner alone, it is ignored there, and the joiner
// says so.  Either way both copies play in step to the end and save the
// same players.
TEST(HostPlayer, EveryCopyMakesThePlayersTheHostsOptionsSay)
{
    const std::string no_ai = "Not the host, ignoring -noai: this copy follows the host's choice\n";
    const std::string players = "Not the host, ignoring player options\n";
    using sides = std::map<int, std::string>;
    // The host's side, the joiner's, and the third side's made-up player,
    // with a machine player or, as -noai on the host says, none.  (The
    // host's player for its own side is the copy's, as its --player says.)
    // A player the host's options add takes the second side, before the
    // joiner's.
    const sides played = {{1, "hal host mplayer"}, {2, "ann ann mplayer"}, {3, "- - mplayer"}};
    const sides unplayed = {{1, "hal host mplayer"}, {2, "ann ann mplayer"}, {3, "- - -"}};
    struct Case {
        const char *what;
        std::vector<std::string> host_words, joiner_words;
        // What the joiner says of its own options.
        std::string joiner_says;
        sides players;
    } cases[] = {
        {"-noai on the host", {"-noai"}, {}, "", unplayed},
        {"-noai on the joiner", {}, {"-noai"}, no_ai, played},
        {"-noai on both", {"-noai"}, {"-noai"}, no_ai, unplayed},
        {"-e on the host", {"-e,iplayer", "1"}, {}, "", {{1, "hal host mplayer"}, {2, "- - iplayer"}, {3, "ann ann mplayer"}}},
        {"-e on the joiner", {}, {"-e,iplayer", "1"}, players, played},
        {"-noai and -e on the host", {"-noai", "-e,iplayer", "1"}, {}, "",
         {{1, "hal host mplayer"}, {2, "- - -"}, {3, "ann ann mplayer"}}},
        {"a player spec on the host", {"bob,iplayer@"}, {}, "", {{1, "hal host mplayer"}, {2, "bob - iplayer"}, {3, "ann ann mplayer"}}},
        {"a player spec on the joiner", {}, {"bob,iplayer@"}, players, played},
        {"-r on the host", {"-r"}, {}, "", played},
        {"-r on the joiner", {}, {"-r"}, players, played},
        {"-h on the joiner", {}, {"-h", "1"}, players, played},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Played played = play_net_play("hal,mplayer@host", "ann,mplayer@ann", c.host_words, c.joiner_words);
        const pelko_test::ChildRun &hosted = played.hosted, &joined = played.joined;
        EXPECT_EQ(nettest::players_of_sides(played.host_save), c.players) << players_of(played.host_save);
        EXPECT_EQ(nettest::players_of_sides(played.joiner_save), c.players) << players_of(played.joiner_save);
        EXPECT_EQ(hosted.err.find("Not the host"), std::string::npos) << hosted.err;
        if (c.joiner_says.empty())
            EXPECT_EQ(joined.err.find("Not the host"), std::string::npos) << joined.err;
        else
            EXPECT_NE(joined.err.find(c.joiner_says), std::string::npos) << joined.err;
    }
}

}  // namespace
