// The checks behind the fuzz targets (see checks.h).  Every check starts a
// fresh game, so that one input cannot change what the next one meets, and
// describes a fault in words instead of stopping, so that the ordinary tests
// can run the same checks.
#include "fuzz/checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "fuzz/harness.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "text/help.h"
#include "text/nlang.h"
#include "turns/run2.h"
#include "ui/gif.h"
#include "ui/imf.h"
#include "ui/prefs.h"
#include "ui/ui.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace fuzz {

std::string read_file(const char *path)
{
    std::string out;
    if (FILE *fp = fopen(path, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
            out.append(buf, n);
        fclose(fp);
    }
    return out;
}

// Forms: print and read back
// --------------------------

namespace {

// The input as a file read from memory; the input outlives every read.
FILE *open_bytes(const uint8_t *data, size_t size)
{
    FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (fp == nullptr)
        abort();
    return fp;
}

}  // namespace

namespace {

// The printed text of a form, and whether the printer printed it whole (a
// printer that has to stop says so in a warning).
bool print_form(a_obj *form, std::string *out)
{
    size_t before = headless::reports().size();
    char *buf = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buf, &size);
    if (fp == nullptr)
        abort();
    fprintlisp(fp, form);
    fclose(fp);
    out->assign(buf, size);
    free(buf);
    return headless::reports().size() == before;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string round_trip(a_obj *form)
{
    std::string text;
    if (!print_form(form, &text))
        return "";
    const char *end = nullptr;
    size_t before = headless::reports().size();
    a_obj *again = read_form_from_string(text.c_str(), nullptr, nullptr, &end);
    if (again == lispeof || again == lispclosingparen)
        return "printed form does not read back\n" + text;
    if (headless::reports().size() != before)
        return "printed form reads back with a warning\n" + text;
    for (; *end != '\0'; ++end)
        if (!blank(*end))
            return "printed form reads back as more than one form\n" + text;
    if (!equal(form, again)) {
        std::string second;
        print_form(again, &second);
        return "printed form reads back different\n" + text + "\n--- read back as ---\n" + second;
    }
    return "";
}

}  // namespace

std::string check_read_form(const uint8_t *data, size_t size)
{
    fresh_game();
    if (size == 0)
        return "";
    FILE *fp = open_bytes(data, size);
    std::string fault;
    int start = 1, end = 1;
    for (;;) {
        a_obj *form = read_form(fp, &start, &end);
        if (form == lispeof)
            break;
        if (form == lispclosingparen)
            continue;
        fault = round_trip(form);
        if (!fault.empty())
            break;
    }
    fclose(fp);
    return fault;
}

// Cell layers: read, write, read again
// ------------------------------------

namespace {

// The cells of the layer being read, by cell_index, and the first cell the
// reader handed over outside the area.
std::vector<int64_t> cells;
std::string stored_outside;

void store(int x, int y, int value)
{
    if (!in_area(x, y)) {
        if (stored_outside.empty())
            stored_outside = "layer reader stores outside the area at " + std::to_string(x)
                             + "," + std::to_string(y);
        return;
    }
    cells[cell_index(x, y)] = value;
}

int fetch(int x, int y)
{
    return in_area(x, y) ? (int)cells[cell_index(x, y)] : 0;
}

struct clamp_range {
    int lo, hi;
};
// The writer's clamping ranges a spec can choose; lo > hi clamps nothing.
constexpr clamp_range ranges[] = {
    {1, 0}, {0, 63}, {0, 15}, {-1000, 1000}, {INT32_MIN, INT32_MAX}, {5, 5},
};

// The forms of text, in order, as one list.
a_obj *forms_of(const std::string &text)
{
    a_obj *head = lispnil, *tail = lispnil;
    const char *rest = text.c_str();
    for (;;) {
        a_obj *form = read_form_from_string(rest, nullptr, nullptr, &rest);
        if (form == lispeof)
            break;
        a_obj *cell = cons(form, lispnil);
        if (tail == lispnil)
            head = cell;
        else
            set_cdr(tail, cell);
        tail = cell;
    }
    return head;
}

std::string written_layer(int lo, int hi, int compress)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buf, &size);
    if (fp == nullptr)
        abort();
    write_output = fp;
    write_layer(fetch, lo, hi, compress);
    write_output = nullptr;
    fclose(fp);
    std::string text(buf, size);
    free(buf);
    return text;
}

std::string layer_round_trip(int width, int height, bool wraps, const clamp_range &range,
                             int compress, const std::string &text)
{
    fresh_game();
    const char *kind = wraps ? " (wrapping)" : " (hexagonal)";
    if (wraps)
        set_world_circumference(width);
    if (!set_area_shape(width, height, 0))
        return "area shape refused: " + std::to_string(width) + "x" + std::to_string(height);
    cells.assign((size_t)width * height, 0);
    stored_outside.clear();
    read_layer(forms_of(text), store);
    std::vector<int64_t> first = cells;
    std::string out = written_layer(range.lo, range.hi, compress);
    cells.assign((size_t)width * height, 0);
    read_layer(forms_of(out), store);
    if (!stored_outside.empty())
        return stored_outside + kind;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!in_area(x, y))
                continue;
            int64_t want = first[cell_index(x, y)];
            if (range.lo <= range.hi)
                want = want < range.lo ? range.lo : want > range.hi ? range.hi : want;
            int64_t got = cells[cell_index(x, y)];
            if (got != want)
                return "written layer reads back different" + std::string(kind) + ": cell "
                       + std::to_string(x) + "," + std::to_string(y) + " held "
                       + std::to_string(want) + " and reads back " + std::to_string(got)
                       + "\n" + out;
        }
    }
    return "";
}

}  // namespace

std::string check_layer_rows(const uint8_t *data, size_t size)
{
    if (size < 3) {
        fresh_game();
        return "";
    }
    int width = 3 + data[0] % 40;
    int height = 3 + data[1] % 40;
    const clamp_range &range = ranges[(data[2] & 0x7f) % (sizeof ranges / sizeof ranges[0])];
    int compress = (data[2] & 0x80) ? 0 : 1;
    std::string text = as_text(data + 3, size - 3);
    std::string fault = layer_round_trip(width, height, true, range, compress, text);
    if (!fault.empty())
        return fault;
    // A hexagon needs at least half its height in width.
    int hexwidth = 2 * width >= height ? width : (height + 1) / 2;
    return layer_round_trip(hexwidth, height, false, range, compress, text);
}

// Modules
// -------

namespace {


// Games whose cell layers, the area's and one picture per side, hold more
// cells than this are not saved back: every layer of the save walks the
// whole area, and reading it back patches every border and connection it
// writes, which on the largest areas takes longer than an input may.  The
// layer coding has a target of its own.
constexpr int64_t max_saved_layer_cells = (int64_t)1 << 21;


// The saved game every input of the saved-game target is spliced into.
const std::string &base_saved_game()
{
    static const std::string text = [] {
        std::string out;
        std::string path = std::string(PELKO_SOURCE_DIR) + "/fuzz/saved_game.g";
        if (FILE *fp = fopen(path.c_str(), "rb")) {
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
                out.append(buf, n);
            fclose(fp);
        }
        if (out.empty()) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            abort();
        }
        return out;
    }();
    return text;
}

uint32_t read_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

namespace {

// What a game read from a module goes through before play: its variants
// applied with their defaults, whether each unit's side controls it asked, and the
// scorekeepers run once as at the end of a turn.  False when an init error
// ended it.
bool play_a_little()
{
    try {
        do_module_variants(mainmodule, lispnil, 1);
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            side_controls_unit(unit->side, unit);
        init_scores();
        check_post_turn_scores();
    } catch (const headless::init_error_end &) {
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The calendar of the game read, as its date lines would use it: the date
// texts of the first turns and of the last, and the turns between the
// bounds of a random date.  A date text fits its 254 characters.  A
// calendar of no known form ends it as it would end the game.
std::string check_dates()
{
    try {
        for (int turn : {0, 1, 2, INT32_MAX}) {
            size_t length = strlen(absolute_date_string(turn));
            if (length > 254)
                return "the date text of turn " + std::to_string(turn) + " has "
                       + std::to_string(length) + " characters";
        }
        turns_between(g_initial_date_min(), g_initial_date_max());
    } catch (const headless::init_error_end &) {
    }
    return "";
}

// The help topics keep no state: the game topics, and those of the first
// type of each kind, each render the same text twice.
std::string check_help_topics()
{
    struct topic {
        const char *name;
        a_help_text_fn fn;
        int count;
    };
    const topic topics[] = {
        {"instructions", describe_instructions, 1}, {"game overview", describe_game_overview, 1},
        {"scoring", describe_scoring, 1},           {"modules", describe_game_modules, 1},
        {"game setup", describe_setup, 1},          {"world", describe_world, 1},
        {"unit type", describe_utype, numutypes},   {"material type", describe_mtype, nummtypes},
        {"terrain type", describe_ttype, numttypes}, {"advance type", describe_atype, numatypes},
    };
    for (const auto &[name, fn, count] : topics) {
        if (count < 1)
            continue;
        std::string texts[2];
        for (std::string &text : texts) {
            a_textbuffer buf;
            init_textbuffer(&buf);
            fn(0, name, &buf);
            text = finish_textbuffer(&buf);
            free_textbuffer(&buf);
        }
        if (texts[0] != texts[1])
            return std::string("the help topic \"") + name + "\" differs when rendered again";
    }
    return "";
}

}  // namespace

// Reads text as the main module through the form interpreter, then the
// game's validity check, as a module received over the network is read:
// form by form, its description first.  False when an init error ended the
// reading, as it would have ended the game.
bool read_as_module(const std::string &text, const char *name)
{
    a_module *module = get_game_module(name);
    free(module->contents);
    module->contents = copy_string(text.c_str());
    mainmodule = module;
    try {
        load_game_description(module);
        if (open_module(module, 1)) {
            read_forms(module);
            close_module(module);
        }
        check_game_validity();
    } catch (const headless::init_error_end &) {
        return false;
    }
    return true;
}

// Whatever a game read from text holds, it can be saved, and the save reads
// back on a fresh game.
std::string save_and_reload()
{
    if (int64_t{area.width} * area.height * (1 + numsides) > max_saved_layer_cells)
        return "";
    const char *path = "fuzzed-save.g";
    // A game holding a value too deep or too large to be written whole is
    // refused by the writer: there is no save to read back.
    if (write_entire_game_state(path) != 1)
        return write_stopped() ? "" : "the game read could not be saved";
    std::string saved = read_file(path);
    remove(path);
    if (saved.empty())
        return "the save of the game read is empty";
    fresh_game();
    if (!read_as_module(saved, "fuzzed-save")) {
        const auto &reports = headless::reports();
        return "the save of a game read whole ends in an init error: "
               + (reports.empty() ? std::string() : reports.back().text);
    }
    return "";
}

std::string check_module(const uint8_t *data, size_t size)
{
    fresh_game();
    if (!read_as_module(as_text(data, size), "fuzzed") || !play_a_little())
        return "";
    std::string fault = check_dates();
    if (fault.empty())
        fault = check_help_topics();
    if (!fault.empty())
        return fault;
    return save_and_reload();
}

std::string splice_saved_game(const uint8_t *data, size_t size)
{
    const std::string &base = base_saved_game();
    if (size < 8)
        return base;
    size_t at = read_u32(data) % (base.size() + 1);
    size_t cut = read_u32(data + 4) % (base.size() - at + 1);
    // Short cuts are the likely ones; a long one replaces the rest.
    if ((data[7] & 0x80) == 0)
        cut %= 256;
    std::string text = base.substr(0, at);
    text.append(reinterpret_cast<const char *>(data + 8), size - 8);
    text.append(base, at + cut, std::string::npos);
    return text;
}

std::string check_saved_game(const uint8_t *data, size_t size)
{
    std::string text = splice_saved_game(data, size);
    fresh_game();
    if (!read_as_module(as_text(reinterpret_cast<const uint8_t *>(text.data()), text.size()),
                        "fuzzed-save"))
        return "";
    return save_and_reload();
}

}  // namespace fuzz

// Image families and GIF pictures
// -------------------------------

namespace fuzz {

std::string check_gif(const uint8_t *data, size_t size)
{
    fresh_game();
    if (size == 0)
        return "";
    FILE *fp = open_bytes(data, size);
    a_file_image fimg{};
    int ok = read_gif_file_image(&fimg, fp);
    fclose(fp);
    std::string fault;
    if (ok) {
        int limit = 1 << last_gif_code_size();
        if (fimg.width < 1 || fimg.width > max_gif_side || fimg.height < 1 ||
            fimg.height > max_gif_side)
            fault = "picture of " + std::to_string(fimg.width) + "x" +
                    std::to_string(fimg.height) + " decoded";
        else if (fimg.pixels == nullptr || fimg.color_table == nullptr)
            fault = "picture decoded without pixels or colours";
        else if (fimg.transparent_count < 1 || fimg.transparent_count > 12)
            fault = "key of " + std::to_string(fimg.transparent_count) + " transparent colours";
        for (int64_t i = 0; fault.empty() && i < (int64_t)fimg.width * fimg.height; ++i)
            if (fimg.pixels[i] >= limit)
                fault = "pixel value " + std::to_string(fimg.pixels[i]) + " with codes of " +
                        std::to_string(last_gif_code_size()) + " bits";
    }
    image_data_free(fimg.pixels);
    release_color_table(fimg.color_table);
    return fault;
}

namespace {

// Most data bytes the images of one input may describe before the round
// trip is left out: writing them is what takes the time.
constexpr int64_t max_round_trip_image_bytes = (int64_t)2 << 20;

// Reads the image-family forms of a text on a fresh game; other forms are
// passed over.
void read_imf_forms(const std::string &text)
{
    fresh_game();
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (fp == nullptr)
        return;
    int start = 1, end = 1;
    for (;;) {
        a_obj *form = read_form(fp, &start, &end);
        if (form == lispeof)
            break;
        if (consp(form) && symbolp(car(form)) && strcmp(c_string(car(form)), "imf") == 0)
            interp_imf(form);
    }
    fclose(fp);
}

int64_t image_data_described()
{
    int64_t total = 0;
    for (int i = 0; i < numimages; ++i)
        for (a_image *img = images[i]->images; img != nullptr; img = img->next)
            total += ((int64_t)img->actual_w * 8 + 7) / 8 * img->actual_h +
                     2 * (((int64_t)img->width + 7) / 8 * img->height);
    return total;
}

std::string written_families()
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buf, &size);
    if (fp == nullptr)
        abort();
    for (int i = 0; i < numimages; ++i)
        write_imf(fp, images[i]);
    fclose(fp);
    std::string out(buf, size);
    free(buf);
    return out;
}

}  // namespace

namespace {

// Most families of one input that the display's lookups ask for.
constexpr int max_looked_up_families = 256;

// Writes bytes to a file of the scratch directory.
void write_scratch_file(const char *name, const std::string &bytes)
{
    FILE *fp = fopen(name, "wb");
    if (fp == nullptr)
        abort();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

// The input as a family file that an index names for every family it
// defines, for one it does not and for one whose file is nowhere; each is
// looked up as the display looks it up, three rounds over, its images and
// subimages converted in the first.  The file must be read once and each
// picture decoded at most once.
std::string check_display_lookups(const std::string &text, const std::vector<std::string> &names,
                                  bool convert)
{
    fresh_game();
    write_scratch_file("fuzz-families.imf", text);
    std::string index = "ImageFamilyName FileName\n";
    for (const std::string &name : names)
        index += name + " fuzz-families.imf\n";
    index += "fuzz-absent fuzz-families.imf\nfuzz-nowhere fuzz-nowhere.imf\n. .\n";
    write_scratch_file("imf.dir", index);
    std::vector<std::string> asked = names;
    asked.push_back("fuzz-absent");
    asked.push_back("fuzz-nowhere");
    int opened = 0;
    int64_t decodes = 0;
    std::string fault;
    for (int round = 0; round < 3 && fault.empty(); ++round) {
        for (const std::string &name : asked) {
            a_image_family *imf = get_generic_images(name.c_str());
            if (imf == nullptr || round > 0 || !convert)
                continue;
            for (a_image *img = imf->images; img != nullptr; img = img->next) {
                make_raw_color_data(imf, img);
                for (int k = 0; k < img->subimage_count && img->subimages != nullptr; ++k)
                    if (img->subimages[k] != nullptr && img->file != lispnil)
                        make_image_from_file_image(imf, img, img->subimages[k], k);
            }
        }
        if (round == 0) {
            opened = imf_files_opened;
            decodes = file_image_decodes;
            // The input's file, then the missing one where it could be.
            if (opened > 2)
                fault = std::to_string(opened) + " family files opened for two names";
            int pictures = 0;
            for (a_file_image *f = file_images; f != nullptr; f = f->next)
                ++pictures;
            if (decodes > pictures)
                fault = std::to_string(decodes) + " decodes of " + std::to_string(pictures) +
                        " pictures";
        } else if (imf_files_opened != opened) {
            fault = "a family file was read again";
        } else if (file_image_decodes != decodes) {
            fault = "a picture was decoded again";
        }
    }
    remove("fuzz-families.imf");
    remove("imf.dir");
    return fault;
}

}  // namespace

std::string check_imf(const uint8_t *data, size_t size)
{
    std::string text = as_text(data, size);
    read_imf_forms(text);
    std::vector<std::string> names;
    for (int i = 0; i < numimages && i < max_looked_up_families; ++i)
        names.push_back(images[i]->name);
    bool convert = image_data_described() <= max_round_trip_image_bytes;
    if (std::string fault = check_display_lookups(text, names, convert); !fault.empty())
        return fault;
    read_imf_forms(text);
    // W2 may differ from W1: flags that two forms gave come back as the
    // size list's third element only.  From W2 on the text stays the same.
    if (image_data_described() <= max_round_trip_image_bytes) {
        std::string w1 = written_families();
        read_imf_forms(w1);
        std::string w2 = written_families();
        read_imf_forms(w2);
        std::string w3 = written_families();
        if (w3 != w2)
            return "families written again differ\n--- W2 ---\n" + w2.substr(0, 4000) +
                   "\n--- W3 ---\n" + w3.substr(0, 4000);
    }
    fresh_game();
    if (size == 0)
        return "";
    FILE *fp = open_bytes(data, size);
    load_image_families(fp, 0, nullptr);
    fclose(fp);
    if (numimages > max_image_families)
        return std::to_string(numimages) + " image families";
    for (int i = 0; i < numimages; ++i)
        if (!valid_imf_name(images[i]->name))
            return std::string("family named \"") + images[i]->name + "\"";
    if (imf_files_opened != 0)
        return "the index opened a family file";
    for (a_image_file *f = image_files; f != nullptr; f = f->next)
        if (f->loaded)
            return std::string("family file ") + f->name + " counted as read";
    return "";
}

// Preferences: applied twice, saturated
// -------------------------------------

namespace {

// Every destination of the preferences, as numbers and the font family.
struct prefs_state {
    std::vector<int64_t> numbers;
    bool has_family = false;
    std::string family;

    bool operator==(const prefs_state &) const = default;
};

prefs_state preferences_now()
{
    prefs_state state;
    for (const a_preference &pref : preference_table()) {
        if (pref.view_field != nullptr)
            state.numbers.push_back(default_vp.*pref.view_field);
        else if (pref.number != nullptr)
            state.numbers.push_back(*pref.number);
    }
    state.numbers.push_back(want_checkpoints);
    state.has_family = default_font_family != nullptr;
    if (state.has_family)
        state.family = default_font_family;
    return state;
}

}  // namespace

std::string check_prefs(const uint8_t *data, size_t size)
{
    fresh_game();
    if (size == 0)
        return "";
    FILE *fp = open_bytes(data, size);
    int start = 1, end = 1;
    a_obj *form = read_form(fp, &start, &end);
    fclose(fp);
    if (form == lispeof)
        return "";
    interpret_preferences(form);
    // The last number each 16-bit field was given, by the first keyword
    // that matches each binding.
    std::vector<std::pair<int16_t a_vp::*, int64_t>> given;
    for (a_obj *rest = form; consp(rest); rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!consp(binding) || !symbolp(car(binding)))
            continue;
        const char *keyword = c_string(car(binding));
        for (const a_preference &pref : preference_table()) {
            if (strcmp(pref.keyword, keyword) != 0)
                continue;
            if (pref.view_field != nullptr) {
                a_obj *value = cadr(binding);
                int64_t number = numberp(value) ? c_number(value) : 0;
                auto old = std::find_if(given.begin(), given.end(), [&](const auto &g) {
                    return g.first == pref.view_field;
                });
                if (old != given.end())
                    old->second = number;
                else
                    given.emplace_back(pref.view_field, number);
            }
            break;
        }
    }
    for (const auto &[field, number] : given) {
        int64_t held = default_vp.*field;
        int64_t expected = std::clamp<int64_t>(number, INT16_MIN, INT16_MAX);
        if (held != expected)
            return "a 16-bit preference given " + std::to_string(number) + " holds " +
                   std::to_string(held);
    }
    prefs_state once = preferences_now();
    interpret_preferences(form);
    if (!(preferences_now() == once))
        return "applying the preferences again changed them";
    return "";
}

}  // namespace fuzz
