// The start of the program that every front end shares.
#include "setup/startup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/departures.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/socket.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

// Each poll waits at most a millisecond for something to arrive, so that
// a wait costs no processor time.
constexpr int POLL_MS = 1;

// The address of -host or -join could not be used: the form it takes.
void address_unusable(const char *what, const char *spec)
{
    fprintf(stderr, "Cannot %s at \"%s\": give the address as HOST:PORT, such as 127.0.0.1:4000\n",
            what, spec);
}

// The host refused this copy: the reason it gave, or the game had started.
void refused_at(const char *spec)
{
    if (refusal_reason().empty())
        fprintf(stderr, "Cannot join ongoing game at \"%s\"\n", spec);
    else
        fprintf(stderr, "Cannot join the game at \"%s\": %s\n", spec, refusal_reason().c_str());
}

bool host_lost() { return !fd_valid[1] || (master_rid > 0 && !online[master_rid]); }

// Takes "--connect-pause MS", the pause between the connects of a join
// that the host refused (0 to 60000), out of argv: the new count of
// arguments, or -1 after a line on standard error when MS is not such a
// number.
int take_connect_pause(int argc, char *argv[])
{
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--connect-pause") != 0) {
            argv[out++] = argv[i];
            continue;
        }
        const char *value = i + 1 < argc ? argv[++i] : "";
        char *end = nullptr;
        errno = 0;
        const long ms = strtol(value, &end, 10);
        if (end == value || *end != '\0' || errno == ERANGE || ms < 0 || ms > 60000) {
            fprintf(stderr, "Option --connect-pause needs a valid value\n");
            return -1;
        }
        refused_connect_pause_ms = static_cast<int>(ms);
    }
    argv[out] = nullptr;
    return out;
}

// The game the command line names is looked for before anything waits
// for it, as the game will look for it (a hosted game is networked, and
// so never looks in the current directory for a plain name; a -f path is
// looked for where it leads): a -f file or -g module that is not there
// ends the program with the error its load gives.  The default game and
// the game a joiner is sent are not looked for here.
void find_the_game()
{
    if (mainmodule == nullptr || find_module(mainmodule, option_game_to_host != nullptr, 1))
        return;
    // A module that was not read is an init error naming it.
    check_main_module_read();
}

// A host sends the other copies its -f file by its name alone, and they
// take only a plain file name from the host: a host whose file has
// another name (one that begins with a dot) ends before it waits for
// anyone, as one that cannot find its game does, naming why.
void check_the_hosted_name()
{
    if (option_game_to_host == nullptr || mainmodule == nullptr || mainmodule->filename == nullptr
        || mainmodule->filename[0] == '\0')
        return;
    const std::string path = mainmodule->filename;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (is_plain_file_name(name.c_str()))
        return;
    init_error("Cannot host the game in \"%s\": the copies that join take from the host only a plain file "
               "name, and \"%s\" %s; rename the file",
               console_text(path.c_str()).c_str(), console_text(name.c_str()).c_str(),
               name.empty() ? "is empty" : name[0] == '.' ? "begins with a dot" : "holds a backslash");
}

}  // namespace

void say_host_gone()
{
    if (!host_error().empty()) {
        fprintf(stderr, "The game host ended with an error: %s\n", host_error().c_str());
        return;
    }
    if (host_has_quit()) {
        fprintf(stderr, "The game host has quit the game\n");
        return;
    }
    // A host that dropped this copy from the game says why, and plays on.
    if (dropped_by_host()) {
        fprintf(stderr, "Lost connection to the game host: it dropped this copy (%s), and the game goes on without "
                        "this copy\n",
                refusal_reason().c_str());
        return;
    }
    const char *reason = connection_end_reason(1);
    if (reason[0] != '\0')
        fprintf(stderr, "Lost connection to the game host: %s\n", reason);
    else
        fprintf(stderr, "Lost connection to the game host\n");
}

void start_engine_from_command_line(int argc, char *argv[])
{
    argc = take_connect_pause(argc, argv);
    if (argc < 0)
        end_program(1);
    clear_game_modules();
    init_data_structures();
    init_library_path(nullptr);
    for (int pass : {0, 1, 2, 4})
        parse_command_line(argc, argv, pass);
}

void bring_game_to_player_setup(void (*after_hosting)())
{
    if (option_game_to_join != nullptr) {
        // The master's packets bring this copy to the ready stage.
        if (!join_and_follow(option_game_to_join))
            end_program(1);
        return;
    }
    find_the_game();
    check_the_hosted_name();
    if (option_game_to_host != nullptr) {
        if (!host_the_game(option_game_to_host)) {
            const char *why = hosting_failure_reason();
            if (why[0] != '\0')
                fprintf(stderr, "Cannot host a game at \"%s\": %s\n", option_game_to_host, why);
            else
                address_unusable("host a game", option_game_to_host);
            end_program(1);
        }
        if (after_hosting != nullptr)
            after_hosting();
        wait_for_remote_players();
    }
    start_game_load_stage();
    load_all_modules();
    check_main_module_read();
    check_game_validity();
    if (networked_game() && am_master())
        broadcast_game_module();
    set_variants_from_options();
    start_player_pre_setup_stage();
    set_players_from_options();
    start_player_setup_stage();
}

void wait_for_remote_players()
{
    int wanted = option_num_to_wait_for;
    if (wanted < 1)
        return;
    if (wanted > MAXJOINERS) {
        init_warning("Cannot wait for %d copies to join, waiting for %d", wanted, MAXJOINERS);
        wanted = MAXJOINERS;
    }
    // Only copies that joined and have not quit count.
    auto joined = [] {
        int n = 0;
        for (int32_t rid = 2; rid <= numremotes && rid < MAXREMOTES; ++rid)
            n += online[rid] != 0;
        return n;
    };
    int shown = joined();
    printf("Now waiting for %d to join\n", wanted - shown);
    fflush(stdout);
    while (shown < wanted) {
        receive_data(POLL_MS, 32767);
        if (joined() != shown) {
            shown = joined();
            printf("Now waiting for %d to join\n", std::max(0, wanted - shown));
            fflush(stdout);
        }
    }
}

int join_and_follow(const char *spec)
{
    if (!address_has_form(spec)) {
        address_unusable("join a game", spec);
        return 0;
    }
    if (!connect_to_host(spec)) {
        // The resolver or the system says why the host could not be
        // reached: its name has no address, it refused, or it never
        // answered in time.
        const char *why = connect_failure_reason();
        if (why[0] != '\0')
            fprintf(stderr, "Cannot connect to the game host at \"%s\": %s\n", spec, why);
        else
            fprintf(stderr, "No response from host at \"%s\"\n", spec);
        return 0;
    }
    printf("Connected to game host\n");
    fflush(stdout);
    const int joined = complete_join();
    if (joined == 0) {
        fprintf(stderr, "Cannot join the game at \"%s\": %s\n", spec, join_failure_reason());
        return 0;
    }
    if (joined == -2) {
        refused_at(spec);
        return 0;
    }
    printf("Waiting for the host to start the game\n");
    fflush(stdout);
    // The master's packets carry the module, variants, players and stages.
    while (current_stage != STAGE_GAME_READY) {
        // A refusal comes before its connection ends.
        if (bounced) {
            refused_at(spec);
            return 0;
        }
        if (host_lost()) {
            say_host_gone();
            return 0;
        }
        receive_data(POLL_MS, 32767);
    }
    return 1;
}

void make_game_ready(launch_seconds *seconds)
{
    using steady = std::chrono::steady_clock;
    if (networked_game())
        for (a_player *player = playerlist; player != nullptr; player = player->next)
            if (player->rid == 0)
                player->rid = master_rid;
    start_game_ready_stage();
    calculate_globals();
    steady::time_point started = steady::now();
    run_synth_methods();
    steady::time_point synthesised = steady::now();
    final_init();
    if (seconds != nullptr) {
        seconds->synthesis = std::chrono::duration<double>(synthesised - started).count();
        seconds->final_init = std::chrono::duration<double>(steady::now() - synthesised).count();
    }
    assign_players_to_sides();
}

int count_displays_at_launch()
{
    int displays = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side_has_display(side))
            ++displays;
    if (displays == 0 && use_stdio)
        fputs("Must have at least one display to start.\n", stderr);
    return displays;
}

void send_instructions_and_first_pass()
{
    notify_instructions();
    // The designers were made before the displays were up.
    tell_designers();
    // A networked client waits for the master's passes.
    if (am_master())
        net_run_game(0);
}

int side_display_active(const a_side *side)
{
    return side != nullptr && side->ui != nullptr && side->ui->active ? 1 : 0;
}

int side_wants_display(const a_side *side)
{
    return side != nullptr && side->player != nullptr && side->player->display_name != nullptr
                   && side->player->display_name[0] != '\0'
               ? 1
               : 0;
}

a_player *add_player_from_environment(const char *display_name)
{
    a_player *player = add_player();
    const char *user = getenv("USER");
    const char *config = getenv("VIZIZURUZID");
    player->name = user != nullptr ? copy_game_text(user) : nullptr;
    player->config_name = config != nullptr ? copy_game_text(config) : nullptr;
    player->display_name = copy_game_text(display_name);
    return player;
}

void set_default_player_spec(const char *spec)
{
    free(default_player_spec);
    default_player_spec = copy_string(spec);
}
