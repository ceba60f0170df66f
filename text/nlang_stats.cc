// The sections of the end-of-game statistics file: the results, the units
// gained and lost by cause and type, and the average damage of combat by
// attacker and defender type, for the game as a whole (every side summed,
// the independents too) or for one side.  Only the types that can occur
// in the game get rows and columns.
#include <cstdint>
#include <cstdio>

#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

const char *const gain_labels[num_gain_reasons] = {"Ini", "Bld", "Cap", "Oth"};
const char *const loss_labels[num_loss_reasons] = {"Cbt", "Cap", "Stv", "Acc",
                                                   "Att", "Dis", "Oth"};

bool possible(int u) { return u_possible != nullptr && u_possible[u] != 0; }

// The sides a section counts: the one given, or every side for null.
template <class Fn>
void for_counted_sides(a_side *side, Fn fn)
{
    if (side != nullptr) {
        fn(side);
        return;
    }
    for (a_side *each = sidelist; each != nullptr; each = each->next)
        fn(each);
}

// A gain or loss count of type u and reason r summed over the counted
// sides; the counters are 16 bits, so an int holds any sum of them.
int count_of(a_side *side, int u, int r, bool gains)
{
    int sum = 0;
    for_counted_sides(side, [&](a_side *each) {
        const int16_t *counts = gains ? each->gain_counts : each->loss_counts;
        int reasons = gains ? num_gain_reasons : num_loss_reasons;
        if (counts != nullptr)
            sum += counts[u * reasons + r];
    });
    return sum;
}

// One side's combat figures of attacker a on defender d, summed.
struct a_combat_sum {
    int64_t attacks = 0, damage = 0;
};

a_combat_sum combat_of(a_side *side, int a, int d)
{
    a_combat_sum sum;
    for_counted_sides(side, [&](a_side *each) {
        if (each->attack_stats != nullptr && each->attack_stats[a] != nullptr)
            sum.attacks += each->attack_stats[a][d];
        if (each->hit_stats != nullptr && each->hit_stats[a] != nullptr)
            sum.damage += each->hit_stats[a][d];
    });
    return sum;
}

// The counts of one kind as columns; answers the sum of those above 0.
int write_counts(FILE *fp, a_side *side, int u, bool gains)
{
    int reasons = gains ? num_gain_reasons : num_loss_reasons;
    int total = 0;
    for (int r = 0; r < reasons; ++r) {
        int n = count_of(side, u, r, gains);
        if (n > 0) {
            fprintf(fp, " %3d", n);
            total += n;
        } else {
            fprintf(fp, "    ");
        }
    }
    return total;
}

}  // namespace

void write_side_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Results for game as a whole:\n\n");
        return;
    }
    const char *outcome = "";
    if (!side->ingame && side->status > 0)
        outcome = " (WINNER)";
    else if (!side->ingame && side->status < 0)
        outcome = " (LOSER)";
    fprintf(fp, "Results for %s%s", short_side_title(side), outcome);
    for (int i = 0; side->scores != nullptr && i < numscores; ++i)
        fprintf(fp, " %d", side->scores[i]);
    char player[BUFSIZE];
    fprintf(fp, ", played by %s:\n\n", long_player_title(player, sizeof player, side->player, nullptr));
}

void write_unit_record(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    fprintf(fp, "Unit Record (gains and losses by cause and unit type)\n");
    fprintf(fp, " Unit Type ");
    for (const char *label : gain_labels)
        fprintf(fp, " %3s", label);
    fprintf(fp, " Gain |");
    for (const char *label : loss_labels)
        fprintf(fp, " %3s", label);
    fprintf(fp, " Loss |");
    fprintf(fp, " Total\n");
    for (int u = 0; u < numutypes; ++u) {
        if (!possible(u))
            continue;
        fprintf(fp, " %9s ", utype_name_n(u, 9));
        int gains = write_counts(fp, side, u, true);
        fprintf(fp, "  %3d |", gains);
        int losses = write_counts(fp, side, u, false);
        fprintf(fp, "  %3d |", losses);
        fprintf(fp, "  %3d\n", gains - losses);
    }
    fprintf(fp, "\n");
}

void write_combat_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    fprintf(fp, "Unit Combat Results (average damage over # attacks against enemy, by type)\n");
    fprintf(fp, " A  D->");
    for (int u = 0; u < numutypes; ++u)
        if (possible(u))
            fprintf(fp, " %4s ", utype_name_n(u, 4));
    fprintf(fp, "\n");
    for (int a = 0; a < numutypes; ++a) {
        if (!possible(a))
            continue;
        fprintf(fp, " %4s ", utype_name_n(a, 4));
        for (int d = 0; d < numutypes; ++d) {
            if (!possible(d))
                continue;
            a_combat_sum sum = combat_of(side, a, d);
            if (sum.attacks < 1)
                fprintf(fp, "      ");
            else
                fprintf(fp, " %5.2f", static_cast<double>(sum.damage) / static_cast<double>(sum.attacks));
        }
        fprintf(fp, "\n     ");
        for (int d = 0; d < numutypes; ++d) {
            if (!possible(d))
                continue;
            a_combat_sum sum = combat_of(side, a, d);
            if (sum.attacks < 1)
                fprintf(fp, "      ");
            else
                fprintf(fp, " %4lld ", static_cast<long long>(sum.attacks));
        }
        fprintf(fp, "\n");
    }
    fprintf(fp, "\n");
}
