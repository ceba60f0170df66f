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
// old one stood.  A save that fails says so, with the path and why.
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

// Why a save was not written when the system gave no error of its own.
const char reason_not_regular[] = "Not a regular file";
const char reason_no_file_name[] = "The path names no file";
const char reason_value_cut[] = "A value could not be written whole";
const char reason_no_game[] = "There is no game to write";

// One save file in the making.  Its stream writes through this record, so
// that the system's error of the first write that fails is kept.
class save_file {
  public:
    // Opens a fresh temporary file beside path; null when path names
    // something that is not a regular file or nothing can be made there.
    FILE *open(const char *path)
    {
        struct stat st;
        bool exists = lstat(path, &st) == 0;
        if (exists && !S_ISREG(st.st_mode))
            return refuse(S_ISDIR(st.st_mode) ? system_reason(EISDIR) : reason_not_regular);
        target_ = path;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp_ = target_ + ".tmp-" + std::to_string((long)getpid()) + "-"
                    + std::to_string(++temp_serial);
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                return refuse(system_reason(errno));
            }
            // A save put in place of an older one keeps that one's
            // permissions, so that a private save stays private.
            if (exists && fchmod(fd_, st.st_mode & 07777) != 0)
                return discard(system_reason(errno));
            fp_ = fopencookie(this, "w", {nullptr, write_out, nullptr, close_out});
            if (fp_ == nullptr)
                return discard(system_reason(errno));
            return fp_;
        }
        return refuse(system_reason(EEXIST));
    }

    // Closes the file and, when it was written whole, puts it in place of
    // the target; on any failure the temporary file goes and the target
    // stays as it was.
    bool finish(bool whole)
    {
        if (fp_ == nullptr)
            return false;
        // A write that failed has said why; otherwise a value was cut.
        if (!whole || ferror(fp_) != 0)
            fail(reason_value_cut);
        if (fflush(fp_) != 0)
            fail(system_reason(errno));
        if (reason_ == nullptr && fsync(fd_) != 0)
            fail(system_reason(errno));
        if (fclose(fp_) != 0)
            fail(system_reason(errno));
        fp_ = nullptr;
        if (reason_ == nullptr && rename(temp_.c_str(), target_.c_str()) != 0)
            fail(system_reason(errno));
        if (reason_ != nullptr)
            unlink(temp_.c_str());
        return reason_ == nullptr;
    }

    // Why the file could not be made or written: a static text.
    const char *reason() const { return reason_ != nullptr ? reason_ : ""; }

  private:
    // Keeps the first reason only: what failed first is what went wrong.
    void fail(const char *reason)
    {
        if (reason_ == nullptr)
            reason_ = reason;
    }

    FILE *refuse(const char *reason)
    {
        fail(reason);
        return nullptr;
    }

    // Closes and removes the temporary file made before the failure.
    FILE *discard(const char *reason)
    {
        fail(reason);
        ::close(fd_);
        fd_ = -1;
        unlink(temp_.c_str());
        return nullptr;
    }

    static ssize_t write_out(void *cookie, const char *buf, size_t size)
    {
        auto *file = static_cast<save_file *>(cookie);
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(file->fd_, buf + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                file->fail(system_reason(n < 0 ? errno : EIO));
                return -1;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    static int close_out(void *cookie)
    {
        auto *file = static_cast<save_file *>(cookie);
        int closed = ::close(file->fd_);
        file->fd_ = -1;
        if (closed != 0)
            file->fail(system_reason(errno));
        return closed;
    }

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    FILE *fp_ = nullptr;
    const char *reason_ = nullptr;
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
    int saved = write_entire_game_state_quietly(path);
    if (!saved)
        report_save_failure(path);
    return saved;
}

int write_entire_game_state_quietly(const char *path)
{
    // A networked game's save is made by one copy alone, and an event
    // recorded on that copy only could start its scorekeepers and no
    // other's.
    if (save_is_announced() && !networked_game())
        record_event(H_GAME_SAVED, -1);
    return write_game_state_sections(path);
}

void report_save_failure(const char *path)
{
    // The fatal handler says it itself, with nothing but write(2).
    if (fatal_signal_caught())
        return;
    const std::string shown = console_text(path);
    std::string line(shown.size() + 256, '\0');
    line.resize(save_failure_line(line.data(), line.size(), shown.c_str(), save_failure_reason()));
    fprintf(stderr, "%s\n", line.c_str());
    fflush(stderr);
    if (save_is_announced())
        notify_all("%s", line.c_str());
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
    // A module that cannot be written notes why, as a failed save.
    auto refused = [](const char *reason) {
        note_save_failure(reason);
        return 0;
    };
    if (module == nullptr)
        return refused(reason_no_game);
    bool named = !empty_text(module->filename);
    if (!named && tmprid == 0)
        return refused(reason_no_file_name);
    save_file file;
    FILE *fp = nullptr;
    bool to_file = named && !empty_text(path);
    if (to_file)
        fp = file.open(path);
    if (fp == nullptr && tmprid <= 0)
        return refused(to_file ? file.reason() : reason_no_file_name);
    int whole = write_module_sections(module, fp);
    if (fp != nullptr)
        return file.finish(whole != 0) ? 1 : refused(file.reason());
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
