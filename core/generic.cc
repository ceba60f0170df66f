// Global variables: the record, the rows and their defaults.
#include "core/generic.h"

#include <iterator>

#include "core/hooks.h"

a_globals globals;

void set_g_synth_methods_default()
{
    if (engine_hooks.synth_methods_default == nullptr)
        missing_hook(HOOK_SYNTH_METHODS_DEFAULT);
    else
        engine_hooks.synth_methods_default();
}

// Each kind fills two of the six accessor slots, in the order vardefn declares them: a STR row
// puts its getter second and its setter fifth.
#define VAR_ROW_NUM(get, set) get, nullptr, nullptr, set, nullptr, nullptr
#define VAR_ROW_STR(get, set) nullptr, get, nullptr, nullptr, set, nullptr
#define VAR_ROW_OBJ(get, set) nullptr, nullptr, get, nullptr, nullptr, set
#define DEF_VAR(kind, key, field, get, set, dflt, lo, hi, dfltstr, dfltfn, doc) \
    {key, VAR_ROW_##kind(get, set), doc, dflt, dfltstr, dfltfn, lo, hi},
const vardefn vardefns[] = {
#include "core/globals.def"
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
};
#undef DEF_VAR

// The extra one is the closing row with the null name, at which init_globals stops.
static_assert(std::size(vardefns) == NUMGLOBALVARS + 1);

void init_globals()
{
    for (const vardefn *row = vardefns; row->name != nullptr; ++row) {
        // A default function wins over the row's setter. Object variables get lispnil, which is
        // null until init_lisp has run, so that must come first.
        if (row->dfltfn != nullptr)
            row->dfltfn();
        else if (row->intsetter != nullptr)
            row->intsetter(row->dflt);
        else if (row->strsetter != nullptr)
            row->strsetter(row->dfltstr);
        else if (row->objsetter != nullptr)
            row->objsetter(lispnil);
    }
}

void reset_generic()
{
    // Object variables are now null, not lispnil, until init_globals runs again.
    globals = a_globals{};
}
