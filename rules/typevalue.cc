// The check of type indices that the design holds in properties and table
// entries ("wrecked-type", "terrain-exhaustion-type" and the like).  The
// bounds of such a property allow any 16-bit value, so every rule that
// turns one into a type goes through here before it uses it.
#include "rules/rules.h"

#include "core/types.h"
#include "core/util.h"

int type_valued(int kind, int value, const char *property, int owner)
{
    if (value >= 0 && value < numtypes_from_index_type(kind))
        return value;
    if (value != -1) {
        if (owner >= 0 && owner < numutypes)
            run_warning("%s of %s is %d, not a %s type; taken as none",
                        property != nullptr ? property : "type value", u_type_name(owner), value,
                        index_type_name(kind));
        else
            run_warning("%s is %d, not a %s type; taken as none",
                        property != nullptr ? property : "type value", value,
                        index_type_name(kind));
    }
    return -1;
}
