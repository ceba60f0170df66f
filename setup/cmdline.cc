// The command line.  General options take effect in pass 0; variant and
// player options are only remembered in passes 1 and 2, and applied once
// the module is loaded (set_variants_from_options) and once the players are
// set up (set_players_from_options).  Pass 4 reports what nobody took.
#include "setup/cmdline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "net/net.h"
#include "setup/init.h"
#include "turns/run2.h"
#include "world/side.h"

// Turns the program's arguments into settings held in globals and later applies them to the main
// module's variants and to the player list. parse_command_line looks an option up in option_table,
// calls the row's effect when the pass is the row's own, and blanks what it used, so that later
// passes meet only the rest. Pass 0 has to come first because it resets the variant settings.
// set_variants_from_options finds variants by name in mainmodule, so the module must be there by
// then. A copy that joins a game applies neither variants nor player specs and goes through
// follow_the_host instead. Help, version and errors lead to end_program, which exits or throws.
int allbedesigners = 0;
int option_popup_new_game_dialog = 0;
char *option_game_to_host = nullptr;
char *option_game_to_join = nullptr;
int option_num_to_wait_for = 0;
int initially_no_ai = 0;
std::string raw_default_player_spec;
std::vector<std::string> raw_player_specs;
std::string args_used;
// A width of 0 or less means that no size was asked for; a circumference of 0 means that no "W"
// part was given.
int option_world_width = 0, option_world_height = 0, option_world_circumference = 0;
// In seconds, though the options take minutes; 0 means not given.
int option_game_time_limit = 0, option_side_time_limit = 0, option_turn_time_limit = 0;
// Stays 0 until init_options sets it to 1 in pass 0; "-r" puts it back to 0.
int option_add_default_player = 0;
// A Lisp list of (name value) entries, the newest in front. It is null before pass 0 and after
// reset_cmdline, so read it through settings().
a_obj *variant_settings = nullptr;

namespace {

std::string program_name;
// Set once args_used has its room reserved. Only the first pass can measure the whole line, since
// later ones find arguments already blanked.
bool args_used_made = false;
int help_wanted = 0;
int variant_help_wanted = 0;
int version_wanted = 0;
int command_line_error = 0;
// While true, end_program throws command_line_exit instead of ending the process.
bool exits_thrown = false;
bool too_many_specs_told = false;
// Both set_variants_from_options and set_players_from_options call follow_the_host; this keeps its
// messages to one round.
bool host_followed = false;
// Remembers that "-r" was given. option_add_default_player alone cannot tell, since it is also 0
// before init_options has run.
bool default_player_refused = false;

// Turns the null of an unset list into lispnil, so that cons and the list walks get a proper list
// end.
a_obj *settings() { return variant_settings != nullptr ? variant_settings : lispnil; }

// Puts (name value) in front of the variant settings.
void add_variant_setting(const char *name, int value)
{
    a_obj *entry = cons(intern_symbol(name), cons(new_number(value), lispnil));
    // Because new entries go in front, set_variants_from_options applies the option given last
    // before the earlier ones.
    variant_settings = cons(entry, settings());
}

// Keeps at most max_raw_player_specs specs. Further ones are dropped, with one message for the
// whole run until reset_cmdline.
void add_raw_player_spec(const std::string &spec)
{
    if (raw_player_specs.size() >= static_cast<size_t>(max_raw_player_specs)) {
        if (!too_many_specs_told)
            fprintf(stderr, "More than %d player specs, ignoring the rest\n",
                    max_raw_player_specs);
        too_many_specs_told = true;
        return;
    }
    raw_player_specs.push_back(spec);
}

void add_raw_player_specs(const std::string &spec, int count)
{
    // A count of 0 or less adds nothing. When the list is already full, one more call is made so
    // that the message appears, and then the loop stops; a count of 2000000000 therefore does not
    // spin through the rest.
    for (int i = 0; i < count; ++i) {
        bool full = raw_player_specs.size() >= static_cast<size_t>(max_raw_player_specs);
        add_raw_player_spec(spec);
        if (full)
            break;
    }
}

// The effects of the options, one per row of cmdline.def.

void option_checkpoints(const char *, const char *arg)
{
    checkpoint_interval = command_line_number(arg);
    // Zero, a negative number or text without digits turns checkpoints off.
    want_checkpoints = checkpoint_interval > 0 ? 1 : 0;
}

void option_design(const char *, const char *) { allbedesigners = 1; }

void option_debug(const char *option, const char *)
{
    Debug = 1;
    // Reads the letters after the option's first two characters from left to right. "MG" sets all
    // three flags; a "-" clears Debug only and leaves DebugM and DebugG as they are; other letters
    // are ignored.
    for (const char *c = option + 2; *c != '\0'; ++c) {
        if (*c == '-')
            Debug = 0;
        else if (*c == 'M')
            DebugM = 1;
        else if (*c == 'G')
            DebugG = 1;
    }
}

void option_computer_players(const char *option, const char *arg)
{
    const char *rest = option + 2;
    // An empty rest gives ",mplayer", a rest of ",abc" is used as it stands, and "+3" becomes
    // ",mplayer+3".
    std::string spec = rest[0] == '\0' ? ",mplayer"
                       : rest[0] == ',' ? std::string(rest)
                                        : std::string(",mplayer") + rest;
    add_raw_player_specs(spec, command_line_number(arg));
}

void option_module_file(const char *, const char *arg) { add_a_module(nullptr, arg); }

void option_module_name(const char *, const char *arg) { add_a_module(arg, nullptr); }

// The player spec of "-h": a player that a copy joining the game takes.
const char *const joiner_spec = "?@";

void option_human_players(const char *, const char *arg)
{
    int count = command_line_number(arg);
    // Repeated options add up. The sum is formed in 64 bits because two large int counts could
    // overflow an int.
    option_num_to_wait_for = saturated<int>(int64_t{option_num_to_wait_for} + count);
    add_raw_player_specs(joiner_spec, count);
}

void option_help(const char *, const char *) { help_wanted = 1; }

// Owns the text: the old one is freed, so an option given twice keeps its last value. A copy is
// needed because consume cuts the argument itself to an empty string right after the effect
// returns.
void replace_text(char *&text, const char *arg)
{
    free(text);
    text = copy_string(arg);
}

void option_host(const char *, const char *arg) { replace_text(option_game_to_host, arg); }

void option_join(const char *, const char *arg) { replace_text(option_game_to_join, arg); }

void option_library(const char *, const char *arg)
{
    // A lone "-" stands for the null path.
    add_library_path(strcmp(arg, "-") == 0 ? nullptr : arg);
}

void option_world_size(const char *, const char *arg)
{
    // The number ends at the first character that is not a digit, so "60x30W360" gives 60 here,
    // then 30 after the "x" and 360 after the "W". A plain "60" makes the world 60 by 60 and
    // leaves the circumference as it was.
    option_world_width = option_world_height = command_line_number(arg);
    // Without a width above 0 no size is set; say so, as the other refused
    // sizes are reported.
    if (option_world_width <= 0)
        init_warning("world size \"%s\" has no width above 0, -M ignored", arg);
    if (const char *x = strchr(arg, 'x'))
        option_world_height = command_line_number(x + 1);
    if (const char *w = strchr(arg, 'W'))
        option_world_circumference = command_line_number(w + 1);
}

void option_no_ai(const char *, const char *) { initially_no_ai = 1; }

void option_no_default_player(const char *, const char *)
{
    option_add_default_player = 0;
    default_player_refused = true;
}

void option_random_seed(const char *, const char *arg) { init_xrandom(command_line_number(arg)); }

void option_sequential(const char *, const char *) { add_variant_setting("sequential", 1); }

void option_simultaneous(const char *, const char *) { add_variant_setting("sequential", 0); }

void option_time_limit(const char *option, const char *arg)
{
    // Multiplied in 64 bits: 40000000 minutes are 2400000000 seconds, more than an int holds.
    int seconds = saturated<int>(int64_t{command_line_number(arg)} * 60);
    if (strcmp(option, "-tgame") == 0)
        option_game_time_limit = seconds;
    else if (strcmp(option, "-tside") == 0)
        option_side_time_limit = seconds;
    else if (strcmp(option, "-tturn") == 0)
        option_turn_time_limit = seconds;
    else
        fprintf(stderr, "Realtime option not one of -tgame, -tside, -tturn, ignoring\n");
}

void option_variant(const char *option, const char *)
{
    const char *text = option + 2;
    if (text[0] == '\0') {
        add_variant_setting("world-seen", 1);
    } else if (strcmp(text, "help") == 0) {
        variant_help_wanted = 1;
    } else if (const char *eq = strchr(text + 1, '=')) {
        std::string name(text, static_cast<size_t>(eq - text));
        add_variant_setting(name.c_str(), command_line_number(eq + 1));
    } else {
        add_variant_setting(text, 1);
    }
}

void option_see_all(const char *, const char *) { add_variant_setting("see-all", 1); }

void option_not_see_all(const char *, const char *) { add_variant_setting("see-all", 0); }

void option_no_warnings(const char *, const char *) { warnings_suppressed = 1; }

void option_new_game_dialog(const char *, const char *) { option_popup_new_game_dialog = 1; }

void option_version(const char *, const char *) { version_wanted = 1; }

// Marks an argument consumed and records it.
void consume(char *arg)
{
    // The text must be recorded before its first character is overwritten. The pointer in argv
    // stays valid; later passes skip the argument because it is empty.
    args_used += ' ';
    args_used += arg;
    arg[0] = '\0';
}

// The index of the main module's variant whose symbol has the name, or -1.
int find_variant(const char *name)
{
    if (mainmodule == nullptr || mainmodule->variants == nullptr)
        return -1;
    // The variants array has no count; an entry whose id is lispnil ends it. The index returned is
    // the one net_set_variant_value takes.
    for (int i = 0; mainmodule->variants[i].id != lispnil; ++i)
        if (strcmp(c_string(mainmodule->variants[i].id), name) == 0)
            return i;
    return -1;
}

// The number a form evaluates to, 0 for anything else.
int evaluated_number(a_obj *form)
{
    a_obj *value = eval(form);
    return numberp(value) ? c_number(value) : 0;
}

// "true" or "false" for a yes/no variant: the evaluated default when the
// variant has a default form, else the given text.
const char *yes_no_default(const a_variant &variant, const char *without)
{
    // The default form is evaluated here, as the help may be printed before any variant has been
    // set.
    if (variant.dflt == lispnil)
        return without;
    return evaluated_number(variant.dflt) != 0 ? "true" : "false";
}

// A module's texts reach the console in printable characters.
std::string help_of(const a_variant &variant) { return console_text(variant.help); }

void print_variant(const a_variant &variant)
{
    switch (keyword_code(c_string(variant.id))) {
    case K_REAL_TIME: {
        int limits[3];
        for (int i = 0; i < 3; ++i)
            limits[i] = evaluated_number(elt(variant.dflt, i));
        printf("    -tgame mins\t\tlimit game time to <mins> minutes (default %d)\n", limits[0]);
        printf("    -tside mins\t\tlimit each player <mins> minutes in all (default %d)\n",
               limits[1]);
        printf("    -tturn mins\t\tlimit each turn to <mins> minutes (default %d)\n", limits[2]);
        break;
    }
    case K_SEE_ALL:
        printf("    -V\t\t\t%s (default %s)\n", help_of(variant).c_str(), yes_no_default(variant, "true"));
        break;
    case K_SEQUENTIAL:
        printf("    -seq\t\t%s (default %s)\n", help_of(variant).c_str(),
               yes_no_default(variant, "false"));
        printf("    -sim\t\tSides move simultaneously (opposite of -seq)\n");
        break;
    case K_WORLD_SEEN:
        printf("    -v\t\t\t%s (default %s)\n", help_of(variant).c_str(), yes_no_default(variant, "true"));
        break;
    case K_WORLD_SIZE: {
        // Width, height, circumference, latitude and longitude.
        int values[5] = {60, 30, 360, 0, 0};
        a_obj *rest = variant.dflt;
        int given = 0;
        // Takes up to five values from the default form, and values it lacks keep the numbers
        // above. With only one value the world is square: (80) prints as 80x80W360, and (80 40) as
        // 80x40W360.
        for (; consp(rest) && given < 5; rest = cdr(rest))
            values[given++] = evaluated_number(car(rest));
        if (given <= 1)
            values[1] = values[0];
        printf("    -M wid[xhgt][Wcircumf]\tset world size (default ");
        printf("%dx%dW%d", values[0], values[1], values[2]);
        if (values[3] != 0 || values[4] != 0)
            printf("+%d+%d", values[3], values[4]);
        printf(")\n");
        break;
    }
    default:
        printf("    -v%s[=value]\t%s (default ", console_text(c_string(variant.id)).c_str(),
               help_of(variant).c_str());
        // Shows the default form as written, without evaluating it; the plain numbers 0 and 1
        // appear as false and true, and a missing form as false.
        if (variant.dflt == lispnil || (numberp(variant.dflt) && c_number(variant.dflt) == 0)) {
            printf("false");
        } else if (numberp(variant.dflt) && c_number(variant.dflt) == 1) {
            printf("true");
        } else {
            // One byte more than the limit handed to sprintlisp, which leaves room for the closing
            // zero.
            char printed[BUFSIZE + 1];
            sprintlisp(printed, variant.dflt, BUFSIZE);
            printf("%s", console_text(printed).c_str());
        }
        printf(")\n");
        break;
    }
}

}  // namespace

// The rows are searched in order and the first match wins. A row matched by prefix takes every
// argument that begins with its two characters, so a longer exact name with the same start has to
// stand above it. The extra row with a null name ends the search.
const a_command_option option_table[NUMOPTIONS + 1] = {
#define DEF_OPTION(name, match, argument, pass, effect) {name, match, argument, pass, effect},
#include "setup/cmdline.def"
#undef DEF_OPTION
    {nullptr, OPTION_EXACT, nullptr, 0, nullptr},
};

const a_command_option *find_command_option(const char *arg)
{
    for (const a_command_option *row = option_table; row->name != nullptr; ++row) {
        bool matches = row->match == OPTION_PREFIX ? strncmp(arg, row->name, 2) == 0
                                                   : strcmp(arg, row->name) == 0;
        if (matches)
            return row;
    }
    return nullptr;
}

// Reads leading white space, one optional sign and digits, and ignores whatever follows. Text
// without digits gives 0, so "x5" is 0 and "12x30" is 12; option_world_size relies on this.
int command_line_number(const char *text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (n <= int64_t{INT32_MAX} + 1)
            n = n * 10 + (*text - '0');
    return saturated<int>(negative ? -n : n);
}

void init_options()
{
    option_add_default_player = 1;
    variant_settings = lispnil;
}

// Callers count on this not returning: add_a_module would otherwise go on with a null module. The
// streams are flushed first because a throw, unlike exit, would leave the output in its buffers.
void end_program(int status)
{
    fflush(stdout);
    fflush(stderr);
    if (exits_thrown)
        throw command_line_exit{status};
    exit(status);
}

void throw_command_line_exits(bool on) { exits_thrown = on; }

void parse_command_line(int argc, char *argv[], int pass)
{
    // Passes after 0 must not reset the settings, since they add to what earlier passes stored.
    if (pass == 0)
        init_options();
    size_t total = 0;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '\0')
            continue;
        size_t len = strlen(argv[i]);
        if (len > static_cast<size_t>(max_argument_length)) {
            // Cuts the argument in place, so argv must be writable and all later passes see the
            // short text.
            argv[i][max_argument_length] = '\0';
            len = max_argument_length;
        }
        total += len + 2;
    }
    if (!args_used_made) {
        args_used.reserve(total);
        args_used_made = true;
    }
    // The program's name, as cut.
    program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    for (int i = 1; i < argc; ++i) {
        char *arg = argv[i];
        if (arg == nullptr || arg[0] == '\0')
            continue;
        if (arg[0] != '-') {
            // Bare words wait for pass 2 because in passes 0 and 1 they may still be the value of
            // an option. Once such an option's pass has run, its value is blank and can no longer
            // be taken for a player spec.
            if (pass != 2)
                continue;
            // A spec starting with "+" or "@" names no player and goes to the default player; a
            // later one replaces it.
            if (arg[0] == '+' || arg[0] == '@')
                raw_default_player_spec = arg;
            else
                add_raw_player_spec(arg);
            args_used += ' ';
            args_used += arg;
            argv[i] = nullptr;
            continue;
        }
        if (Debug && dfp != nullptr)
            fprintf(dfp, "%s\n", arg);
        const a_command_option *row = find_command_option(arg);
        if (row == nullptr) {
            // In earlier passes an unknown word that starts with "-" may be the value of an option
            // whose turn has not come, such as the "-5" after a number option, so it is left
            // alone.
            if (pass > 3) {
                fprintf(stderr, "Unrecognized option `%s'\n", console_text(arg).c_str());
                command_line_error = 1;
            }
            continue;
        }
        if (row->argument != nullptr) {
            // Tested before the pass, so a missing value at the end of the line is reported in the
            // first pass that meets it, whichever pass the option belongs to.
            if (i == argc - 1) {
                fprintf(stderr, "Error: `%s' requires an argument, exiting now\n",
                        console_text(arg).c_str());
                command_line_error = 1;
                continue;
            }
            if (pass != row->pass)
                continue;
            // The slot is null where pass 2 has already taken a bare word. The effect then gets an
            // empty text, which is only read; consume is skipped for it below, as it would write
            // into the literal.
            char *value = argv[i + 1] != nullptr ? argv[i + 1] : const_cast<char *>("");
            row->effect(arg, value);
            // Has to follow the effect, which still reads the text that consume blanks.
            consume(arg);
            if (argv[i + 1] != nullptr)
                consume(argv[i + 1]);
            else
                args_used += ' ';
            // Steps over the value so that it is not looked at as an argument of its own.
            ++i;
        } else {
            if (pass != row->pass)
                continue;
            row->effect(arg, nullptr);
            consume(arg);
        }
    }
    if (version_wanted)
        printf("Pelko (%s) version %s\n", program_name.c_str(), version_string());
    // Checked only after the loop, so a module option further along the line in the same pass
    // still counts for the help text.
    if (command_line_error || help_wanted || variant_help_wanted) {
        // An error by itself loads nothing; the variant options are then listed for whatever
        // module is already set, if there is one.
        if (help_wanted || variant_help_wanted)
            load_all_modules();
        if (command_line_error || help_wanted) {
            print_general_options();
            print_player_options();
        }
        if (help_wanted && mainmodule != nullptr) {
            printf("\nGame info:\n\n");
            const std::string name = console_text(mainmodule->name);
            if (mainmodule->title != nullptr && mainmodule->title[0] != '\0')
                printf("%s (%s)\n", console_text(mainmodule->title).c_str(), name.c_str());
            else
                printf("%s\n", name.c_str());
            printf("    %s\n", mainmodule->blurb != nullptr ? console_text(mainmodule->blurb).c_str()
                                                            : "(no description)");
        }
        print_variant_options();
    }
    if (command_line_error || help_wanted || variant_help_wanted || version_wanted)
        end_program(command_line_error ? 1 : 0);
}

void add_a_module(const char *name, const char *filename)
{
    // Exactly one of the two arguments is expected to be non-null; the name is preferred when it
    // is given.
    a_module *module = name != nullptr ? get_game_module(name) : create_file_module(filename);
    if (module == nullptr)
        end_program(1);
    if (mainmodule != nullptr)
        printf("Warning: game module already specified, will replace");
    mainmodule = module;
}

void load_all_modules()
{
    if (mainmodule != nullptr)
        load_game_module(mainmodule, 1);
    else
        load_default_game();
}

void follow_the_host()
{
    if (host_followed)
        return;
    host_followed = true;
    // Only reports: the values stay stored, but the callers return before using them.
    if (settings() != lispnil || option_world_width > 0 || option_game_time_limit != 0
        || option_side_time_limit != 0 || option_turn_time_limit != 0)
        fprintf(stderr, "Not the host, ignoring variant settings\n");
    // "-e", "-h", "-r" and the player specs: the host makes every player
    // but this copy's own, which its front end gives.
    if (!raw_player_specs.empty() || !raw_default_player_spec.empty() || default_player_refused)
        fprintf(stderr, "Not the host, ignoring player options\n");
    // Whether the sides nobody plays get machine players is the host's to
    // say (no_ai_packet), or every copy would make other players for them.
    if (initially_no_ai)
        fprintf(stderr, "Not the host, ignoring -noai: this copy follows the host's choice\n");
    initially_no_ai = 0;
}

void set_variants_from_options()
{
    if (option_game_to_join != nullptr) {
        follow_the_host();
        return;
    }
    // Tests the width alone. A size refused by option_world_size, such as "x30", never gets here
    // as a setting.
    if (option_world_width > 0) {
        int index = find_variant("world-size");
        if (index < 0)
            fprintf(stderr, "World size variant not available, -M ignored\n");
        else
            net_set_variant_value(index, option_world_width, option_world_height,
                                  option_world_circumference);
    }
    if (option_game_time_limit != 0 || option_side_time_limit != 0
        || option_turn_time_limit != 0) {
        // The three limits are one variant with three values, so setting one of them passes 0 for
        // those not given.
        int index = find_variant("real-time");
        if (index < 0)
            fprintf(stderr, "Real time variants not available, ignored\n");
        else
            net_set_variant_value(index, option_game_time_limit, option_side_time_limit,
                                  option_turn_time_limit);
    }
    for (a_obj *rest = settings(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        // Entries come from add_variant_setting, so the first element is a symbol and the second a
        // number.
        const char *name = c_string(car(entry));
        int index = find_variant(name);
        if (index < 0)
            fprintf(stderr, "No variant `%s' known, ignored\n", console_text(name).c_str());
        else
            net_set_variant_value(index, c_number(cadr(entry)), 0, 0);
    }
    // Runs last, after the values from the command line have been handed over.
    do_module_variants(mainmodule, lispnil, 1);
}

namespace {

// The other copies number the players the master sends them in the order
// they come, from 0: the master's players take the same numbers where a
// saved game numbered them otherwise, and their sides keep them.
void number_players_in_list_order()
{
    int id = 0;
    bool in_order = true;
    // The && stops counting at the first mismatch, so id is the number of players only if all were
    // in order; it starts again from 0 below. Players 0, 2 and 5 become 0, 1 and 2, and
    // nextplayerid becomes 3.
    for (a_player *player = playerlist; player != nullptr; player = player->next)
        in_order = in_order && player->id == id++;
    if (in_order && nextplayerid == id)
        return;
    id = 0;
    for (a_player *player = playerlist; player != nullptr; player = player->next)
        set_player_id(player, id++);
    nextplayerid = id;
    // Sides also hold the number of their player, which would still be the old one.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->player != nullptr)
            side->player_id = side->player->id;
}

}  // namespace

void set_players_from_options()
{
    if (option_game_to_join != nullptr) {
        follow_the_host();
        make_default_player_spec();
        return;
    }
    // Must be read before add_player below can put a player into the list.
    bool had_players = playerlist != nullptr;
    // The independents' player, unless they have one already: player 0,
    // or the player a saved game gave them.
    if (indepside_needed() && find_player(0) == nullptr
        && (indepside == nullptr || indepside->player == nullptr))
        add_player();
    // With players already in the list, the first is passed over and the specs fill the others in
    // list order.
    a_player *to_fill = had_players ? playerlist->next : nullptr;
    // "-r" takes effect only when there are player specs; without any, a default player is still
    // set up. A host gets none here.
    if (option_game_to_host == nullptr
        && (raw_player_specs.empty() || option_add_default_player)) {
        a_player *player = nullptr;
        if (had_players) {
            // The default player uses up the first place to fill. With three saved players, it
            // takes the second, the first spec takes the third, and another spec is reported as
            // excess.
            player = to_fill;
            if (to_fill != nullptr)
                to_fill = to_fill->next;
        } else {
            player = add_default_player();
        }
        if (player != nullptr) {
            if (!raw_default_player_spec.empty())
                parse_player_spec(player, raw_default_player_spec.c_str());
            canonicalize_player(player);
        }
    }
    // A host keeps the players the game gives its sides: the copies take
    // the sides played from a window, and "-h" says only how many copies
    // to wait for.
    const bool kept = option_game_to_host != nullptr && sides_keep_their_players();
    auto ignored_for_kept_players = [](const std::string &spec) {
        fprintf(stderr, "The sides keep the players the game gives them: ignoring player spec `%s'\n",
                console_text(spec.c_str()).c_str());
    };
    if (kept && !raw_default_player_spec.empty())
        ignored_for_kept_players(raw_default_player_spec);
    for (const std::string &spec : raw_player_specs) {
        if (kept) {
            // Specs made by "-h" are passed over in silence, as they only stand for copies to wait
            // for.
            if (spec != joiner_spec)
                ignored_for_kept_players(spec);
        } else if (!had_players) {
            parse_player_spec(add_player(), spec.c_str());
        } else if (to_fill != nullptr) {
            parse_player_spec(to_fill, spec.c_str());
            to_fill = to_fill->next;
        } else {
            fprintf(stderr, "Excess player spec `%s', ignoring\n", console_text(spec.c_str()).c_str());
        }
    }
    // Comes after the specs have been parsed, so that an AI named in one of them is removed too.
    if (initially_no_ai)
        for (a_player *player = playerlist; player != nullptr; player = player->next)
            player->ai_type_name = nullptr;
    if (networked_game() && am_master()) {
        // Renumbering comes first, so that net_update_player works on the final numbers.
        number_players_in_list_order();
        for (a_player *player = playerlist; player != nullptr; player = player->next)
            net_update_player(player);
    }
}

void print_instructions()
{
    printf("\n");
    a_obj *instructions = mainmodule != nullptr ? mainmodule->instructions : nullptr;
    // Instructions may be one string or a list of strings. In a list, an element of another type
    // gives a warning and the rest is still printed.
    if (instructions == nullptr || instructions == lispnil) {
        printf("(no instructions supplied)\n");
        return;
    }
    if (stringp(instructions)) {
        printf("%s\n", console_text(c_string(instructions)).c_str());
    } else if (consp(instructions)) {
        for (a_obj *rest = instructions; consp(rest); rest = cdr(rest)) {
            if (stringp(car(rest)))
                printf("%s\n", console_text(c_string(car(rest))).c_str());
            else
                run_warning("Instructions are of wrong type");
        }
    } else {
        run_warning("Instructions are of wrong type");
    }
}

void print_general_options()
{
    printf("Usage:\n\t%s [ -options ... ]\n\n", program_name.c_str());
    printf("General options:\n\n");
    printf("    -c n\t\tcheckpoint every <n> turns\n");
    printf("    -f filename\t\trun <filename> as a game\n");
    printf("    -g gamename\t\tfind <gamename> in library and run it\n");
    printf("    -help\t\tdisplay this help info\n");
    printf("    -host HOST:PORT\thost the game at this address\n");
    printf("    -join HOST:PORT\tjoin the game hosted at this address\n");
    printf("    -L pathname\t\tset <pathname> to be library location\n");
    printf("    -w\t\t\tsuppress warnings\n");
    printf("    -x\t\t\tuse game setup dialogs to choose game and options\n");
    printf("    -design\t\tmake every player a designer\n");
    printf("    --help\t\tdisplay this help info\n");
    printf("    --version\t\tdisplay version info\n");
}

void print_player_options()
{
    printf("\nPlayer setup options:\n\n");
    printf("    [[name][,ai][/config]@]host[+advantage]\tadd player\n");
    printf("        ai\t\t= name of AI type or \"ai\" for default type\n");
    printf("        config\t\t= name of config file\n");
    printf("        host\t\t= name of player's host machine or display\n");
    printf("        advantage\t= numerical initial advantage (default 1)\n");
    printf("    -e[,ai] number\tadd <number> computer players\n");
    printf("    -h number\t\tadd <number> human players\n");
    printf("    -noai\t\tsuppress all AIs\n");
    printf("    -r\t\t\tno default player on local display\n");
}

void print_variant_options()
{
    printf("\nGame variant options");
    if (mainmodule == nullptr) {
        printf(":\n\n    No game loaded, no information available.\n\n");
        return;
    }
    printf(" for \"%s\":\n\n", console_text(mainmodule->name).c_str());
    a_variant *variants = mainmodule->variants;
    // An array that holds only its end entry counts as having no variants.
    if (variants == nullptr || variants[0].id == lispnil) {
        printf("    No variants available.\n\n");
        return;
    }
    for (a_variant *variant = variants; variant->id != lispnil; ++variant)
        print_variant(*variant);
}

// Brings back the state of process start, including the flags for messages told once.
// option_add_default_player returns to 0, so a new pass 0 is needed before the options are used
// again.
void reset_cmdline()
{
    allbedesigners = 0;
    option_popup_new_game_dialog = 0;
    free(option_game_to_host);
    option_game_to_host = nullptr;
    free(option_game_to_join);
    option_game_to_join = nullptr;
    option_num_to_wait_for = 0;
    initially_no_ai = 0;
    raw_default_player_spec.clear();
    // Swapping with an empty temporary also gives the memory back, which clear() need not do.
    std::vector<std::string>().swap(raw_player_specs);
    std::string().swap(args_used);
    option_world_width = option_world_height = option_world_circumference = 0;
    option_game_time_limit = option_side_time_limit = option_turn_time_limit = 0;
    option_add_default_player = 0;
    variant_settings = nullptr;
    std::string().swap(program_name);
    args_used_made = false;
    help_wanted = variant_help_wanted = version_wanted = command_line_error = 0;
    // From here on end_program ends the process again, so a caller that wants the exception must
    // call throw_command_line_exits after each reset.
    exits_thrown = false;
    too_many_specs_told = false;
    host_followed = false;
    default_player_refused = false;
}
