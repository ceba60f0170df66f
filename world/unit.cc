// Unit records, the pool, creation and type change.
#include "world/unit.h"
