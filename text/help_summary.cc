// Table summaries for the help topics: predicates that tell whether a
// property or a table row says anything beyond its default, summaries that
// group the types of a kind by value, and the value formatters.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "text/help.h"
#include "text/nlang.h"

namespace {

// One distinct value of a summary: how many types have it, and where its
// types start in the scratch table's grouped order.
struct ValueCount {
    int32_t value;
    int32_t count;
    // Index into Scratch::grouped. The types with this value fill start through start + count - 1,
    // and the index stays valid when counts is re-sorted, because grouped is not moved.
    int32_t start;
};

// The scratch of one family of summaries, reused call after call: the value
// of each type, the types grouped by value (index order within a group),
// and the distinct values.
struct Scratch {
    // Pairs compare by value first and type index second, so one plain sort both groups the types
    // and keeps index order.
    std::vector<std::pair<int32_t, int32_t>> grouped;  // (value, type index)
    std::vector<ValueCount> counts;
};

// Units (and unit rows over terrain and materials), terrain, advances.
Scratch unit_scratch, terrain_scratch, advance_scratch;

// The larger count first; among equal counts the larger value.
bool compare_value_counts(const ValueCount &a, const ValueCount &b)
{
    if (a.count != b.count)
        return a.count > b.count;
    // Values are distinct within one summary, so no two entries tie completely and the order is
    // fully determined: with four types at 3 and four at 0, the 3 comes first.
    return a.value > b.value;
}

// How a summary ends and joins.
struct Wording {
    const char *kind;          // "unit", "terrain", ...
    const char *agreeing;      // the word before "all ... types" when all agree
    const char *joining;       // the word between a value and its types
    bool default_step;         // the most common value may be "by default"
    bool names_only;           // advance summaries: the names of nonzero values
};

// Reads every value once, then groups the types by value and counts them.
template <class Read> void count_values(Scratch &s, int n, Read read)
{
    // clear() keeps the storage, which is what makes reuse cheap. A reader must not itself run a
    // summary on the same scratch, since that would wipe the pairs gathered so far.
    s.grouped.clear();
    s.grouped.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s.grouped.emplace_back(read(i), i);
    std::sort(s.grouped.begin(), s.grouped.end());
    s.counts.clear();
    // Values 5, 0, 5 for types 0, 1, 2 sort to (0,1), (5,0), (5,2) and give the counts {0, 1, 0}
    // and {5, 2, 1}.
    for (int k = 0; k < n; ++k) {
        // Testing k == 0 first avoids reading before the array and ensures counts has an entry
        // before back() is used.
        if (k == 0 || s.grouped[k].first != s.grouped[k - 1].first)
            s.counts.push_back({s.grouped[k].first, 0, k});
        ++s.counts.back().count;
    }
}

// Appends a phrase without a final period; the caller adds that. Values 0, 0, 0, 2 with the
// joining word "for" become "0 by default, 2 for " and the name of the fourth type.
template <class Read, class Name>
void summarize(a_textbuffer *buf, Scratch &s, int n, Read read, Name name,
               a_value_formatter formatter, const Wording &w)
{
    if (n <= 0)
        return;
    if (formatter == nullptr)
        formatter = tbdec;
    count_values(s, n, read);
    // One distinct value needs no list of names, so this case ends before the sort. It applies to
    // names_only summaries too, which makes it the one place where they use the formatter.
    if (s.counts.size() == 1) {
        formatter(buf, s.counts[0].value);
        tbprintf(buf, " %s all %s types", w.agreeing, w.kind);
        return;
    }
    std::sort(s.counts.begin(), s.counts.end(), compare_value_counts);
    size_t first = 0;
    // Exactly half is enough: 5 of 10 types gives 10 >= 10. The doubling is done in 64 bits so it
    // cannot overflow.
    if (!w.names_only && w.default_step && 2 * int64_t{s.counts[0].count} >= n) {
        formatter(buf, s.counts[0].value);
        tbcat(buf, " by default");
        first = 1;
    }
    for (size_t e = first; e < s.counts.size(); ++e) {
        const ValueCount &entry = s.counts[e];
        if (w.names_only) {
            if (entry.value == 0)
                continue;
        } else {
            // Tests e > 0 rather than e > first, so that the first listed value is also set off by
            // a comma from a preceding "by default".
            if (e > 0)
                tbcat(buf, ", ");
            formatter(buf, entry.value);
            tbprintf(buf, " %s ", w.joining);
        }
        for (int32_t k = 0; k < entry.count; ++k) {
            if (k > 0)
                tbcat(buf, ", ");
            tbcat(buf, name(s.grouped[entry.start + k].second));
        }
    }
}

// Turns a null connective into an empty string, because the words of Wording are passed to %s.
const char *word(const char *connective) { return connective != nullptr ? connective : ""; }

// Stops at the first difference; with no types at all the answer is 0.
template <class Read> int any_differs(int n, Read read, int dflt)
{
    for (int i = 0; i < n; ++i)
        if (read(i) != dflt)
            return 1;
    return 0;
}

}  // namespace

// ---- Predicates ----

int u_property_nondefault(a_property_reader fn, int dflt)
{
    return any_differs(numutypes, fn, dflt);
}

int t_property_nondefault(a_property_reader fn, int dflt)
{
    return any_differs(numttypes, fn, dflt);
}

int uu_row_nondefault(int u, a_table_reader fn, int dflt)
{
    return any_differs(numutypes, [&](int u2) { return fn(u, u2); }, dflt);
}

int ut_row_nondefault(int u, a_table_reader fn, int dflt)
{
    return any_differs(numttypes, [&](int t) { return fn(u, t); }, dflt);
}

int um_row_nondefault(int u, a_table_reader fn, int dflt)
{
    return any_differs(nummtypes, [&](int m) { return fn(u, m); }, dflt);
}

int tt_row_nondefault(int t, a_table_reader fn, int dflt)
{
    return any_differs(numttypes, [&](int t2) { return fn(t, t2); }, dflt);
}

int aa_row_nondefault(int a, a_table_reader fn, int dflt)
{
    return any_differs(numatypes, [&](int a2) { return fn(a, a2); }, dflt);
}

// Holds the second index fixed and walks the first, so it asks what the other unit types' rows say
// about u.
int uu_column_nondefault(int u, a_table_reader fn, int dflt)
{
    return any_differs(numutypes, [&](int u2) { return fn(u2, u); }, dflt);
}

int aa_column_nondefault(int a, a_table_reader fn, int dflt)
{
    return any_differs(numatypes, [&](int a2) { return fn(a2, a); }, dflt);
}

int any_ut_capacity_x(int u) { return ut_row_nondefault(u, ut_capacity_x, 0); }

int any_mp_to_enter_unit(int u) { return uu_row_nondefault(u, uu_mp_to_enter, 0); }

int any_mp_to_leave_unit(int u) { return uu_row_nondefault(u, uu_mp_to_leave, 0); }

int any_enter_indep(int u) { return uu_row_nondefault(u, uu_can_enter_indep, 0); }

// The deliberate action needs action points, while the other triggers count without them. The
// approach range has -1 as its default, so a range of 0 already counts as a trigger.
int may_detonate(int u)
{
    return (u_acp(u) > 0 && u_acp_to_detonate(u) > 0) || u_detonate_on_death(u) > 0
           || uu_row_nondefault(u, uu_detonate_on_hit, 0)
           || uu_row_nondefault(u, uu_detonate_on_capture, 0)
           || uu_row_nondefault(u, uu_detonate_approach_range, -1)
           || ut_row_nondefault(u, ut_detonation_accident, 0);
}

// ---- Summaries ----

void summarize_u_property(a_textbuffer *buf, a_property_reader fn, a_value_formatter formatter)
{
    summarize(buf, unit_scratch, numutypes, fn, u_type_name, formatter,
              {"unit", "for", "for", true, false});
}

void summarize_t_property(a_textbuffer *buf, a_property_reader fn, a_value_formatter formatter)
{
    summarize(buf, terrain_scratch, numttypes, fn, t_type_name, formatter,
              {"terrain", "for", "for", true, false});
}

void summarize_uu_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter,
                      const char *connective)
{
    summarize(buf, unit_scratch, numutypes, [&](int u2) { return fn(u, u2); }, u_type_name,
              formatter, {"unit", word(connective), word(connective), true, false});
}

void summarize_uu_column(a_textbuffer *buf, int u, a_table_reader fn,
                         a_value_formatter formatter, const char *connective)
{
    summarize(buf, unit_scratch, numutypes, [&](int u2) { return fn(u2, u); }, u_type_name,
              formatter, {"unit", word(connective), word(connective), true, false});
}

void summarize_ut_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter,
                      const char *connective)
{
    summarize(buf, unit_scratch, numttypes, [&](int t) { return fn(u, t); }, t_type_name,
              formatter, {"terrain", word(connective), word(connective), true, false});
}

void summarize_um_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter)
{
    summarize(buf, unit_scratch, nummtypes, [&](int m) { return fn(u, m); }, m_type_name,
              formatter, {"material", "vs", "vs", true, false});
}

void summarize_tt_row(a_textbuffer *buf, int t, a_table_reader fn, a_value_formatter formatter)
{
    // Uses "for" when all terrain types agree but "vs" between a value and its types otherwise.
    summarize(buf, terrain_scratch, numttypes, [&](int t2) { return fn(t, t2); }, t_type_name,
              formatter, {"terrain", "for", "vs", true, false});
}

void summarize_aa_row(a_textbuffer *buf, int a, a_table_reader fn, a_value_formatter formatter)
{
    // With names_only set, just the types with a nonzero value are named, and the empty joining
    // word is not printed.
    summarize(buf, advance_scratch, numatypes, [&](int a2) { return fn(a, a2); }, a_type_name,
              formatter, {"advance", "for", "", false, true});
}

void summarize_aa_column(a_textbuffer *buf, int a, a_table_reader fn,
                         a_value_formatter formatter)
{
    summarize(buf, advance_scratch, numatypes, [&](int a2) { return fn(a2, a); }, a_type_name,
              formatter, {"advance", "for", "", false, true});
}

void reset_help_summaries()
{
    // Assigning an empty Scratch also gives up the storage that clear() would keep. Summaries can
    // still be made afterwards, as count_values rebuilds everything it needs.
    for (Scratch *s : {&unit_scratch, &terrain_scratch, &advance_scratch})
        *s = Scratch();
}

// ---- Value formatters ----

void tbdec(a_textbuffer *buf, int value) { tbprintf(buf, "%d", value); }

// Drops the decimals of whole numbers: 200 gives "2", 150 gives "1.50" and 105 gives "1.05", zero
// padded.
void tbhundredths(a_textbuffer *buf, int value)
{
    if (value % 100 != 0)
        tbprintf(buf, "%d.%2.2d", value / 100, value % 100);
    else
        tbprintf(buf, "%d", value / 100);
}

void tbpercent(a_textbuffer *buf, int value)
{
    tbdec(buf, value);
    tbcat(buf, "%");
}

// For values counted in hundredths of a percent: 2550 gives "25.50%", where tbpercent would give
// "2550%".
void tbhundredths_percent(a_textbuffer *buf, int value)
{
    tbhundredths(buf, value);
    tbcat(buf, "%");
}

// The hundreds are a certain amount and the remainder is the chance of one more: 300 gives "3", 30
// gives "30% chance of 1", and 250 gives "50% chance of 3 (otherwise 2)".
void tbchance(a_textbuffer *buf, int value)
{
    if (value % 100 == 0)
        tbprintf(buf, "%d", value / 100);
    else if (value < 100)
        tbprintf(buf, "%u%% chance of 1", static_cast<uint32_t>(value));
    else
        tbprintf(buf, "%u%% chance of %u (otherwise %u)", static_cast<uint32_t>(value % 100),
                 static_cast<uint32_t>(value / 100 + 1), static_cast<uint32_t>(value / 100));
}

void tbdice(a_textbuffer *buf, int value)
{
    char text[BUFSIZE];
    dice_desc(text, sizeof text, value);
    tbcat(buf, text);
}

// Keeps two decimals even for whole factors, unlike tbhundredths: 100 gives "*1.00" and 50 gives
// "*0.50".
void tbfactor(a_textbuffer *buf, int value)
{
    tbprintf(buf, "*%d.%2.2d", value / 100, value % 100);
}

void tbbool(a_textbuffer *buf, int value) { tbcat(buf, value != 0 ? "true" : "false"); }
