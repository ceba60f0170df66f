// The lockstep over loopback: a host with one and with two joiners, each a
// copy of the headless program on 127.0.0.1 (the host on a port the kernel
// chooses).  For each number of copies it measures a stream of commands
// given by a client (commands per second, the latency from the command to
// its effect on that client, bytes per command), and a game of machine
// players (run passes per second on the master beside the same game
// played alone, packets and bytes per turn of the master and of each
// client).
//
//   bench_net_lockstep [turns] [commands] [turns of the stream's game]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string program = PELKO_BATCH;
const std::string lib = std::string(PELKO_SOURCE_DIR) + "/tests/net/lib";
const std::string ai_lib = std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib";

struct copy_process {
    std::string dir;
    pid_t pid = -1;
};

copy_process start(const std::string &dir, std::vector<std::string> args)
{
    std::filesystem::create_directories(dir);
    copy_process c{dir, -1};
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        int out = open((dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(99);
        setenv("PELKO_HOME", dir.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(98);
    }
    return c;
}

// Waits at most 120 s; a copy still running then is killed by its id.
bool finish(copy_process &c)
{
    for (int i = 0; i < 24000; ++i) {
        int status = 0;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    return false;
}

std::map<std::string, double> stats_of(const std::string &file)
{
    std::map<std::string, double> out;
    std::ifstream in(file);
    std::string key;
    double value;
    while (in >> key >> value)
        out[key] = value;
    return out;
}

std::string wait_for_port(const std::string &file)
{
    for (int i = 0; i < 2000; ++i) {
        std::ifstream in(file);
        std::string port;
        if (in >> port)
            return port;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "";
}

struct run_figures {
    bool ok = true;
    std::map<std::string, double> host;
    std::vector<std::map<std::string, double>> clients;
};

// One game of the host and joiners; the first joiner streams commands
// when commands is above 0.
run_figures play(const std::string &root, int joiners, int turns, int commands)
{
    std::filesystem::remove_all(root);
    run_figures f;
    copy_process host = start(root + "/host",
                              {"--turns", std::to_string(turns), "--port-file", "port", "--stats", "stats",
                               "--player", "hal,mplayer@host", "-g", "net-play", "-R", "5", "-L", lib,
                               "-L", ai_lib, "-host", "127.0.0.1:0", "-h", std::to_string(joiners)});
    const std::string port = wait_for_port(root + "/host/port");
    std::vector<copy_process> clients;
    for (int j = 0; j < joiners; ++j) {
        std::vector<std::string> args = {"--turns", std::to_string(turns), "--stats", "stats",
                                         "--player", "p" + std::to_string(j) + ",mplayer@c" + std::to_string(j),
                                         "-L", lib, "-L", ai_lib, "-join", "127.0.0.1:" + port};
        if (j == 0 && commands > 0) {
            args.insert(args.begin(), {"--command-stream", std::to_string(commands)});
        }
        clients.push_back(start(root + "/c" + std::to_string(j), args));
    }
    f.ok = finish(host);
    for (copy_process &c : clients)
        f.ok = finish(c) && f.ok;
    f.host = stats_of(root + "/host/stats");
    for (copy_process &c : clients)
        f.clients.push_back(stats_of(c.dir + "/stats"));
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    const int turns = argc > 1 ? std::atoi(argv[1]) : 100;
    const int commands = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int stream_turns = argc > 3 ? std::atoi(argv[3]) : 2000;
    const std::string root = std::filesystem::temp_directory_path() / "pelko-net-lockstep";

    // The same game alone, for the pass rate without the network.
    std::filesystem::remove_all(root);
    copy_process alone = start(root + "/alone", {"--turns", std::to_string(turns), "--stats", "stats",
                                                 "-g", "net-play", "-R", "5", "-L", lib, "-L", ai_lib,
                                                 "-r", "hal,mplayer@host", ",mplayer", ",mplayer"});
    const bool alone_ok = finish(alone);
    const auto solo = stats_of(root + "/alone/stats");
    printf("alone: %s, %.0f passes in %.3f s: %.0f passes/s, %.0f turns\n", alone_ok ? "ok" : "FAILED",
           solo.count("passes") ? solo.at("passes") : 0.0,
           solo.count("play_seconds") ? solo.at("play_seconds") : 0.0,
           solo.count("play_seconds") && solo.at("play_seconds") > 0 ? solo.at("passes") / solo.at("play_seconds") : 0.0,
           solo.count("turns") ? solo.at("turns") : 0.0);

    for (int joiners = 1; joiners <= 2; ++joiners) {
        const int copies = joiners + 1;
        // The stream's game lasts long enough for the whole stream.
        run_figures stream = play(root + "/stream", joiners, stream_turns, commands);
        const auto &c = stream.clients.empty() ? std::map<std::string, double>{} : stream.clients[0];
        if (c.count("commands") && c.at("seconds") > 0)
            printf("%d copies, command stream %s: %.0f commands in %.3f s: %.0f commands/s, latency "
                   "median %.3f ms, 99th percentile %.3f ms, %.1f bytes sent by the client per command\n",
                   copies, stream.ok ? "ok" : "FAILED", c.at("commands"), c.at("seconds"),
                   c.at("commands") / c.at("seconds"), c.at("median_ms"), c.at("p99_ms"),
                   c.at("client_bytes") / c.at("commands"));
        else
            printf("%d copies, command stream: no figures\n", copies);

        run_figures game = play(root + "/game", joiners, turns, 0);
        const auto &h = game.host;
        const double secs = h.count("play_seconds") ? h.at("play_seconds") : 0;
        const double played = h.count("turns") && h.at("turns") > 0 ? h.at("turns") : 1;
        printf("%d copies, machine game %s: master %.0f passes in %.3f s: %.0f passes/s; master %.1f "
               "packets and %.0f bytes per turn",
               copies, game.ok ? "ok" : "FAILED", h.count("passes") ? h.at("passes") : 0.0, secs,
               secs > 0 ? h.at("passes") / secs : 0.0, h.count("packets") ? h.at("packets") / played : 0.0,
               h.count("bytes") ? h.at("bytes") / played : 0.0);
        for (size_t i = 0; i < game.clients.size(); ++i) {
            const auto &cl = game.clients[i];
            printf("; client %zu %.1f packets and %.0f bytes per turn", i + 2,
                   cl.count("packets") ? cl.at("packets") / played : 0.0,
                   cl.count("bytes") ? cl.at("bytes") / played : 0.0);
        }
        if (secs > 0 && h.count("packets"))
            printf("; master %.0f packets/s with their acknowledgements", h.at("packets") / secs);
        printf("\n");
        // Each copy's passes beside the game alone's, and the master's time
        // per pass and whole play time against the game alone's.
        const double solo_passes = solo.count("passes") ? solo.at("passes") : 0.0;
        const double solo_secs = solo.count("play_seconds") ? solo.at("play_seconds") : 0.0;
        const double master_passes = h.count("passes") ? h.at("passes") : 0.0;
        printf("%d copies, passes: alone %.0f, master %.0f", copies, solo_passes, master_passes);
        for (size_t i = 0; i < game.clients.size(); ++i)
            printf(", client %zu %.0f", i + 2,
                   game.clients[i].count("passes") ? game.clients[i].at("passes") : 0.0);
        if (solo_passes > 0 && solo_secs > 0 && master_passes > 0)
            printf("; master time per pass %.1f us (alone %.1f us, x%.2f), play time x%.2f",
                   1e6 * secs / master_passes, 1e6 * solo_secs / solo_passes,
                   (secs / master_passes) / (solo_secs / solo_passes), secs / solo_secs);
        printf("\n");
    }
    std::filesystem::remove_all(root);
    return 0;
}
