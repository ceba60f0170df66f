// Help topic benchmark: renders every topic of the help ring, for the
// standard game and for a made module of 1000 unit types, 100 terrain types
// and 50 materials whose table values differ from type to type, each in a
// process of its own so that its peak memory is its own.  Prints, per game,
// the topics, the seconds per topic of each kind (the general topics one by
// one, the type topics by kind), the bytes written and the peak resident
// size.
//
// Usage: bench_help [-r rounds]   (every topic rendered rounds times; 20)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/tables.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "text/help.h"
#include "text/nlang.h"

namespace {

// The standard game as the library holds it, loaded and checked.
void load_standard()
{
    bench::start_engine(1);
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/lib").c_str());
    mainmodule = get_game_module("standard");
    load_game_module(mainmodule, 1);
    check_game_validity();
}

// 1000 unit types, 100 terrain types and 50 materials; the properties and
// rows the setup topic summarises differ from type to type, and every
// synthesis method is listed.
void make_large()
{
    bench::start_engine(1);
    constexpr int units = 1000, terrain = 100, materials = 50;
    char name[32];
    for (int t = 0; t < terrain; ++t) {
        snprintf(name, sizeof name, "terrain%d", t);
        int tt = bench::new_ttype(name, 0, 10);
        ttypes[tt].country_growth_chance = static_cast<int16_t>(t % 101);
        ttypes[tt].alt_percentile_max = static_cast<int16_t>(t);
        ttypes[tt].river_chance = static_cast<int16_t>(t * 97);
    }
    for (int m = 0; m < materials; ++m) {
        snprintf(name, sizeof name, "material%d", m);
        bench::new_mtype(name);
    }
    for (int u = 0; u < units; ++u) {
        snprintf(name, sizeof name, "unit%d", u);
        int uu = bench::new_utype(name);
        utypes[uu].start_with = static_cast<int16_t>(u + 1);
        utypes[uu].unit_growth_chance = static_cast<int16_t>(u);
        utypes[uu].spur_chance = static_cast<int16_t>(u % 100 + 1);
    }
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    for (int u = 0; u < units; ++u) {
        for (int t = 0; t < terrain; ++t) {
            bench::set_table("favored-terrain", u, t, (u + t) % 101);
            bench::set_table("independent-density", u, t, (u * 7 + t) % 10001);
        }
        for (int u2 = 0; u2 < units; ++u2)
            bench::set_table("road-chance", u, u2, (u * 31 + u2) % 101);
    }
    for (int t = 0; t < terrain; ++t)
        for (int t2 = 0; t2 < terrain; ++t2)
            bench::set_table("road-into-chance", t, t2, (t + t2) % 101);
    a_obj *methods = lispnil;
    for (const char *method :
         {"name-units-randomly", "make-roads", "make-rivers", "make-independent-units",
          "make-countries", "make-maze-terrain", "make-random-terrain",
          "make-fractal-percentile-terrain"})
        methods = cons(intern_symbol(method), methods);
    set_g_synth_methods(methods);
    set_g_radius_max(5);
    mainmodule = get_game_module("large");
}

const char *kind_name(int kind)
{
    static const char *const names[] = {"general", "unit type", "material", "terrain type",
                                        "advance"};
    return kind >= 0 && kind <= 4 ? names[kind] : "?";
}

void run(const char *label, void (*make)(), int rounds)
{
    make();
    create_game_help_nodes();
    // Seconds and topics per kind; general topics each under their title.
    std::map<std::string, std::pair<double, int>> times;
    size_t bytes = 0;
    int topics = 0;
    for (a_helpnode *node = first_help_node->next; node != first_help_node; node = node->next) {
        if (node->text_fn == nullptr)
            continue;
        ++topics;
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r) {
            a_textbuffer buf;
            init_textbuffer(&buf);
            node->text_fn(node->arg, node->key, &buf);
            bytes += strlen(finish_textbuffer(&buf));
            free_textbuffer(&buf);
        }
        std::string kind = node->kind == 0 ? node->key : kind_name(node->kind);
        times[kind].first += bench::seconds_since(start);
        times[kind].second += rounds;
    }
    printf("%s: %d unit, %d terrain, %d material, %d advance types; %d topics, %d rounds\n",
           label, numutypes, numttypes, nummtypes, numatypes, topics, rounds);
    for (const auto &[kind, t] : times)
        printf("  %-18s %10.3f ms per topic\n", kind.c_str(), 1000.0 * t.first / t.second);
    printf("  %zu bytes written per round, peak %ld kB\n", bytes / static_cast<size_t>(rounds),
           bench::peak_resident_kb());
    fflush(stdout);
}

}  // namespace

int main(int argc, char *argv[])
{
    bench::start_program();
    int rounds = 20;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            rounds = bench::positive_option("-r", argv[++i]);
        } else {
            fprintf(stderr, "usage: %s [-r rounds]\n", argv[0]);
            return 2;
        }
    }
    struct Game {
        const char *label;
        void (*make)();
    };
    const Game games[] = {{"standard game", load_standard}, {"1000 unit types", make_large}};
    for (const Game &game : games) {
        fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            run(game.label, game.make, rounds);
            _exit(0);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "%s failed\n", game.label);
            return 1;
        }
    }
    return 0;
}
