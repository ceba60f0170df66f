// The host's own player, held as every other copy holds it: a headless host
// whose player spec no packet carries as it stands (a letter outside
// printable ASCII, a name longer than a packet) plays a game of net-play
// with one headless joiner on 127.0.0.1.  Both copies save the same game,
// with the host's player in the form its announcement carries (each keeps
// only its own machine players' data), and neither falls out of step.  Every wait is bounded, and a copy still running then
// is killed by its process id.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/net/program_copies.h"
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

TEST(HostPlayer, EveryCopyHoldsTheHostsPlayerAsItsAnnouncementCarriesIt)
{
    const std::string long_name(260, 'k');
    struct Case {
        const char *what;
        std::string spec;
        // The host's player as every copy holds it, and as the host's
        // warning shows it.
        std::string held;
        std::string shown;
    } cases[] = {
        {"a letter outside ASCII", "k\xc3\xafm,mplayer@kim", "k??m,mplayer@kim", "k??m,mplayer@kim.\n"},
        // The name is cut to what fits "p1 " and its announcement; the
        // machine player and the display stay whole.  The warning shows
        // the start and the end of each spec.
        {"a name of 260 characters", long_name + ",mplayer@kim", std::string(238, 'k') + ",mplayer/@kim",
         std::string(38, 'k') + "..." + std::string(25, 'k') + ",mplayer/@kim.\n"},
    };
    const std::string batch_program = PELKO_BATCH;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto host = std::make_unique<Copy>(batch_program,
                                           nettest::batch_words(2, c.spec) + nettest::game_library()
                                               + std::vector<std::string>{"--port-file", "port", "-g", "net-play",
                                                                          "-host", "127.0.0.1:0", "-h", "1"});
        auto joiner = std::make_unique<Copy>(
            batch_program, nettest::batch_words(2, "ann,mplayer@ann") + nettest::game_library()
                               + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(*host, 20000)});
        ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
        const pelko_test::ChildRun hosted = host->result(), joined = joiner->result();
        EXPECT_EQ(hosted.status, 0) << hosted.err;
        EXPECT_EQ(joined.status, 0) << joined.err;
        const std::string host_save = host->file("end.g"), joiner_save = joiner->file("end.g");
        ASSERT_FALSE(host_save.empty()) << hosted.err;
        EXPECT_EQ(players_of(joiner_save), players_of(host_save));
        const std::string name = c.held.substr(0, c.held.find(','));
        EXPECT_NE(players_of(host_save).find(" (name \"" + name + "\")"), std::string::npos) << players_of(host_save);
        EXPECT_NE(hosted.err.find("cannot be sent to other copies as it is: every copy has it as " + c.shown),
                  std::string::npos)
            << hosted.err;
        for (const pelko_test::ChildRun *run : {&hosted, &joined}) {
            EXPECT_EQ(run->err.find("out of sync"), std::string::npos) << run->err;
            EXPECT_EQ(run->warnings.find("out of sync"), std::string::npos) << run->warnings;
            EXPECT_EQ(run->err.find("too long"), std::string::npos) << run->err;
        }
        EXPECT_EQ(host->file("passes"), joiner->file("passes"));
    }
}

}  // namespace
