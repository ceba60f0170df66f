// The synthesis driver: the table of methods, the default list of
// "synthesis-methods", and the run that calls each method named there at
// most once per game and records the counts in "synthesis-done".
#include "setup/synth.h"

#include <cstdio>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "setup/mknames.h"
#include "setup/mkrivers.h"
#include "setup/mkroads.h"
#include "setup/mkterr.h"
#include "setup/mkunits.h"
#include "turns/run.h"
#include "world/unit.h"

// Runs the methods that fill in the world of a new game and keeps count of their calls and
// successes. The table pairs a keyword code with a function and its two counts; its rows come from
// synth.def, and the closing row's key of -1 stops the searches. default_synthesis_methods turns
// the flagged rows into a list, and run_synth_methods walks the list in force, finds the row of a
// symbol, calls its function and writes the counts out. The counts stay in the table after a run,
// so reset_synth must clear them before another game.
a_synth_method synthmethods[NUMSYNTHMETHODS + 1] = {
#define DEF_SYNTH(key, fn, dflt) {key, fn, dflt, 0, 0},
#include "setup/synth.def"
#undef DEF_SYNTH
    {-1, nullptr, 0, 0, 0},
};

namespace {

// The row of the method the symbol names, or null.
a_synth_method *method_named(a_obj *sym)
{
    // Null has two causes: the name has no keyword code, or it is a keyword without a row in this
    // table.
    int key = keyword_code(c_string(sym));
    if (key < 0)
        return nullptr;
    for (a_synth_method *row = synthmethods; row->key >= 0; ++row)
        if (row->key == key)
            return row;
    return nullptr;
}

// Both warnings of an element that is not a symbol.
void warn_non_symbol(a_obj *element)
{
    char text[BUFSIZE];
    sprintlisp(text, element, sizeof text);
    init_warning("non-symbol in synthesis list");
    init_warning("bad synthesis method %s, ignoring", text);
}

// A count of a saved entry; what is not a count reads as 0.
int saved_count(a_obj *element, a_obj *sym)
{
    if (!numberp(element))
        return 0;
    int n = c_number(element);
    if (n < 0) {
        init_warning("bad count %d for synthesis method %s, using 0", n, c_string(sym));
        return 0;
    }
    return n;
}

// Takes over the counts of a loaded "synthesis-done".
void take_over_saved_counts()
{
    // An entry reads (name calls runs). Counts are assigned, not added, so of two entries for one
    // name the later wins. A call count above 0 taken over here keeps run_synth_methods from
    // calling that method again.
    for (a_obj *rest = g_synth_done(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        a_obj *head = consp(entry) ? car(entry) : entry;
        if (!symbolp(head)) {
            warn_non_symbol(head);
            continue;
        }
        a_synth_method *row = method_named(head);
        if (row == nullptr) {
            init_warning("bad synthesis method %s, ignoring", c_string(head));
            continue;
        }
        row->calls = saved_count(cadr(entry), head);
        row->runs = saved_count(caddr(entry), head);
    }
}

a_obj *done_entry(a_obj *sym, int calls, int runs)
{
    return cons(sym, cons(new_number(calls), cons(new_number(runs), lispnil)));
}

}  // namespace

void default_synthesis_methods()
{
    a_obj *list = lispnil;
    // Walked from the last row to the first because cons adds at the front; the list comes out in
    // table order.
    for (int i = NUMSYNTHMETHODS - 1; i >= 0; --i)
        if (synthmethods[i].dflt)
            list = cons(intern_symbol(keyword_name(synthmethods[i].key)), list);
    set_g_synth_methods(list);
}

void run_synth_methods()
{
    if (!gameinited)
        take_over_saved_counts();
    flush_dead_units();
    sort_units(1);
    if (Debug && dfp != nullptr) {
        fprintf(dfp, "Will run syntheses ");
        fprintlisp(dfp, g_synth_methods());
        fprintf(dfp, "\n");
    }
    a_obj *entries = lispnil, *last = nullptr;
    for (a_obj *rest = g_synth_methods(); consp(rest); rest = cdr(rest)) {
        a_obj *element = car(rest);
        if (!symbolp(element)) {
            warn_non_symbol(element);
            continue;
        }
        a_synth_method *row = method_named(element);
        a_obj *entry;
        if (row != nullptr) {
            // The test on calls makes a repeated name harmless: the first mention runs the method
            // and records (name 1 1) if it succeeds, the second skips the call and records the
            // same counts.
            if (!gameinited && row->calls == 0) {
                int done = row->fn(row->calls, row->runs);
                row->calls = saturated<int>(int64_t{row->calls} + 1);
                // A saved entry may bring in a success count already at the largest int, so the
                // sum is made in 64 bits and then cut to the range.
                if (done)
                    row->runs = saturated<int>(int64_t{row->runs} + 1);
            }
            entry = done_entry(element, row->calls, row->runs);
        } else {
            init_warning("bad synthesis method %s, ignoring", c_string(element));
            entry = done_entry(element, 0, 0);
        }
        a_obj *cell = cons(entry, lispnil);
        if (last == nullptr)
            entries = cell;
        else
            set_cdr(last, cell);
        last = cell;
    }
    set_g_synth_done(entries);
}

int get_synth_method_uses(int keyword, int *calls, int *runs)
{
    // When no row has the keyword, calls and runs are left as the caller had them, so the answer
    // must be tested first.
    for (const a_synth_method *row = synthmethods; row->key >= 0; ++row) {
        if (row->key == keyword) {
            *calls = row->calls;
            *runs = row->runs;
            return 1;
        }
    }
    return 0;
}

void reset_synth()
{
    // Without this a second game in the same process would find calls above 0 and skip those
    // methods.
    for (a_synth_method *row = synthmethods; row->key >= 0; ++row)
        row->calls = row->runs = 0;
}
