// Games of several copies of the headless program as processes on
// 127.0.0.1: the host listens on a port the kernel chooses and writes it to
// a file, the others join it; every copy logs each pass, and the logs must
// be the same.  Each test bounds its waits, and a copy that outlives them
// is killed.
#include <string>
#include <vector>

#include "tests/support/copies.h"
#include "tests/support/text.h"

namespace nettest {
namespace {

using pelko_test::Copy;

const std::string batch_program = PELKO_BATCH;

std::vector<std::string> library()
{
    return {"-L", std::string(PELKO_TEST_DATA_DIR) + "/lib", "-L",
            std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A host waiting for joiners, playing "net-play" until the turn.
std::unique_ptr<Copy> start_host(int joiners, int turns, const std::vector<std::string> &extra = {})
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--port-file", "port",
                                                "--pass-log", "passes", "--player", "hal,mplayer@host"}
                           + extra + std::vector<std::string>{"-g", "net-play", "-R", "5"} + library()
                           + std::vector<std::string>{"-host", "127.0.0.1:0", "-h",
                                                      std::to_string(joiners)});
}

std::string port_of(Copy &host)
{
    std::string port = host.wait_for_file("port", 10000);
    while (!port.empty() && port.back() == '\n')
        port.pop_back();
    EXPECT_FALSE(port.empty()) << host.result().err;
    return port;
}

std::unique_ptr<Copy> start_joiner(const std::string &port, const std::string &name, int turns,
                                   const std::vector<std::string> &extra = {})
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--pass-log", "passes",
                                                "--player", name + ",mplayer@" + name}
                           + extra + library()
                           + std::vector<std::string>{"-join", "127.0.0.1:" + port});
}

void expect_in_step(const std::vector<Copy *> &copies, int turns)
{
    const std::string first = copies[0]->file("passes");
    std::vector<std::string> lines = pelko_test::lines_of(first);
    ASSERT_GT(lines.size(), 10u);
    // "serial turn checksum randstate": the last pass is at the last turn.
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, std::to_string(turns).size() + 1),
              std::to_string(turns) + " ");
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        const pelko_test::ChildRun run = copies[i]->result();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(copies[i]->file("passes"), first);
        EXPECT_EQ(run.warnings.find("out of sync"), std::string::npos);
        for (const char *dump : {"Pelko-Master.Csums", "Pelko-Client.Csums", "Pelko.Csums"})
            EXPECT_FALSE(copies[i]->has_file(dump)) << dump;
    }
}

TEST(Copies, TwoCopiesPlayAHundredTurnsInStep)
{
    auto host = start_host(1, 100);
    auto joiner = start_joiner(port_of(*host), "ann", 100);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 100);
    EXPECT_NE(host->result().out.find("Now waiting for 1 to join\nNow waiting for 0 to join\n"),
              std::string::npos);
    EXPECT_NE(joiner->result().out.find("Connected to game host\n"), std::string::npos);
}

TEST(Copies, ThreeCopiesPlayAHundredTurnsInStep)
{
    auto host = start_host(2, 100);
    const std::string port = port_of(*host);
    auto first = start_joiner(port, "ann", 100);
    auto second = start_joiner(port, "bob", 100);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), first.get(), second.get()}, 60000));
    expect_in_step({host.get(), first.get(), second.get()}, 100);
}

// A joiner after the game has started is refused; one with nobody to join
// gives up after its attempts.
TEST(Copies, JoinsThatCannotBeServed)
{
    auto host = start_host(1, 60);
    const std::string port = port_of(*host);
    auto joiner = start_joiner(port, "ann", 60);
    // The host leaves the joining stage once the first has joined.
    for (int i = 0; i < 400 && host->file("passes").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto late = start_joiner(port, "cy", 60);
    ASSERT_TRUE(pelko_test::wait_for_copies({late.get()}, 20000));
    EXPECT_EQ(late->status(), 1);
    EXPECT_NE(late->result().err.find("Cannot join ongoing game at \"127.0.0.1:" + port + "\""),
              std::string::npos)
        << late->result().err;
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    EXPECT_EQ(host->status(), 0);
    EXPECT_EQ(joiner->status(), 0);

    // The host is gone now, and its port closed.
    auto lonely = start_joiner(port, "dee", 10, {"--connect-pause", "20"});
    ASSERT_TRUE(pelko_test::wait_for_copies({lonely.get()}, 20000));
    EXPECT_EQ(lonely->status(), 1);
    EXPECT_NE(lonely->result().err.find("No response from host at \"127.0.0.1:" + port + "\""),
              std::string::npos)
        << lonely->result().err;
}

}  // namespace
}  // namespace nettest
