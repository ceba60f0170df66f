// The check of type indices that the design holds in properties and table
// entries ("wrecked-type", "terrain-exhaustion-type" and the like).  The
// bounds of such a property allow any 16-bit value, so every rule that
// turns one into a type goes through here before it uses it.
#include "rules/rules.h"

#include "core/types.h"
#include "core/util.h"

int type_valued(int kind, int value, const char *property, const char *owner,
                bool (*accept)(int), const char *what)
{
    if (value >= 0 && value < numtypes_from_index_type(kind) && (accept == nullptr || accept(value)))
        return value;
    if (value != -1) {
        const char *name = property != nullptr ? property : "type value";
        const char *kindname = what != nullptr ? what : index_type_name(kind);
        if (owner != nullptr)
            run_warning("%s of %s is %d, not a %s type; taken as none", name, owner, value,
                        kindname);
        else
            run_warning("%s is %d, not a %s type; taken as none", name, value, kindname);
    }
    return -1;
}
