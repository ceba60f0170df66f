// Game modules: registry, library search, loading, variants and the names
// of the files the program writes or reads by itself.
//
// Design notes.
// - Library search: a module name is a plain name (no separator, no "..", no
//   leading dot); it is looked for in each library directory in order, with
//   and without the ".g" extension, and only a regular file is taken (opened
//   without blocking, then checked), so that a name can never reach a device,
//   a pipe or a file outside the libraries.
// - Loading keeps the reader's state in one place (reader_state_kept): an
//   included module, a base module, a game description or a variant's
//   clauses are read as forms of their own module, and the form that asked
//   for them is current again afterwards.  A module whose load is under way
//   is not loaded again, so a module naming itself cannot recurse.
// - Variant application: a variant's clauses may include the module again
//   with further settings.  Three bounds keep that finite: a variant being
//   applied is not applied again from its own clauses, nesting stops at 100
//   levels, and one load makes at most max_variant_applications applications
//   (breadth, which the nesting cap does not bound).
#include "gdl/module.h"

#include <cassert>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "net/net.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/world.h"

a_module *modulelist = nullptr;
a_module *mainmodule = nullptr;

namespace {

constexpr size_t MODULE_DESIG_SIZE = 255;
char moduledesig_space[MODULE_DESIG_SIZE];

bool empty_text(const char *text) { return text == nullptr || text[0] == '\0'; }

const char *text_or_empty(const char *text) { return text != nullptr ? text : ""; }

// Opens a file for reading as a stream only when it is a regular file, so
// that a directory or a FIFO of the wanted name counts as not found (and a
// FIFO without a writer cannot hang the reader).
FILE *open_regular_file(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Reading a regular file never blocks; put the descriptor back to
    // ordinary reads all the same.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *fp = fdopen(fd, "r");
    if (fp == nullptr)
        close(fd);
    return fp;
}

// The registry's indexes, so that a module naming thousands of others does
// not search the whole list for each.  A module's name is set when it is
// made or, when it was made without one, by its game-module form; so the
// modules made without a name are the only ones whose name may change.
struct module_entry {
    uint64_t serial;  // order of making: the newest stands first in modulelist
    a_module *module;
};
std::unordered_map<std::string, module_entry> modules_by_name;  // newest per name
std::vector<module_entry> modules_made_unnamed;
uint64_t modules_made = 0;
// Every module record made since the reset, listed or dropped from the
// list; the reset gives them back.
// Never destroyed, so that the records stay reachable to the end of the
// process.
std::vector<a_module *> &module_records = *new std::vector<a_module *>;

// Modules standing in some module's include list.  A module has a single
// link, so it can stand in one list only.
std::unordered_set<const a_module *> included_modules;

bool has_name(const a_module *module, const char *name)
{
    return module->name != nullptr && strcmp(module->name, name) == 0;
}

int count_variants(a_variant *variants)
{
    int n = 0;
    if (variants == nullptr)
        return 0;
    while (variants[n].id != lispnil)
        ++n;
    return n;
}

// The value of the n-th element of a variant setting, read as a number, or
// fallback when the setting has no such element.
int variant_value(a_obj *values, int n, int fallback)
{
    if (length(values) <= n)
        return fallback;
    return c_number(eval(elt(values, n)));
}

// Modules whose loading has started and not ended, innermost last.
std::vector<a_module *> modules_loading;

void load_game_module_body(a_module *module, int warn);
// Whether the last load_game_description found its module's file.
bool description_file_found = false;

// Variants whose application has started and not ended.
std::unordered_set<const a_variant *> variants_applying;

// Where each id stands in a variants array, by the id's name, made on first
// use so that long settings against many variants are not searched
// pairwise.  Ids are symbols, and symbols are equal when their names are;
// an array holding another kind of id is searched one by one.  Variants
// before settled are all applied; a variant once applied stays so.
struct variant_ids {
    bool symbols_only = true;
    std::unordered_map<std::string, std::vector<int>> positions;
    int settled = 0;
};
std::unordered_map<const a_variant *, variant_ids> variant_id_index;

variant_ids &ids_of(const a_variant *variants)
{
    auto found = variant_id_index.find(variants);
    if (found != variant_id_index.end())
        return found->second;
    variant_ids &ids = variant_id_index[variants];
    for (int i = 0; variants[i].id != lispnil; ++i) {
        if (symbolp(variants[i].id))
            ids.positions[c_string(variants[i].id)].push_back(i);
        else
            ids.symbols_only = false;
    }
    return ids;
}

// A variant's clause may include a module with settings, whose variants may
// do the same: such nesting stops at this depth, well before the stack does.
constexpr int MAX_VARIANT_NESTING = 100;
int variant_nesting = 0;
bool variant_nesting_warned = false;

void apply_variant(a_module *module, a_variant *variant, a_obj *values);

// Clauses that include their module several times with further settings
// multiply the work without going deeper, so variant applications are also
// counted against one budget, and so are the list cells that the forms of
// the load build. Both are set afresh when the outermost load, module read
// or variant setting starts; the ones inside share them.
int variant_applications = 0;
bool variant_budget_warned = false;
int variant_budget_users = 0;

struct variant_budget_scope {
    variant_budget_scope()
    {
        if (variant_budget_users++ == 0) {
            variant_applications = 0;
            variant_budget_warned = false;
            start_load_list_budget();
        }
        begin_area_forms();
    }
    ~variant_budget_scope()
    {
        end_area_forms();
        if (--variant_budget_users == 0)
            end_load_list_budget();
    }
    variant_budget_scope(const variant_budget_scope &) = delete;
    variant_budget_scope &operator=(const variant_budget_scope &) = delete;
};

// The one place where loading keeps the reader's state and gives it back.
// A module, a base module, a game description or a variant's clauses are
// read as forms of their own module; afterwards the form that asked for
// them is current again, with its line counters and comment depth.  The
// module stays as the loaded one left it only when none was current before
// (the top-level load).  A conditional region left open at the end of a
// loaded module goes on into the form that loaded it, as it always has.
class reader_state_kept {
  public:
    reader_state_kept() : saved_(reader_state) {}
    ~reader_state_kept()
    {
        if (saved_.module != nullptr)
            reader_state.module = saved_.module;
        reader_state.commentdepth = saved_.commentdepth;
        reader_state.start_line = saved_.start_line;
        reader_state.end_line = saved_.end_line;
    }
    reader_state_kept(const reader_state_kept &) = delete;
    reader_state_kept &operator=(const reader_state_kept &) = delete;

  private:
    a_reader_state saved_;
};

}  // namespace

char *moduledesigbuf = moduledesig_space;

// Registry.

void clear_game_modules()
{
    modulelist = nullptr;
    mainmodule = nullptr;
    modules_by_name.clear();
    modules_made_unnamed.clear();
    included_modules.clear();
    variant_id_index.clear();
    variant_applications = 0;
    variant_budget_warned = false;
}

a_module *create_game_module(const char *name)
{
    a_module *module = static_cast<a_module *>(xmalloc(sizeof(a_module)));
    module_records.push_back(module);
    copy_module(module, nullptr);
    module->name = copy_game_text(name != nullptr ? name : "");
    module->next = modulelist;
    modulelist = module;
    module_entry entry = {++modules_made, module};
    if (module->name[0] == '\0')
        modules_made_unnamed.push_back(entry);
    else
        modules_by_name[module->name] = entry;
    return module;
}

a_module *create_file_module(const char *filename)
{
    a_module *module = create_game_module(nullptr);
    if (filename != nullptr)
        module->filename = copy_game_text(filename);
    return module;
}

a_module *find_game_module(const char *name)
{
    if (name == nullptr)
        return nullptr;
    // The first of modulelist with the name is the newest one made with it,
    // or a newer one that got it from its game-module form.
    const module_entry *found = nullptr;
    auto named = modules_by_name.find(name);
    if (named != modules_by_name.end() && has_name(named->second.module, name))
        found = &named->second;
    for (const module_entry &entry : modules_made_unnamed)
        if (has_name(entry.module, name) && (found == nullptr || entry.serial > found->serial))
            found = &entry;
    return found != nullptr ? found->module : nullptr;
}

a_module *get_game_module(const char *name)
{
    a_module *module = find_game_module(name);
    if (module == nullptr)
        module = create_game_module(name);
    return module;
}

a_module *add_game_module(const char *name, a_module *includer)
{
    a_module *module = get_game_module(name);
    if (includer != nullptr && included_modules.insert(module).second) {
        if (includer->includes == nullptr)
            includer->includes = module;
        else
            includer->last_include->next_include = module;
        includer->last_include = module;
    }
    return module;
}

// Loading.

void load_game_module(a_module *module, int warn)
{
    if (module == nullptr)
        return;
    // Default base modules may name each other or the module itself; a
    // module already being loaded is refused like an open one.
    for (a_module *m : modules_loading) {
        if (m == module) {
            if (warn)
                init_warning("Module \"%s\" is already open, ignoring attempt to reopen",
                             text_or_empty(module->name));
            return;
        }
    }
    variant_budget_scope budget;
    // The module's forms become the current ones while it is read; the
    // form that asked for it (an include) is current again afterwards.
    reader_state_kept kept;
    modules_loading.push_back(module);
    load_game_module_body(module, warn);
    assert(!modules_loading.empty() && modules_loading.back() == module);
    modules_loading.pop_back();
}

namespace {

void load_game_module_body(a_module *module, int warn)
{
    if (numutypes == 0) {
        // A file named for the game that does not begin with a module form
        // holds no saved game; the start-up names it as such.
        if (!load_game_description(module) && !empty_text(module->filename) &&
            module == mainmodule && description_file_found)
            init_warning("The file \"%s\" holds no saved game: it does not begin with a "
                         "game-module form",
                         module->filename);
        if (!empty_text(module->default_base_module))
            load_game_module(get_game_module(module->default_base_module), 1);
    }
    if (!open_module(module, warn))
        return;
    if (module->file != nullptr) {
        int ch = getc(module->file);
        if (ch != EOF)
            ungetc(ch, module->file);
        if (ch == 'P')
            init_error("\"%s\" is probably an obsolete Pelko file; in any case, "
                       "it cannot be used.",
                       !empty_text(module->filename) ? module->filename
                                                     : text_or_empty(module->name));
    }
    read_forms(module);
    close_module(module);
    module->loaded = 1;
    if (g_turn() > 0)
        midturnrestore = 1;
    if (g_random_state() >= 0)
        init_xrandom(g_random_state());
}

}  // namespace

int load_game_description(a_module *module)
{
    if (module == nullptr || module->open)
        return 0;
    reader_state_kept kept;
    description_file_found = false;
    if (!open_module(module, 0))
        return 0;
    description_file_found = module->file != nullptr;
    a_obj *form;
    if (module->file != nullptr) {
        form = read_form(module->file, &module->start_line, &module->end_line);
    } else {
        const char *rest = module->contents_pos;
        form = read_form_from_string(rest, &module->start_line, &module->end_line,
                                     &rest);
        module->contents_pos = const_cast<char *>(rest);
    }
    if (consp(form) && symbolp(car(form))
        && keyword_code(c_string(car(form))) == K_GAME_MODULE) {
        // Warnings about the description name this module.
        curmodule = module;
        interp_game_module(form, module);
        close_module(module);
        return 1;
    }
    close_module(module);
    return 0;
}

void load_default_game()
{
    const char *name = standard_game_name;
    if (mainmodule != nullptr && !empty_text(mainmodule->default_base_module))
        name = mainmodule->default_base_module;
    a_module *module = get_game_module(name);
    if (mainmodule == nullptr)
        mainmodule = module;
    load_game_description(module);
    if (!empty_text(module->default_base_module))
        load_game_module(get_game_module(module->default_base_module), 1);
    load_game_module(module, 1);
}

void load_base_module(a_module *module)
{
    if (module == nullptr || empty_text(module->base_module))
        return;
    const char *basename = module->base_module;
    a_module *base = find_game_module(basename);
    if (base == nullptr)
        base = add_game_module(basename, module);
    if (base->loaded) {
        if (Debug)
            debug_printf("Base module `%s' already loaded.\n", basename);
        return;
    }
    if (Debug)
        debug_printf("Loading base module `%s' ...\n", basename);
    load_game_module(base, 0);
    if (Debug)
        debug_printf("... Done loading `%s'.\n", basename);
}

namespace {

bool has_directory_part(const char *filename) { return strchr(filename, '/') != nullptr; }

// open_module, looking for the file as a networked game does or as a game
// alone does: only a game alone looks in the current directory for a plain
// name.  A file name with a directory part came from this copy's own
// command line (a name from another copy is a plain one) and is looked for
// where it leads, as a game alone looks for it, networked or not.
int open_module_looking(a_module *module, int warn, bool networked)
{
    if (module == nullptr)
        return 0;
    const char *name = text_or_empty(module->name);
    if (module->open) {
        if (warn)
            init_warning("Module \"%s\" is already open, ignoring attempt to reopen",
                         name);
        return 0;
    }
    if (module->loaded) {
        if (warn)
            init_warning("Module \"%s\" is already loaded, ignoring attempt to reload",
                         name);
        return 0;
    }
    module->start_line = 1;
    module->end_line = 1;
    if (module->contents != nullptr) {
        module->contents_pos = module->contents;
        if (Debug)
            debug_printf("Reading module \"%s\" from string ...\n", name);
        module->open = 1;
        return 1;
    }
    FILE *fp = nullptr;
    if (!empty_text(module->filename)) {
        const char *filename = module->filename;
        if (!networked || has_directory_part(filename))
            fp = open_regular_file(filename);
        if (fp == nullptr)
            fp = open_regular_file(make_pathname(game_homedir(), filename, nullptr));
        for (a_library_path *p = pelko_libs; fp == nullptr && p != nullptr; p = p->next)
            fp = open_regular_file(make_pathname(p->path, filename, nullptr));
        if (fp != nullptr && Debug)
            debug_printf("Reading module \"%s\" from saved game file \"%s\" ...\n",
                         name, filename);
    }
    // A module is looked for by name only when the name is a plain file
    // name; anything else could reach outside the searched directories.
    if (fp == nullptr && !empty_text(module->name) && is_plain_file_name(module->name)) {
        if (!networked) {
            fp = open_regular_file(make_pathname(nullptr, name, "g"));
            if (fp == nullptr)
                fp = open_regular_file(make_pathname(nullptr, name, nullptr));
        }
        for (a_library_path *p = pelko_libs; fp == nullptr && p != nullptr; p = p->next)
            fp = open_regular_file(make_pathname(p->path, name, "g"));
        for (a_library_path *p = pelko_libs; fp == nullptr && p != nullptr; p = p->next)
            fp = open_regular_file(make_pathname(p->path, name, nullptr));
        if (fp != nullptr && Debug)
            debug_printf("Reading module \"%s\" from the library ...\n", name);
    }
    if (fp == nullptr) {
        if (warn && !empty_text(module->filename)) {
            // Name the file and every place it was looked for.
            std::string places;
            auto add_place = [&places](const std::string &place) {
                places += places.empty() ? "" : ", ";
                places += place;
            };
            if (!networked || has_directory_part(module->filename))
                add_place("the current directory");
            add_place("the home directory \"" + std::string(game_homedir()) + "\"");
            for (a_library_path *p = pelko_libs; p != nullptr; p = p->next)
                add_place("the library \"" + std::string(p->path) + "\"");
            init_warning("Can't find the file \"%s\"; looked in %s", module->filename,
                         places.c_str());
        } else if (warn) {
            if (!empty_text(module->name))
                init_warning("Can't find module \"%s\" anywhere", name);
            else
                init_warning("Can't find unnamed module anywhere");
        }
        return 0;
    }
    module->file = fp;
    module->open = 1;
    return 1;
}

}  // namespace

int open_module(a_module *module, int warn)
{
    return open_module_looking(module, warn, networked_game());
}

int find_module(a_module *module, bool networked, int warn)
{
    if (module == nullptr)
        return 0;
    if (module->open || module->loaded)
        return 1;
    if (!open_module_looking(module, warn, networked))
        return 0;
    close_module(module);
    return 1;
}

void read_forms(a_module *module)
{
    if (module == nullptr || !module->open)
        return;
    variant_budget_scope budget;
    // The module is one source of warnings: its repeats are counted.
    warning_source_scope source;
    const char *name = text_or_empty(module->name);
    if (Debug)
        debug_printf("Trying to read a new format file \"%s\"...\n", name);
    while (module->open) {
        a_obj *form;
        if (module->file != nullptr) {
            form = read_form(module->file, &module->start_line, &module->end_line);
        } else if (module->contents_pos != nullptr) {
            const char *rest = module->contents_pos;
            form = read_form_from_string(rest, &module->start_line, &module->end_line,
                                         &rest);
            module->contents_pos = const_cast<char *>(rest);
        } else {
            break;
        }
        if (form == lispeof)
            break;
        ++module->forms_read;
        if (interp_form(module, form))
            ++module->forms_taken;
    }
    end_printing_forms();
    if (Debug)
        debug_printf("... Done reading \"%s\".\n", name);
}

void close_module(a_module *module)
{
    if (module == nullptr)
        return;
    module->contents_pos = nullptr;
    if (module->file != nullptr)
        fclose(module->file);
    module->file = nullptr;
    module->open = 0;
}

int load_side_config(a_side *) { return 0; }

// Variants.

void set_variant_value(int index, int first, int second, int third)
{
    int count = mainmodule != nullptr ? count_variants(mainmodule->variants) : 0;
    if (index < 0 || index >= count) {
        run_warning("Variant index %d out of range, ignoring", index);
        return;
    }
    a_variant *variant = &mainmodule->variants[index];
    variant->newvalues[0] = first;
    variant->newvalues[1] = second;
    variant->newvalues[2] = third;
}

void do_module_variants(a_module *module, a_obj *settings, int validate)
{
    if (module == nullptr || module->variants == nullptr)
        return;
    variant_budget_scope budget;
    if (variant_nesting == 0)
        variant_nesting_warned = false;
    if (variant_nesting >= MAX_VARIANT_NESTING) {
        if (!variant_nesting_warned)
            read_warning("Variants nested more than %d deep, ignoring", MAX_VARIANT_NESTING);
        variant_nesting_warned = true;
        return;
    }
    ++variant_nesting;
    int applied = 0;
    for (a_obj *rest = settings; consp(rest); rest = cdr(rest)) {
        a_obj *setting = car(rest);
        int matched = 0;
        // A clause applied below may give the module other variants, or none.
        a_variant *variants = module->variants;
        if (consp(setting) && variants != nullptr) {
            const variant_ids &ids = ids_of(variants);
            if (ids.symbols_only) {
                auto found = symbolp(car(setting)) ? ids.positions.find(c_string(car(setting)))
                                                   : ids.positions.end();
                if (found != ids.positions.end()) {
                    for (int i : found->second)
                        do_one_variant(module, &variants[i], cdr(setting));
                    matched = 1;
                }
            } else {
                for (a_variant *v = variants; v->id != lispnil; ++v) {
                    if (equal(v->id, car(setting))) {
                        do_one_variant(module, v, cdr(setting));
                        matched = 1;
                    }
                }
            }
            if (matched)
                applied = 1;
        }
        if (!matched)
            read_warning("Mystifying variant");
    }
    a_variant *variants = module->variants;
    if (variants != nullptr) {
        variant_ids &ids = ids_of(variants);
        while (variants[ids.settled].id != lispnil && variants[ids.settled].used)
            ++ids.settled;
        for (a_variant *v = &variants[ids.settled]; v->id != lispnil; ++v) {
            if (!v->used) {
                do_one_variant(module, v, lispnil);
                applied = 1;
            }
        }
    }
    --variant_nesting;
    if (applied && validate)
        check_game_validity();
}

void do_one_variant(a_module *module, a_variant *variant, a_obj *values)
{
    if (variant == nullptr)
        return;
    // A clause may include the module again with a setting of this same
    // variant; applying it again inside itself would never end.
    if (variants_applying.count(variant) != 0)
        return;
    if (variant_applications >= max_variant_applications) {
        if (!variant_budget_warned)
            read_warning("More than %d variant applications in one load, ignoring the rest",
                         max_variant_applications);
        variant_budget_warned = true;
        return;
    }
    ++variant_applications;
    variants_applying.insert(variant);
    // The variant's clauses are forms of its module; what comes after them
    // belongs to the calling form again, when there is one.
    {
        reader_state_kept kept;
        apply_variant(module, variant, values);
    }
    variants_applying.erase(variant);
    variant->used = 1;
}

namespace {

void apply_variant(a_module *module, a_variant *variant, a_obj *values)
{
    const char *idname = symbolp(variant->id) ? c_string(variant->id) : "";
    if (Debug) {
        if (values != lispnil)
            print_into_readerrbuf(values);
        else
            snprintf(reader_error_buffer(), READERRBUF_SIZE, "%d %d %d",
                     variant->newvalues[0], variant->newvalues[1],
                     variant->newvalues[2]);
        debug_printf("Module %s variant %s being set to `%s'\n", module_desig(module),
                     idname, readerrbuf);
    }
    int code = keyword_code(idname);
    if (const a_standard_variant *standard = standard_variant_row(code)) {
        int value = variant_value(values, 0, variant->newvalues[0]);
        variant->hasintvalue = 1;
        variant->intvalue = value;
        standard->set(value);
        return;
    }
    switch (code) {
    case K_WORLD_SIZE: {
        int width = variant_value(values, 0, variant->newvalues[0]);
        int height = variant_value(values, 1, variant->newvalues[1]);
        int circumference = variant_value(values, 2, variant->newvalues[2]);
        if (width > 0 && height > 0)
            set_area_shape(width, height, 1);
        set_world_circumference(circumference);
        break;
    }
    case K_REAL_TIME: {
        int forgame = variant_value(values, 0, variant->newvalues[0]);
        int perside = variant_value(values, 1, variant->newvalues[1]);
        int perturn = variant_value(values, 2, variant->newvalues[2]);
        if (forgame > 0)
            set_g_rt_for_game(forgame);
        if (perside > 0)
            set_g_rt_per_side(perside);
        if (perturn > 0)
            set_g_rt_per_turn(perturn);
        break;
    }
    default: {
        int value = variant_value(values, 0, variant->newvalues[0]);
        variant->hasintvalue = 1;
        variant->intvalue = value;
        for (a_obj *rest = variant->cases; consp(rest); rest = cdr(rest)) {
            a_obj *clause = car(rest);
            if (!consp(clause))
                continue;
            a_obj *test = eval(car(clause));
            if (numberp(test) && c_number(test) == value) {
                for (a_obj *forms = cdr(clause); consp(forms); forms = cdr(forms))
                    interp_form(module, car(forms));
            }
        }
        end_printing_forms();
        break;
    }
    }
}

}  // namespace

// Records, designations and file names.

void copy_module(a_module *dst, a_module *src)
{
    assert(dst != nullptr);
    char *name = dst->name;
    a_module *next = dst->next;
    a_module *includes = dst->includes;
    a_module *last_include = dst->last_include;
    a_module *next_include = dst->next_include;
    if (src != nullptr) {
        *dst = *src;
        if (empty_text(src->original_module)) {
            dst->original_module = src->name;
            // Variants a saved game gives as the original ones stay, even
            // when its module had no name to give as the original.
            if (src->original_variants == nullptr || src->original_variants[0].id == nullptr
                || src->original_variants[0].id == lispnil)
                dst->original_variants = src->variants;
            dst->original_version = src->version;
        }
        dst->contents = nullptr;
        dst->contents_pos = nullptr;
        dst->file = nullptr;
        dst->open = 0;
        dst->loaded = 0;
        dst->forms_read = 0;
        dst->forms_taken = 0;
    } else {
        memset(static_cast<void *>(dst), 0, sizeof(a_module));
        dst->instructions = lispnil;
        dst->notes = lispnil;
        dst->design_notes = lispnil;
        dst->start_line = 1;
        dst->end_line = 1;
    }
    dst->name = name;
    dst->next = next;
    dst->includes = includes;
    dst->last_include = last_include;
    dst->next_include = next_include;
}

int reshape_the_output(a_module *module)
{
    if (module == nullptr || !module->maybe_reshape)
        return 0;
    int width = area.width;
    int height = area.height;
    if (module->subarea_width != width || module->subarea_height != height
        || module->subarea_x != 0 || module->subarea_y != 0
        || module->scaled_width != width || module->scaled_height != height
        || module->out_x != 0 || module->out_y != 0
        || module->final_width != width || module->final_height != height
        || module->final_circumference != world.circumference)
        return 1;
    return 0;
}

char *module_desig(a_module *module)
{
    moduledesigbuf[0] = '\0';
    if (module == nullptr) {
        tprintf(moduledesigbuf, MODULE_DESIG_SIZE, "no module");
        return moduledesigbuf;
    }
    tprintf(moduledesigbuf, MODULE_DESIG_SIZE, "module %s (%s)",
            text_or_empty(module->name),
            module->title != nullptr ? module->title : "no title");
    return moduledesigbuf;
}

char *saved_game_filename()
{
    // The module's name becomes part of a file name in the home directory:
    // keep it there.
    std::string name = mainmodule != nullptr ? text_or_empty(mainmodule->name) : "";
    for (char &ch : name)
        if (ch == '/' || ch == '\\')
            ch = '_';
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    char buf[BUFSIZE + 1];
    snprintf(buf, sizeof buf, "%s-%d.plk", name.c_str(), g_turn());
    return game_filename("PELKOSAVEFILE", buf);
}

char *checkpoint_filename(int turn)
{
    char buf[BUFSIZE + 1];
    snprintf(buf, sizeof buf, "check%d.plk", turn);
    return game_filename(nullptr, buf);
}

char *statistics_filename() { return game_filename("PELKOSTATSFILE", "PelkoStats.txt"); }

char *preferences_filename()
{
    return game_filename("PELKOPREFERENCES", "PelkoPrefs.txt");
}

// Type lists.

int lazy_bind(a_obj *symbol)
{
    if (!symbolp(symbol))
        return 0;
    const char *name = c_string(symbol);
    const a_typekind *kind = nullptr;
    for (const a_typekind &desc : typekinds)
        if (strcmp(desc.list_symbol, name) == 0)
            kind = &desc;
    if (kind == nullptr)
        return 0;
    a_obj *list = lispnil;
    for (int i = *kind->count - 1; i >= 0; --i)
        list = cons(kind->make_object(i), list);
    setq(symbol, list);
    return 1;
}

// Reset.

void reset_module()
{
    for (a_module *module : module_records) {
        free(module->contents);
        free(module);
    }
    module_records.clear();
    description_file_found = false;
    module_records.shrink_to_fit();
    modulelist = nullptr;
    mainmodule = nullptr;
    moduledesig_space[0] = '\0';
    moduledesigbuf = moduledesig_space;
    std::unordered_map<std::string, module_entry>().swap(modules_by_name);
    std::vector<module_entry>().swap(modules_made_unnamed);
    modules_made = 0;
    std::unordered_set<const a_module *>().swap(included_modules);
    std::vector<a_module *>().swap(modules_loading);
    std::unordered_set<const a_variant *>().swap(variants_applying);
    std::unordered_map<const a_variant *, variant_ids>().swap(variant_id_index);
    variant_nesting = 0;
    variant_nesting_warned = false;
    variant_applications = 0;
    variant_budget_warned = false;
    variant_budget_users = 0;
}
