// What the foundation asks of the folders above it.  core/ includes nothing
// above itself, so each service it needs from a higher folder is a hook
// here that the owning folder fills in at start-up (install_engine_hooks in
// setup/init.h installs them all).  Calling a hook that nobody installed is
// a caller's bug: it is reported as a case panic and answers a safe default.
#ifndef PELKO_CORE_HOOKS_H
#define PELKO_CORE_HOOKS_H

#include <cstddef>

struct a_obj;

// One library directory; game setup keeps the list in search order.
struct a_library_path {
    char *path;
    a_library_path *next;
};

// This copy's part in a networked game, for naming the debug file.
enum network_role { ROLE_NOT_NETWORKED = 0, ROLE_MASTER = 1, ROLE_CLIENT = 2 };

// Numbers that name each hook in a case panic.
enum engine_hook_number {
    HOOK_LAZY_BIND = 1,
    HOOK_PREDEFINED_SYMBOLS,
    HOOK_LIBRARY_PATHS,
    HOOK_NETWORK_ROLE,
    HOOK_PREALLOC_DEBUG,
    HOOK_SYNTH_METHODS_DEFAULT,
    HOOK_GAME_STATE_WRITER,
    HOOK_KEYWORD_NAME,
    HOOK_READ_LOCATION,
};

struct a_engine_hooks {
    // Binds u*, m*, t* or a* on first evaluation; 1 when it bound the symbol.
    int (*lazy_bind)(a_obj *symbol);
    // Binds the predefined constants when the definition language starts.
    void (*predefined_symbols)();
    // The first library directory, or null.
    a_library_path *(*library_paths)();
    // This copy's network_role.
    int (*network_role)();
    // Makes the designator buffers exist when debugging is toggled.
    void (*prealloc_debug)();
    // Sets "synthesis-methods" to its default.
    void (*synth_methods_default)();
    // The text of a keyword of the definition language.
    const char *(*keyword_name)(int code);
    // Writes "file:line: " of the form being read into buf (cap bytes), or
    // an empty text when no module is being read.
    void (*read_location)(char *buf, size_t cap);
};

extern a_engine_hooks engine_hooks;

// Reports a call through an unset hook: "Panic! Unknown engine hook N".
void missing_hook(int number);

// No hook installed, as at process start (game_state_writer included).
void reset_hooks();

#endif
