// Stand-ins for the English phrases, behind text/nlang.h, until the text
// subsystem is written.  Each gives the plainest phrase its description
// asks for, deterministic and bounded, so that callers and their tests can
// build on it.
#include "text/nlang.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "plans/task.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

bool present(const char *text)
{
    return text != nullptr && text[0] != '\0';
}

const char *type_name(int u)
{
    if (u < 0 || u >= numutypes)
        return "unit";
    const char *name = utypes[u].name;
    return present(name) ? name : "unit";
}

}  // namespace

void create_game_help_nodes() {}
void notify_instructions() {}

void write_side_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Results of the game, turn %d\n\n", g_turn());
        return;
    }
    const char *outcome = side->status > 0 ? "won" : side->status < 0 ? "lost" : "did not finish";
    fprintf(fp, "Side %d, %s: %s\n", side->id, side_name(side), outcome);
    if (side->player != nullptr && present(side->player->name))
        fprintf(fp, "Player: %s\n", side->player->name);
    fprintf(fp, "\n");
}

void write_unit_record(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Unit gains (initial, built, captured, other) and losses (combat, captured, "
                    "starved, accident, attrition, disbanded, other)\n\n");
        return;
    }
    if (side->gain_counts == nullptr || side->loss_counts == nullptr)
        return;
    for (int u = 0; u < numutypes; ++u) {
        fprintf(fp, "%-16s", type_name(u));
        for (int r = 0; r < num_gain_reasons; ++r)
            fprintf(fp, " %4d", side->gain_counts[u * num_gain_reasons + r]);
        fprintf(fp, " |");
        for (int r = 0; r < num_loss_reasons; ++r)
            fprintf(fp, " %4d", side->loss_counts[u * num_loss_reasons + r]);
        fprintf(fp, "\n");
    }
    fprintf(fp, "\n");
}

void write_combat_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Average damage by attacker and defender type\n\n");
        return;
    }
    if (side->attack_stats == nullptr || side->hit_stats == nullptr)
        return;
    for (int a = 0; a < numutypes; ++a) {
        if (side->attack_stats[a] == nullptr || side->hit_stats[a] == nullptr)
            continue;
        for (int d = 0; d < numutypes; ++d) {
            int32_t attacks = side->attack_stats[a][d];
            if (attacks > 0)
                fprintf(fp, "%s vs %s: %d attacks, %.2f hits each\n", type_name(a),
                        type_name(d), attacks,
                        static_cast<double>(side->hit_stats[a][d]) / attacks);
        }
    }
    fprintf(fp, "\n");
}

// Replaced by the help system's own.
void init_help() {}
