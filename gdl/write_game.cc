// The frame of a saved game: the whole-game save with its spare module, the
// safe replacement of the save file, the fixed order of the sections, and
// the module header with its variants.  The sections themselves live in
// write_tables.cc (types, tables, globals, scorekeepers), write_area.cc
// (world, area, doctrines, the side frame), write_side.cc and
// write_unit.cc.
//
// A save file is written beside its target under a temporary name and put
// in place by a rename only when every write, the flush and the close went
// well, so a failed save never leaves a damaged or shortened file where the
// old one stood.
#include "gdl/write.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/net.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"

namespace {

// The module every whole-game save writes through, and whether it was
// made yet.
a_module spare_module_record;
bool spare_module_made = false;
// The name of the spare module when it is not a copy.
const char spare_module_name[] = "spare module";

// find_name's answer, kept until the next call, and the spare module's
// file name, kept until the next save.
std::string found_name;
std::string spare_file_name;

// The longest part of a path that find_name looks at.
constexpr size_t find_name_cut = 8191;

// Temporary names made in this process, so that two saves never pick the
// same one.
unsigned long temp_serial = 0;

// One save file in the making.
class save_file {
  public:
    // Opens a fresh temporary file beside path; null when path names
    // something that is not a regular file or nothing can be made there.
    FILE *open(const char *path)
    {
        struct stat st;
        bool exists = lstat(path, &st) == 0;
        if (exists && !S_ISREG(st.st_mode))
            return nullptr;
        target_ = path;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp_ = target_ + ".tmp-" + std::to_string((long)getpid()) + "-"
                    + std::to_string(++temp_serial);
            int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return nullptr;
            }
            // A save put in place of an older one keeps that one's
            // permissions, so that a private save stays private.
            if (exists && fchmod(fd, st.st_mode & 07777) != 0) {
                close(fd);
                unlink(temp_.c_str());
                return nullptr;
            }
            fp_ = fdopen(fd, "w");
            if (fp_ == nullptr) {
                close(fd);
                unlink(temp_.c_str());
            }
            return fp_;
        }
        return nullptr;
    }

    // Closes the file and, when it was written whole, puts it in place of
    // the target; on any failure the temporary file goes and the target
    // stays as it was.
    bool finish(bool whole)
    {
        if (fp_ == nullptr)
            return false;
        bool ok = whole && ferror(fp_) == 0;
        if (fflush(fp_) != 0)
            ok = false;
        if (ok && fsync(fileno(fp_)) != 0)
            ok = false;
        if (fclose(fp_) != 0)
            ok = false;
        fp_ = nullptr;
        if (ok && rename(temp_.c_str(), target_.c_str()) != 0)
            ok = false;
        if (!ok)
            unlink(temp_.c_str());
        return ok;
    }

  private:
    std::string target_;
    std::string temp_;
    FILE *fp_ = nullptr;
};

bool empty_text(const char *text) { return text == nullptr || text[0] == '\0'; }

// True when a variant list holds at least one variant.
bool has_variants(const a_variant *variants)
{
    return variants != nullptr && variants[0].id != nullptr && variants[0].id != lispnil;
}

// " (KEYWORD VARIANT...)" on a line of its own.
void write_variants_binding(const char *keyword, a_variant *variants)
{
    if (!has_variants(variants))
        return;
    space_form();
    start_form(keyword);
    write_variants(variants);
    end_form();
    newline_form();
    space_form();
}

void write_module_header(a_module *module)
{
    start_form("game-module");
    add_to_form(printed_string(module->name).c_str());
    if (module->def_all) {
        newline_form();
        space_form();
        write_str_prop("title", module->title, "", 0, 1);
        write_str_prop("blurb", module->blurb, "", 0, 1);
        write_str_prop("picture-name", module->picture_name, "", 0, 1);
        write_str_prop("base-module", module->base_module, "", 0, 1);
        write_str_prop("default-base-module", module->default_base_module, "", 0, 1);
        write_str_prop("base-game", module->base_game, "", 0, 1);
        write_str_prop("filename", module->filename, "", 0, 1);
        write_str_prop("version", module->version, "", 0, 1);
        write_variants_binding("variants", module->variants);
        write_str_prop("original-module", module->original_module, "", 0, 1);
        write_variants_binding("original-variants", module->original_variants);
    }
    end_form();
    newline_form();
}

// (game-module (KEYWORD VALUE)) for a text value that is not empty.
void write_module_text(const char *keyword, a_obj *value)
{
    if (value == nullptr || value == lispnil)
        return;
    start_form("game-module");
    space_form();
    start_form(keyword);
    space_form();
    add_obj_to_form(value);
    end_form();
    end_form();
    newline_form();
}

// (set create-units-from-specs N) on a line of its own.
void write_create_units_flag(int value)
{
    start_form("set");
    add_to_form("create-units-from-specs");
    add_num_to_form(value);
    end_form();
    newline_form();
}

a_module *spare_module()
{
    if (!spare_module_made)
        init_write();
    return &spare_module_record;
}

// Whether the save may record its own event and tell the sides.
bool save_is_announced() { return !memory_exhausted && !debugging_state_sync; }

}  // namespace

void init_write()
{
    copy_module(&spare_module_record, nullptr);
    spare_module_record.name = const_cast<char *>(spare_module_name);
    spare_module_made = true;
}

const char *find_name(const char *path)
{
    std::string text = path != nullptr ? path : "";
    if (text.size() > find_name_cut)
        text.resize(find_name_cut);
    size_t cut = text.find_last_of("/:\\");
    if (cut != std::string::npos)
        text.erase(0, cut + 1);
    size_t first = text.find_first_not_of('.');
    text.erase(0, first == std::string::npos ? text.size() : first);
    found_name = text;
    return found_name.c_str();
}

int write_entire_game_state(const char *path)
{
    // A networked game's save is made by one copy alone, and an event
    // recorded on that copy only could start its scorekeepers and no
    // other's.
    if (save_is_announced() && !networked_game())
        record_event(H_GAME_SAVED, -1);
    return write_game_state_sections(path);
}

int write_game_state_sections(const char *path)
{
    xmalloc_warnings = 1;
    a_module *spare = spare_module();
    copy_module(spare, mainmodule);
    spare->name = mainmodule != nullptr ? mainmodule->name : nullptr;
    spare_file_name = find_name(path);
    spare->filename = spare_file_name.data();
    spare->version = nullptr;
    spare->variants = nullptr;
    spare->base_module = nullptr;
    spare->default_base_module = nullptr;
    spare->def_all = 1;
    spare->compress_tables = 1;
    spare->compress_layers = 1;
    int result = write_game_module(spare, path);
    xmalloc_warnings = 0;
    if (result) {
        gamestatesafe = 1;
        if (save_is_announced())
            notify_all("Game was saved to \"%s\".", path);
    }
    return result;
}

int write_game_module(a_module *module, const char *path)
{
    if (module == nullptr)
        return 0;
    bool named = !empty_text(module->filename);
    if (!named && tmprid == 0)
        return 0;
    save_file file;
    FILE *fp = nullptr;
    if (named && !empty_text(path))
        fp = file.open(path);
    if (fp == nullptr && tmprid <= 0)
        return 0;
    int whole = write_module_sections(module, fp);
    if (fp != nullptr)
        return file.finish(whole != 0) ? 1 : 0;
    flush_write();
    return whole;
}

int write_module_sections(a_module *module, FILE *fp)
{
    write_output = fp;
    restart_writing();
    bool all = module->def_all != 0;
    // Each section is written only while the writing goes well: after a
    // failed write nothing more is tried.
    auto section = [](bool wanted, const auto &write) {
        if (wanted && !write_stopped())
            write();
    };
    section(true, [&] { write_module_header(module); });
    section(all || module->def_types, [] { write_type_definitions(); });
    section(all || module->def_tables, [&] { write_tables(module->compress_tables); });
    section(all || module->def_globals, [] { write_globals(); });
    section(all || module->def_scoring, [] { write_scorekeepers(); });
    reshaping_output = reshape_the_output(module);
    reshaping_module = module;
    section(all || module->def_world, [] { write_world(); });
    section(all || module->def_areas, [&] { write_areas(module); });
    section(all || module->def_sides, [] { write_doctrines(); });
    section(all || module->def_sides, [&] { write_sides(module); });
    section(all || module->def_players, [] { write_players(); });
    section(all || module->def_units, [&] {
        // With units kept as specs the forms below would make no unit when
        // read back after the globals: they are read with creation on.
        bool specs_only = g_create_units() == 0;
        if (specs_only)
            write_create_units_flag(1);
        write_units(module);
        if (specs_only)
            write_create_units_flag(0);
    });
    section(all || module->def_history, [] { write_history(); });
    section(all, [] { write_namers(); });
    section(all, [] { write_image_families(); });
    section(true, [&] { write_module_text("instructions", module->instructions); });
    section(true, [&] { write_module_text("notes", module->notes); });
    section(true, [&] { write_module_text("design-notes", module->design_notes); });
    bool whole = !write_stopped();
    reshaping_output = 0;
    reshaping_module = nullptr;
    write_output = nullptr;
    return whole ? 1 : 0;
}

void write_variants(a_variant *variants)
{
    if (variants == nullptr)
        return;
    for (a_variant *var = variants; var->id != nullptr && var->id != lispnil; ++var) {
        space_form();
        add_char_to_form('(');
        const char *idname = symbolp(var->id) ? c_string(var->id) : "";
        if (!empty_text(var->name) && strcmp(var->name, idname) != 0) {
            add_text_to_form(printed_string(var->name).c_str());
            space_form();
        }
        add_obj_to_form(var->id);
        if (var->dflt != nullptr && var->dflt != lispnil) {
            space_form();
            add_obj_to_form(var->dflt);
        }
        for (a_obj *rest = var->cases; rest != nullptr && consp(rest); rest = cdr(rest)) {
            space_form();
            add_obj_to_form(car(rest));
        }
        end_form();
    }
}

void reset_write()
{
    spare_module_record = a_module{};
    spare_module_made = false;
    found_name.clear();
    found_name.shrink_to_fit();
    spare_file_name.clear();
    spare_file_name.shrink_to_fit();
    temp_serial = 0;
    restart_writing();
}
