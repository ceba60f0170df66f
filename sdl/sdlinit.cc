// The displayed side's images and the software cursors.
#include "sdl/sdlinit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "text/nlang.h"
#include "ui/imf.h"
#include "ui/ui.h"
#include "world/side.h"

// Fetches the image families the display side draws with and the software cursors, and puts them
// in the interface record. init_display fills vectors indexed by type or side number, then stores
// their data pointers in ui, so the vectors must keep their size while ui points into them.
// get_cursor also runs earlier, for the default pointer made while the window is set up.
// Placeholder pictures are gathered into one warning at the end. reset_display clears the pointers
// in ui first and frees the storage after.
int min_w_for_unit_image = 0, min_h_for_unit_image = 0;
a_image_family *generic_transition = nullptr;
a_image_family *hexagon_w1 = nullptr, *hexagon_w2 = nullptr;
const char *const blastnames[num_blast_kinds] = {"miss", "hit", "kill", "nuke1", "nuke2", "nuke3"};

namespace {

// Every cursor made; their surfaces belong to the images.
std::vector<std::unique_ptr<a_cursor>> cursors_made;

// The tables the interface record points into.
std::vector<a_image_family *> unit_families, material_families, terrain_families;
std::vector<a_image_family *> emblem_families;
// Marks the numbers that belong to a side, so that a null family of a real side can be told from a
// number no side has.
std::vector<int16_t> emblems_loaded;
std::vector<a_image *> terrain_power_images[8];
std::vector<a_image *> terrain_colors;

// The family of that name, recorded as in use and listed for debugging.
a_image_family *display_family(const char *kind, const char *name)
{
    a_image_family *family = get_generic_images(name);
    record_imf_get(family);
    describe_imf(dside, kind, name, family);
    return family;
}

bool missing(const a_image_family *family) { return family == nullptr || family->placeholder; }

// The first image of exactly 1 by 1 pixels.
a_image *color_image(a_image_family *family)
{
    // A null family counts as one without images, so callers need not check first.
    for (a_image *img = family != nullptr ? family->images : nullptr; img != nullptr;
         img = img->next)
        if (img->width == 1 && img->height == 1)
            return img;
    return nullptr;
}

// Fills the cursor table of ui. A code left null, because it is not listed here or its picture
// failed to load, makes set_tool_cursor fall back on generic_cursor.
void load_cursors()
{
    // The hot spots of the scroll arrows sit at the middle of the edge they point to: in a picture
    // of 32 by 32, which is the size get_cursor asks for, "up" has (16, 0) and "right" has (32,
    // 16).
    struct {
        int code;
        const char *name;
        int hotx, hoty;
    } const table[] = {
        {CURSOR_SURVEY, g_survey_cursor(), 0, 0},
        {CURSOR_ATTACK, g_attack_cursor(), 0, 0},
        {CURSOR_SCROLL_UP, "cursor-scroll-up", 16, 0},
        {CURSOR_SCROLL_RIGHT, "cursor-scroll-right", 32, 16},
        {CURSOR_SCROLL_DOWN, "cursor-scroll-down", 16, 32},
        {CURSOR_SCROLL_LEFT, "cursor-scroll-left", 0, 16},
    };
    for (a_cursor *&cursor : ui->cursors)
        cursor = nullptr;
    for (const auto &entry : table)
        ui->cursors[entry.code] = get_cursor(entry.name, entry.hotx, entry.hoty);
}

void load_type_images()
{
    // The vector gets its full length before any element is set, and its data pointer is handed
    // out only after that; a later change of size could leave ui with a dangling pointer.
    unit_families.assign(numutypes, nullptr);
    for (int u = 0; u < numutypes; ++u) {
        a_image_family *family = get_unit_type_images(dside, u);
        unit_families[u] = family;
        describe_imf(dside, "unit type", u_type_name(u), family);
        // Width and height grow separately to the largest of the smallest images. Smallest images
        // of 16 by 12 and 10 by 14 give a minimum of 16 by 14, a size that neither of them has.
        if (a_image *smallest = smallest_image(family)) {
            min_w_for_unit_image = std::max<int>(min_w_for_unit_image, smallest->width);
            min_h_for_unit_image = std::max<int>(min_h_for_unit_image, smallest->height);
        }
    }
    ui->unit_type_images = unit_families.data();
    material_families.assign(nummtypes, nullptr);
    for (int m = 0; m < nummtypes; ++m) {
        material_families[m] = get_material_type_images(dside, m);
        describe_imf(dside, "material type", m_type_name(m), material_families[m]);
    }
    ui->material_type_images = material_families.data();
    terrain_families.assign(numttypes, nullptr);
    // One table for each magnification, each indexed by terrain type, so a drawing routine finds
    // its picture as terrain_images[power][type] without a search.
    for (std::vector<a_image *> &table : terrain_power_images)
        table.assign(numttypes, nullptr);
    terrain_colors.assign(numttypes, nullptr);
    for (int t = 0; t < numttypes; ++t) {
        a_image_family *family = get_terrain_type_images(dside, t);
        terrain_families[t] = family;
        describe_imf(dside, "terrain type", t_type_name(t), family);
        for (int p = 0; p < NUMPOWERS; ++p)
            terrain_power_images[p][t] = best_image(family, hws[p], hhs[p]);
        // Stays null for a terrain without an image of a single pixel.
        terrain_colors[t] = color_image(family);
    }
    ui->terrain_type_images = terrain_families.data();
    for (int p = 0; p < NUMPOWERS; ++p)
        ui->terrain_images[p] = terrain_power_images[p].data();
    ui->terrain_color_images = terrain_colors.data();
}

// Sized for every side number there can be, whatever "sides-max" says now.
void load_emblems()
{
    // Side numbers run from 0 to MAXSIDES inclusive, hence the extra element.
    emblem_families.assign(MAXSIDES + 1, nullptr);
    emblems_loaded.assign(MAXSIDES + 1, 0);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        if (n < 0 || n > MAXSIDES)
            continue;
        emblem_families[n] = get_emblem_images(dside, side);
        // The listing names the display side through the same buffer.
        std::string desig = side_desig(side);
        describe_imf(dside, "emblem", desig.c_str(), emblem_families[n]);
        emblems_loaded[n] = 1;
    }
    ui->emblem_images = emblem_families.data();
    ui->emblem_loaded = emblems_loaded.data();
}

// One warning for every type and side drawn with a stand-in picture.
void report_missing_images()
{
    // The pictures are judged by the tables, so load_type_images and load_emblems must have run
    // before this.
    bool any = false;
    // The kind tells record_missing_image which sort of name it gets: 0 for a unit type, 2 for a
    // terrain type and 3 for an emblem.
    auto note = [&](int kind, const char *name) {
        record_missing_image(kind, name);
        any = true;
    };
    for (int t = 0; t < numttypes; ++t)
        if (missing(terrain_families[t]))
            note(2, t_type_name(t));
    for (int u = 0; u < numutypes; ++u)
        if (missing(unit_families[u]))
            note(0, u_type_name(u));
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        // The range test comes first because the number is used as an index right after it.
        if (n >= 0 && n <= MAXSIDES && emblems_loaded[n] && missing(emblem_families[n]))
            note(3, side_desig(side));
    }
    // The recorded names are turned into one text in tmpbuf, which the warning then prints.
    if (any && missing_images(tmpbuf, sizeof tmpbuf))
        init_warning("Could not find %s", tmpbuf);
}

}  // namespace

// Each call makes a new record, even for a name loaded before. The record stays valid until
// reset_display empties cursors_made, and callers must not delete it.
a_cursor *get_cursor(const char *name, int hotx, int hoty)
{
    // The warning below prints the name with %s, which must not be given a null pointer.
    if (name == nullptr)
        name = "";
    a_image_family *family = get_generic_images(name);
    a_image *image = nullptr;
    if (family != nullptr) {
        record_imf_get(family);
        describe_imf(dside, "cursor", name, family);
        image = best_image(family, 32, 32);
    }
    // A missing family and a family without a usable image both arrive here as a null image and
    // end in the same warning.
    SDL_Surface *surface = image_surface(image);
    if (surface == nullptr) {
        init_warning("Could not load cursor \"%s\"", name);
        return nullptr;
    }
    // The vector holds pointers to the records, so its growth moves the pointers only and the
    // addresses already given out remain good.
    cursors_made.push_back(std::make_unique<a_cursor>(a_cursor{surface, hotx, hoty}));
    return cursors_made.back().get();
}

void init_display()
{
    imf_describe_hook = describe_sdl_image;
    const char *name = g_generic_cursor();
    // The default cursor was loaded with the window, before the game was made ready. It is loaded
    // again only if the name has changed since, and the old one is kept when the new one fails to
    // load.
    if (name != nullptr && default_cursor_name != name) {
        if (a_cursor *cursor = get_cursor(name, 0, 0))
            generic_cursor = cursor;
    }
    if (ui == nullptr)
        ui = new a_real_ui{};
    load_cursors();
    init_ui_chars();
    load_type_images();
    load_emblems();
    for (int i = 0; i < num_blast_kinds; ++i)
        ui->blast_images[i] = display_family("blast", blastnames[i]);
    generic_transition = display_family("transition", "transition");
    hexagon_w1 = display_family("hexagon-w1", "hexagon-w1");
    hexagon_w2 = display_family("hexagon-w2", "hexagon-w2");
    // Comes last, as it reads the tables filled above.
    report_missing_images();
}

void reset_display()
{
    // The pointers in ui go before the vectors they point into, so ui never refers to freed
    // storage.
    if (ui != nullptr) {
        ui->unit_type_images = ui->material_type_images = ui->terrain_type_images = nullptr;
        ui->emblem_images = nullptr;
        ui->emblem_loaded = nullptr;
        for (a_image **&table : ui->terrain_images)
            table = nullptr;
        ui->terrain_color_images = nullptr;
        for (a_image_family *&family : ui->blast_images)
            family = nullptr;
        for (a_cursor *&cursor : ui->cursors)
            cursor = nullptr;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::unique_ptr<a_cursor>>().swap(cursors_made);
    std::vector<a_image_family *>().swap(unit_families);
    std::vector<a_image_family *>().swap(material_families);
    std::vector<a_image_family *>().swap(terrain_families);
    std::vector<a_image_family *>().swap(emblem_families);
    std::vector<int16_t>().swap(emblems_loaded);
    for (std::vector<a_image *> &table : terrain_power_images)
        std::vector<a_image *>().swap(table);
    std::vector<a_image *>().swap(terrain_colors);
    // The minimum sizes only ever grow while loading, so without this the next load would start
    // from the old game's values.
    min_w_for_unit_image = min_h_for_unit_image = 0;
    generic_transition = hexagon_w1 = hexagon_w2 = nullptr;
}
