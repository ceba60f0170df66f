// PostScript map output.  Every line of the document is written with a
// constant format; texts from modules, saved games and players go in only
// as arguments, escaped inside strings and made harmless inside comments.
#include "ui/ps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "ui/imf.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Writes the map, as one side sees it, as a paged PostScript document. dump_ps_view settles the
// parameters in pp, prepares the images once, derives the geometry into ps, and then writes a
// prolog of procedures (u, t or s with a hex number for a unit type, terrain type or side) that
// the pages call. A page is painted back to front: terrain, borders, connections, feature names,
// labels, units. The helpers read pp and ps as shared state, so side, images and geometry must be
// set before anything is written. Both last from one dump to the next until reset_ps.
a_print_parameters *pp = nullptr;

namespace {

// The design space: a cell's width and height, the distance between rows
// and the size of a unit icon.
constexpr int PS_CW = 32;
constexpr int PS_CH = 32;
// Rows are closer together than a cell is high, because the slanted tops and bottoms of the
// hexagons interlock: neighbouring rows overlap by 32 - 24 = 8 units.
constexpr int PS_ROW = 24;
constexpr int PS_ICON = 16;

// A point is 1/72 inch and an inch is 2.54 cm, so one centimetre is about 28.35 points.
constexpr double points_per_cm = 72.0 / 2.54;

// An escaped text ends before this output position.
constexpr int escape_limit = 252;
// The most characters a terrain pattern may take.
constexpr int pattern_limit = 1148;
// Sides that get an emblem prepared.
constexpr int max_ps_sides = 16;

// Offsets of the neighbour in each direction from a cell's centre, and of
// the hexagon's corners (the seventh repeats the first).
constexpr int nbr_dx[6] = {16, 32, 16, -16, -32, -16};
constexpr int nbr_dy[6] = {24, 0, -24, -24, 0, 24};
// Edge d of the hexagon runs from corner d to corner d + 1. Edge 0 goes from (0,16) to (16,8), the
// north-east side, which matches nbr_dx and nbr_dy; the repeated corner lets edge 5 use the same
// formula.
constexpr int corner_dx[7] = {0, 16, 16, 0, -16, -16, 0};
constexpr int corner_dy[7] = {16, 8, -8, -16, -8, 8, 16};

// Flags of the unit-legend grid: the cell carries a legend, and the upper
// and lower label slots of the cell are taken.
constexpr uint8_t legend_here = 0x10;
constexpr uint8_t slot_up = 0x01;
constexpr uint8_t slot_down = 0x02;
// Chosen directions that are no direction: none found, and no room.
constexpr int no_dir = 0x7F;
// Both values lie outside 0..5, but they are treated differently: a no_dir label is printed
// centred on its own cell, a no_room label is not.
constexpr int no_room = 0x57;

enum { NE = 0, E = 1, SE = 2, SW = 3, W = 4, NW = 5 };

// The image prepared for one type or side: its family and image, and the
// mono and mask bitmaps as hex text (empty when the image has none).
struct PsImage {
    std::string name;
    a_image_family *family = nullptr;
    a_image *image = nullptr;
    std::string mono, mask;
};

// The prepared images outlive a dump, while the geometry is worked out again for each one.
struct PsState {
    bool prepared = false;
    std::vector<PsImage> units, terrain, sides;
    // The side printed, for the notices.
    a_side *side = nullptr;
    // The geometry of the current dump.
    int level = 0;
    int pattern_scale = 1;
    double y_scale = PS_ROW / (0.5 * std::sqrt(3.0) * PS_CW);
    int x_offset = 0;
    double outline_width = 0, border_width = 0, connection_width = 0;
    int rows = 1, cols = 1;
};

PsState ps;

// One buffer serves all calls of ps_escape_string, so a result lasts only until the next call.
// Callers copy it into a string or use at most one such call in an fprintf.
char escaped[BUFSIZE];

const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

// A text fit for a comment line: every byte below 32, and 127, becomes
// '?', so that no name can end the comment.
std::string comment_safe(const char *text)
{
    std::string out(or_empty(text));
    for (char &ch : out) {
        // Without the cast, bytes above 127 would be negative where char is signed, and would be
        // taken for control characters.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127)
            ch = '?';
    }
    return out;
}

// The defaults of every parameter.
a_print_parameters default_parameters()
{
    a_print_parameters p{};
    p.corner_coordinates = 1;
    p.dither_terrain = 0;
    p.double_pattern = 1;
    p.feature_names = 1;
    p.occupant_counts = 1;
    p.unit_names = 1;
    p.metric = 1;
    p.cell_size = 0.5 * points_per_cm;
    p.outline_width = 0.005 * points_per_cm;
    p.border_width = 0.05 * points_per_cm;
    p.connection_width = 0.025 * points_per_cm;
    p.page_width = 21.0 * points_per_cm;
    p.page_height = 29.7 * points_per_cm;
    p.top_margin = 3.0 * points_per_cm;
    p.bottom_margin = 2.0 * points_per_cm;
    p.left_margin = 2.0 * points_per_cm;
    p.right_margin = 2.0 * points_per_cm;
    p.shade = 0.5;
    p.shade2 = 0.5;
    return p;
}

// Lengths that are not numbers, and a cell size that is not above 0, would
// put "nan" or "inf" into the document: they are warned about and replaced
// by their defaults.
void check_parameters(a_print_parameters *p)
{
    // Replacements come from fresh defaults, not from the values of an earlier dump.
    const a_print_parameters d = default_parameters();
    struct Field {
        const char *name;
        double a_print_parameters::*field;
    };
    static const Field fields[] = {
        {"cell size", &a_print_parameters::cell_size},
        {"outline width", &a_print_parameters::outline_width},
        {"border width", &a_print_parameters::border_width},
        {"connection width", &a_print_parameters::connection_width},
        {"page width", &a_print_parameters::page_width},
        {"page height", &a_print_parameters::page_height},
        {"top margin", &a_print_parameters::top_margin},
        {"bottom margin", &a_print_parameters::bottom_margin},
        {"left margin", &a_print_parameters::left_margin},
        {"right margin", &a_print_parameters::right_margin},
        {"shade", &a_print_parameters::shade},
        {"shade2", &a_print_parameters::shade2},
    };
    for (const Field &f : fields) {
        double v = p->*f.field;
        // Negative lengths pass, but the cell size must be clearly positive because
        // compute_ps_geometry divides by it. The negated comparison also catches a NaN.
        bool bad = !std::isfinite(v) || std::fabs(v) > 1e9
                   || (f.field == &a_print_parameters::cell_size && !(v > 1e-6));
        if (bad) {
            run_warning("print parameter %s out of range, using %g", f.name, d.*f.field);
            p->*f.field = d.*f.field;
        }
    }
}

// A count of rows or columns per page, at least 1 and at most 32767.
int page_span(double v)
{
    // Written as a negation so that a NaN gives 1 as well. At least one row and column per page
    // also keeps the page loops of dump_ps_view moving forward.
    if (!(v >= 1.0))
        return 1;
    return v >= 32767.0 ? 32767 : static_cast<int>(v);
}

void compute_ps_geometry()
{
    double shade = std::clamp(pp->shade, 0.0, 1.0);
    // The level counts sixteenths of the ink to remove: a shade of 0.5 gives 8, a shade of 1 gives
    // 16. The clamp above keeps it within 0..16.
    ps.level = pp->dither_terrain ? static_cast<int>(16.0 * shade + 0.5) : 0;
    // Doubling the resolution is kept for partial dithering, levels 1 to 15; at level 0 or 16 no
    // random thinning shows, so finer samples would add nothing but output.
    ps.pattern_scale = (pp->double_pattern && ps.level > 0 && ps.level < 16) ? 2 : 1;
    // Rows are 24 units apart in the design space, but regular hexagons 32 wide need 27.7. The
    // ratio is about 0.866, and dividing a y by it stretches the design to true proportions.
    ps.y_scale = PS_ROW / (0.5 * std::sqrt(3.0) * PS_CW);
    // Without wrapping, the sheared column x + (y + 1) / 2 does not begin at 0. For a height of 9
    // the offset is 11 / 4 = 2, so the cell x = 0 in row 4 lands in column 0.
    ps.x_offset = area.xwrap ? 0 : (area.height + 2) / 4;
    // The widths change from points to design units, since the page is scaled by cell_size /
    // PS_CW. With the defaults a border is 32 * 0.05 / 0.5 = 3.2 units wide.
    ps.outline_width = PS_CW * pp->outline_width / pp->cell_size;
    ps.border_width = PS_CW * pp->border_width / pp->cell_size;
    ps.connection_width = PS_CW * pp->connection_width / pp->cell_size;
    // Rows are cell_size * sqrt(3) / 2 apart. The default page leaves 24.7 cm of height at 0.433
    // cm a row, which is 57.04 and is cut to 57 rows.
    ps.rows = page_span((pp->page_height - pp->top_margin - pp->bottom_margin) * 2.0
                        / (pp->cell_size * std::sqrt(3.0)));
    ps.cols = page_span((pp->page_width - pp->left_margin - pp->right_margin) / pp->cell_size);
}

// ---- Prepared images ----

// The bitmap of the image's hex data, decoded into a buffer of the image's
// own size and written again as two lower-case hex digits a byte; empty
// when the image has no such data.
std::string bitmap_hex(a_obj *data, const a_image *img)
{
    if (data == nullptr || data == lispnil || img->width <= 0 || img->height <= 0)
        return "";
    // Each bitmap row fills whole bytes, as imagemask expects its data: a width of 12 takes 2
    // bytes a row.
    int64_t n = static_cast<int64_t>(img->height) * ((img->width + 7) / 8);
    // Bytes that interp_bytes does not write stay 0, so they print as unset bits.
    std::vector<uint8_t> buf(static_cast<size_t>(n), 0);
    interp_bytes(data, static_cast<int>(n), buf.data(), 0);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(2 * n));
    for (uint8_t b : buf) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

bool has_data(a_obj *data) { return data != nullptr && data != lispnil; }

// Whether a is to be printed rather than b: one with a mono bitmap before
// one without, then one with a mask, then the wider.
bool better_icon(const a_image *a, const a_image *b)
{
    if (has_data(a->mono) != has_data(b->mono))
        return has_data(a->mono);
    // Reached only when both images have a mono bitmap or both lack one.
    if (has_data(a->mask) != has_data(b->mask))
        return has_data(a->mask);
    return a->width > b->width;
}

// Fills the record from the loaded family of that name (none is loaded
// here): its first image, or its best icon.
void prepare_image(PsImage &rec, const char *name, bool best_icon)
{
    rec.name = or_empty(name);
    rec.family = name != nullptr && *name != '\0' ? find_imf(name) : nullptr;
    // The early return leaves mono empty, which is how the prolog recognises a type or side
    // without a picture.
    if (rec.family == nullptr || rec.family->images == nullptr)
        return;
    a_image *img = rec.family->images;
    // Equal candidates do not replace the current choice, so the earliest of equally good icons is
    // kept.
    if (best_icon)
        for (a_image *other = img->next; other != nullptr; other = other->next)
            if (better_icon(other, img))
                img = other;
    rec.image = img;
    rec.mono = bitmap_hex(img->mono, img);
    rec.mask = bitmap_hex(img->mask, img);
}

const char *name_or(const char *name, const char *fallback)
{
    return name != nullptr && *name != '\0' ? name : fallback;
}

void prepare_ps_images()
{
    // Once set, the records are reused by later dumps. Images loaded or emblems changed afterwards
    // are not noticed until reset_ps clears the flag.
    if (ps.prepared)
        return;
    ps.units.assign(numutypes, PsImage());
    for (int u = 0; u < numutypes; ++u)
        prepare_image(ps.units[u], name_or(u_image_name(u), u_internal_name(u)), true);
    ps.terrain.assign(numttypes, PsImage());
    for (int t = 0; t < numttypes; ++t)
        prepare_image(ps.terrain[t], name_or(t_image_name(t), t_type_name(t)), false);
    ps.sides.clear();
    // Records follow the order of sidelist, and write_ps_prolog counts along the same list to find
    // them. Sides past the sixteenth get no record and so an empty emblem procedure.
    for (a_side *side = sidelist; side != nullptr && ps.sides.size() < max_ps_sides;
         side = side->next) {
        ps.sides.emplace_back();
        prepare_image(ps.sides.back(), side->emblem_name, false);
    }
    ps.prepared = true;
}

// ---- What the side printed sees ----

// Without a side every cell and unit counts as seen.
int seen_terrain(int x, int y)
{
    // Page cells may fall outside a hexagonal area, so the bounds are tested before any lookup.
    // The -1 makes such a cell look like an unseen one to the callers.
    if (!in_area(x, y))
        return -1;
    return ps.side != nullptr ? terrain_seen_at(ps.side, x, y) : terrain_at(x, y);
}

a_unit *seen_unit(int x, int y)
{
    if (!in_area(x, y))
        return nullptr;
    return ps.side != nullptr ? unit_seen_at(ps.side, x, y) : unit_at(x, y);
}

int seen_utype(int x, int y)
{
    if (!in_area(x, y))
        return -1;
    if (ps.side != nullptr)
        return utype_seen_at(ps.side, x, y);
    a_unit *unit = unit_at(x, y);
    return unit != nullptr ? unit->type : -1;
}

// The number of the side that a unit seen at the cell is shown as.
int seen_side_number(int x, int y)
{
    // A unit object that has a side decides first. Otherwise the number stored in the side's view
    // of the cell is used, and 0 is the answer when there is neither.
    a_unit *unit = seen_unit(x, y);
    if (unit != nullptr && unit->side != nullptr)
        return side_number(unit->side);
    if (ps.side != nullptr)
        if (a_unit_view *view = unit_view_at(ps.side, x, y))
            return view->siden;
    return 0;
}

// ---- Pages ----

// One page: rows ytop down to ybot, page columns x0 .. x0 + ncols - 1.
struct Page {
    // Rows of the map count upward and rows of a page count downward, so page row r holds map row
    // ytop - r.
    int ytop, ybot, x0, ncols;
    int nrows() const { return ytop - ybot + 1; }
};

// The cell of page column c in row y, not reduced on a wrapping area.
int column_x(int c, int y) { return c - (y + 1) / 2 + ps.x_offset; }

// The page column (relative to the page) of a cell given unreduced.
int page_column(const Page &pg, int x, int y) { return x + (y + 1) / 2 - ps.x_offset - pg.x0; }

bool on_page(const Page &pg, int k, int r)
{
    return k >= 0 && k < pg.ncols && r >= 0 && r < pg.nrows();
}

// Calls fn(k, r, x, y) for the page's cells, row by row from the top, each
// row from the left; x is reduced on a wrapping area and may lie outside a
// hexagonal one.
template <class F> void for_page_cells(const Page &pg, F fn)
{
    for (int r = 0; r < pg.nrows(); ++r) {
        int y = pg.ytop - r;
        for (int k = 0; k < pg.ncols; ++k)
            fn(k, r, wrapx(column_x(pg.x0 + k, y)), y);
    }
}

// The top-left corner of the box of the cell at page column k, row r.
int box_x(int k, int y) { return (y % 2 == 0 ? PS_CW / 2 : 0) + k * PS_CW; }
// PostScript's y axis points up, so rows further down the page are negative: row 3 starts at -72.
int box_y(int r) { return -r * PS_ROW; }

bool page_has_seen_cell(const Page &pg)
{
    bool seen = false;
    for_page_cells(pg, [&](int, int, int x, int y) {
        // The walk itself does not stop early, but once seen is true the short circuit spares the
        // remaining lookups.
        seen = seen || seen_terrain(x, y) >= 0 || seen_utype(x, y) >= 0;
    });
    return seen;
}

// x moved into the span of row y of a hexagonal area.
int clamp_to_row(int x, int y)
{
    if (area.xwrap)
        return x;
    // The rows of a hexagonal area are cut off at opposite ends. With halfheight 4 and width 9,
    // row 0 spans x 4..8, row 4 spans 0..8 and row 8 spans 0..4.
    int lo = std::max(0, area.halfheight - y);
    int hi = std::min(area.width - 1, area.halfheight + area.width - y - 1);
    // std::clamp needs its bounds in order, so an empty span is treated as the single cell lo.
    return std::clamp(x, lo, std::max(lo, hi));
}

std::string today()
{
    time_t now = static_cast<time_t>(wall_clock());
    struct tm parts;
    char buf[64];
    if (localtime_r(&now, &parts) == nullptr || strftime(buf, sizeof buf, "%d %b %Y", &parts) == 0)
        return "";
    return buf;
}

void write_ps_prolog(FILE *fp)
{
    fprintf(fp, "%%!PS-Adobe-2.0\n");
    // The box is given in whole points, and the casts cut off the fractions of the margins.
    fprintf(fp, "%%%%BoundingBox: %d %d %d %d\n", static_cast<int>(pp->left_margin),
            static_cast<int>(pp->bottom_margin),
            static_cast<int>(pp->page_width - pp->right_margin),
            static_cast<int>(pp->page_height - pp->top_margin));
    fprintf(fp, "%%%%Creator: Pelko version %s\n", version_string());
    fprintf(fp, "%%%%DocumentFonts: Helvetica Helvetica-Narrow Helvetica-Bold Times-Bold\n");
    // The number of pages is not known yet, because pages with nothing seen are skipped; the
    // trailer supplies it.
    fprintf(fp, "%%%%Pages: (atend)\n");
    fprintf(fp, "%%%%EndComments\n");

    // These procedures move the origin instead of naming positions: nl goes down a row, sp right
    // by a cell, msp by a given number of cells and hs by half a cell. write_terrain lays out its
    // rows with them.
    fprintf(fp, "/nl { 0 %d translate } bind def\n", -PS_ROW);
    fprintf(fp, "/bs { %d 0 translate } bind def\n", -PS_CW);
    fprintf(fp, "/sp { %d 0 translate } bind def\n", PS_CW);
    fprintf(fp, "/msp { %d mul 0 translate } bind def\n", PS_CW);
    fprintf(fp, "/hs { %d 0 translate } bind def\n", PS_CW / 2);
    fprintf(fp, "/rshow { show } bind def\n");
    fprintf(fp, "/cshow { dup stringwidth pop -0.5 mul 0 rmoveto"
                " show } bind def\n");
    fprintf(fp, "/lshow { dup stringwidth pop neg 0 rmoveto"
                " show } bind def\n");
    // An outline width of 0 gets an empty procedure because PostScript draws a line of width 0 as
    // the thinnest the device can make, not as nothing.
    if (ps.outline_width > 0) {
        // The path follows the hexagon inside its 32 by 32 box, whose top-left corner is the
        // origin: from (0,-8) over (16,0) round to the start. The old gray stays on the operand
        // stack during the stroke, so the terrain after it keeps its shade.
        fprintf(fp, "/hex { currentgray 0 setgray 0 %d moveto %d 0 lineto %d %d", PS_ROW - PS_CH,
                PS_CW / 2, PS_CW, PS_ROW - PS_CH);
        fprintf(fp, " lineto %d %d lineto %d %d lineto 0 %d lineto 0 %d lineto", PS_CW, -PS_ROW,
                PS_CW / 2, -PS_CH, -PS_ROW, PS_ROW - PS_CH);
        fprintf(fp, " stroke setgray } bind def\n");
    } else {
        fprintf(fp, "/hex { } bind def\n");
    }
    fprintf(fp, "/li { moveto lineto stroke } bind def\n");
    fprintf(fp, "/n { %d %d moveto sbc } bind def\n", PS_CW / 2, 1 - PS_CH);
    // The second letter gives the side the text is aligned to and the third the upper or lower
    // slot. print_unit_legends puts these names together from its two letters, so the spellings
    // must agree.
    fprintf(fp, "/nlu { 0 %d moveto sbl } bind def\n", -PS_CH / 2);
    fprintf(fp, "/nld { 0 %d moveto sbl } bind def\n", (-PS_CH - PS_ROW) / 2);
    fprintf(fp, "/nru { %d %d moveto sbr } bind def\n", PS_CW, -PS_CH / 2);
    fprintf(fp, "/nrd { %d %d moveto sbr } bind def\n", PS_CW, (-PS_CH - PS_ROW) / 2);
    // Labels on a white box: centred, left- and right-aligned.
    static const char box[] = "1 0 rlineto 0 1 rlineto -1 0 rlineto 0 -1 rlineto 1 setgray fill ";
    // Each of the three measures the string on the stack, scales a unit square to its width plus
    // 0.5 by 7, and fills it white. grestore then brings back the current point and scale, and the
    // text is shown over the box.
    fprintf(fp, "/sbc { dup stringwidth gsave ");
    fprintf(fp, "0 -0.5 rmoveto pop dup 0.5 add 7 scale -0.5 0 rmoveto ");
    fprintf(fp, "%s", box);
    fprintf(fp, "grestore -0.5 mul 0.5 rmoveto show } bind def\n");
    fprintf(fp, "/sbl { dup stringwidth gsave ");
    fprintf(fp, "0 -0.5 rmoveto pop 0.5 add 7 scale ");
    fprintf(fp, "%s", box);
    fprintf(fp, "grestore 0 0.5 rmoveto show } bind def\n");
    fprintf(fp, "/sbr { dup stringwidth gsave ");
    fprintf(fp, "0 -0.5 rmoveto pop dup 0.5 add 7 scale -1 0 rmoveto ");
    fprintf(fp, "%s", box);
    fprintf(fp, "grestore neg 0.5 rmoveto show } bind def\n");

    for (int u = 0; u < numutypes; ++u) {
        const PsImage &rec = ps.units[u];
        std::string name = comment_safe(u_internal_name(u));
        if (rec.mono.empty()) {
            fprintf(fp, "%% icon for unit type %s not found\n", name.c_str());
            // The procedure is defined even without a picture, because pages call it by number; a
            // missing name would stop the document with an error.
            fprintf(fp, "/u%X { } def\n", u);
            continue;
        }
        int w = rec.image->width, h = rec.image->height;
        // The image matrix maps user space to samples, so w / 16 squeezes an icon of any width
        // into 16 units. The y factor is negative because bitmap rows run from the top down.
        double sx = static_cast<double>(w) / PS_ICON, sy = -static_cast<double>(h) / PS_ICON;
        fprintf(fp, "%% unit type %s\n", name.c_str());
        // The offset is (8, -11), so the icon covers y from -11 to -27. Its middle, -19, is close
        // to the stretched centre of the cell, -16 / 0.866 = -18.5.
        fprintf(fp, "/u%X { gsave %d %d translate", u, (PS_CW - PS_ICON) / 2,
                (PS_ICON - PS_CH) / 2 - 3);
        // The mask is painted in white before the black bitmap, which clears the terrain behind
        // the icon. In the other order it would blot the icon out.
        if (!rec.mask.empty()) {
            fprintf(fp, " 1 setgray %d %d true [ %g 0 0 %g 0 0 ]", w, h, sx, sy);
            fprintf(fp, " {<%s>} imagemask", rec.mask.c_str());
        }
        fprintf(fp, " 0 setgray %d %d true [ %g 0 0 %g 0 0 ]", w, h, sx, sy);
        fprintf(fp, " {<%s>} imagemask grestore } def\n", rec.mono.c_str());
    }

    for (int t = 0; t < numttypes; ++t) {
        const PsImage &rec = ps.terrain[t];
        std::string name = comment_safe(t_type_name(t));
        if (rec.mono.empty()) {
            fprintf(fp, "%% icon for terrain type %s not found\n", name.c_str());
            // Terrain procedures end with sp, so a row is simply a chain of calls. One without a
            // picture must advance too, or the rest of the row would shift left.
            fprintf(fp, "/t%X { hex sp } def\n", t);
            continue;
        }
        const a_image *img = rec.image;
        int w = img->width, h = img->height;
        // An 8 by 8 tile is expanded by make_ps_pattern to fill the whole cell, so the size
        // announced here has to become that of the expanded pattern: 32, or 64 when doubled.
        if (img->tile && w == 8 && h == 8) {
            w = ps.pattern_scale * PS_CW;
            h = ps.pattern_scale * PS_CH;
        }
        std::string pattern = make_ps_pattern(rec.mono.c_str(), img->width, img->height,
                                              img->tile, ps.level, ps.pattern_scale);
        fprintf(fp, "%% terrain type %s\n", name.c_str());
        // The matrix spreads the samples over one cell whatever their number: a doubled pattern
        // has a factor of 64 / 32 = 2, two samples to a unit.
        fprintf(fp, "/t%X { %d %d true [ %g 0 0 %g 0 0 ]", t, w, h,
                static_cast<double>(w) / PS_CW, -static_cast<double>(h) / PS_CH);
        fprintf(fp, " {<%s>} imagemask hex sp } def\n", pattern.c_str());
    }

    size_t k = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next, ++k) {
        std::string name = comment_safe(side->name);
        int n = side_number(side);
        // k is the place in the list and finds the record; n is the side's own number and names
        // the procedure, which write_units calls by seen_side_number.
        const PsImage *rec = k < ps.sides.size() ? &ps.sides[k] : nullptr;
        if (rec == nullptr || rec->mono.empty()) {
            fprintf(fp, "%% icon for side %s not found\n", name.c_str());
            fprintf(fp, "/s%X { } def\n", n);
            continue;
        }
        int w = rec->image->width, h = rec->image->height;
        fprintf(fp, "%% side %s\n", name.c_str());
        // Emblems are drawn at one sample to a unit, unlike unit icons, so a wider emblem prints
        // wider. Half the spare width on the left centres it in the cell.
        fprintf(fp, "/s%X { gsave %g %g translate", n, (PS_CW - w) * 0.5, -4.0 / ps.y_scale);
        if (!rec->mask.empty()) {
            fprintf(fp, " 1 setgray %d %d true [ 1 0 0 -1 0 0 ]", w, h);
            fprintf(fp, " {<%s>} imagemask", rec->mask.c_str());
        }
        fprintf(fp, " 0 setgray %d %d true [ 1 0 0 -1 0 0 ]", w, h);
        fprintf(fp, " {<%s>} imagemask grestore } def\n", rec->mono.c_str());
    }
    fprintf(fp, "%%%%EndProlog\n");
    fprintf(fp, "\n");
}

void write_ps_page_header(FILE *fp, const Page &pg, int number)
{
    fprintf(fp, "%%%%Page: %d %d\n", number, number);
    // The origin goes to the top-left corner of the printed region, and one scale for both axes
    // makes 32 units a cell's width. showpage resets the graphics state, so each page sets this up
    // again.
    fprintf(fp, "%g %g translate ", pp->left_margin, pp->page_height - pp->top_margin);
    fprintf(fp, "%g %g scale\n", pp->cell_size / PS_CW, pp->cell_size / PS_CW);
    fprintf(fp, "/Times-Bold findfont 16 scalefont setfont\n");
    std::string date = today();
    fprintf(fp, "%g 20 moveto (%s) rshow\n", ps.cols * 0.05 * PS_CW,
            ps_escape_string(date.c_str()));
    // The title string is opened here and closed only by the date line below. It is written in
    // parts so that each escaped text leaves the shared buffer before the next one enters it.
    fprintf(fp, "%g 20 moveto (Pelko", ps.cols * 0.5 * PS_CW);
    if (mainmodule != nullptr) {
        const char *title = name_or(mainmodule->title, mainmodule->name);
        if (title != nullptr && *title != '\0')
            fprintf(fp, ":  %s", ps_escape_string(title));
    }
    fprintf(fp, "  \\(%s\\)) cshow\n", ps_escape_string(absolute_date_string(g_turn())));
    fprintf(fp, "%g 20 moveto (Page %d) lshow\n", ps.cols * 0.95 * PS_CW, number);
    if (!pp->corner_coordinates)
        return;
    fprintf(fp, "/Helvetica findfont 12 scalefont setfont\n");
    double bottom_y = -((pg.ytop - pg.ybot + 2) * PS_ROW + 3) / ps.y_scale;
    struct Corner {
        int y;
        bool right;
        double text_y;
    };
    const Corner corners[4] = {
        {pg.ytop, false, 0.0},
        {pg.ytop, true, 0.0},
        {pg.ybot, false, bottom_y},
        {pg.ybot, true, bottom_y}};
    for (const Corner &corner : corners) {
        int c = corner.right ? pg.x0 + pg.ncols - 1 : pg.x0;
        int x = wrapx(column_x(c, corner.y));
        // On a hexagonal area the corner of a page may lie outside the map. The label then names
        // the nearest cell of that row and moves sideways by the same d columns; when wrapping, d
        // is 0.
        int moved = clamp_to_row(x, corner.y);
        int d = moved - x;
        // Labels stand half a cell beyond the outermost column. With 10 columns and d = 0 the
        // right one starts at 21 * 32 / 2 = 336, and the left one ends at -16.
        if (corner.right)
            fprintf(fp, "%d %g moveto (%d,%d) rshow\n", ((2 * (pg.ncols + d) + 1) * PS_CW) / 2,
                    corner.text_y, moved, corner.y);
        else
            fprintf(fp, "%d %g moveto (%d,%d) lshow\n", ((2 * d - 1) * PS_CW) / 2, corner.text_y,
                    moved, corner.y);
    }
}

void write_terrain(FILE *fp, const Page &pg)
{
    // A dithered pattern already carries its shade in its bits and is printed black; otherwise the
    // solid pattern is printed in gray. The y scale here stretches the whole terrain grid, so no
    // division is needed inside.
    fprintf(fp, "%g setlinewidth gsave 1 %g scale %g setgray\n", ps.outline_width, 1.0 / ps.y_scale,
            pp->dither_terrain ? 0.0 : pp->shade);
    for (int y = pg.ytop; y >= pg.ybot; --y) {
        fprintf(fp, "gsave ");
        if (y % 2 == 0)
            fprintf(fp, "hs ");
        // Unseen cells are gathered into one move: three in a row become "3 msp". A run at the end
        // of a row is dropped, since grestore returns to the row's start before nl goes down.
        int skipped = 0;
        for (int c = pg.x0; c < pg.x0 + pg.ncols; ++c) {
            int t = seen_terrain(wrapx(column_x(c, y)), y);
            if (t < 0) {
                ++skipped;
                continue;
            }
            if (skipped > 1)
                fprintf(fp, "%d msp ", skipped);
            else if (skipped == 1)
                fprintf(fp, "sp ");
            skipped = 0;
            fprintf(fp, "t%X ", t);
        }
        fprintf(fp, "grestore nl\n");
    }
    fprintf(fp, "grestore\n");
}

// The centre of the cell at page column k, row r, in the unscaled space.
int centre_x(int k, int y) { return PS_CW * (k + 1) - (y % 2 == 0 ? 0 : PS_CW / 2); }
// For example, row 2 has its centre at -16 - 48 = -64. Callers divide the result by y_scale
// themselves.
int centre_y(int r) { return -PS_CH / 2 - r * PS_ROW; }

// The lines of every border type (along the edges whose bit is set, where
// the side has seen both cells) or every connection type (from the centre
// toward the neighbour, where the side has seen the cell).
void write_linear_terrain(FILE *fp, const Page &pg, bool borders)
{
    // Round caps fill the notches where separate segments meet at an angle.
    fprintf(fp, "gsave %g setlinewidth 1 setlinecap\n",
            borders ? ps.border_width : ps.connection_width);
    const int first = borders ? first_bord_type : first_conn_type;
    const int16_t *next = borders ? next_bord_type : next_conn_type;
    for_page_cells(pg, [&](int k, int r, int x, int y) {
        if (!in_area(x, y))
            return;
        int cx = centre_x(k, y), cy = centre_y(r);
        // This is true without a side, so seen_border below is not reached with a null one.
        bool all = ps.side == nullptr || g_see_all();
        if (!borders && !all && seen_terrain(x, y) < 0)
            return;
        // The types form a list threaded through an array of indexes, ended by a negative value.
        for (int t = first; t >= 0; t = next[t]) {
            if (!aux_terrain_defined(t))
                continue;
            int bits = aux_terrain_at(x, y, t);
            for (int d = 0; d < 6; ++d) {
                if (!(bits & (1 << d)))
                    continue;
                // A connection reaches the full offset to the neighbour's centre, while a border
                // joins two adjacent corners of this cell. Only y is divided by y_scale, because
                // the page scale treats both axes alike.
                if (!borders)
                    fprintf(fp, "%d %g %d %g li\n", cx, cy / ps.y_scale, cx + nbr_dx[d],
                            (cy + nbr_dy[d]) / ps.y_scale);
                else if (all || seen_border(ps.side, x, y, d))
                    fprintf(fp, "%d %g %d %g li\n", cx + corner_dx[d],
                            (cy + corner_dy[d]) / ps.y_scale, cx + corner_dx[d + 1],
                            (cy + corner_dy[d + 1]) / ps.y_scale);
            }
        }
    });
    fprintf(fp, "grestore\n");
}

void write_feature_names(FILE *fp, const Page &pg, const std::vector<a_legend> &legends)
{
    // Names are clipped to the page's own cells. The same legend is offered to each page, so a
    // long name that crosses a page edge appears in part on both. The extra half cell of width
    // covers the shifted even rows.
    int y_clip = -(pg.ytop - pg.ybot) * PS_ROW - PS_CH;
    int x_clip = PS_CW * pg.ncols + PS_CW / 2;
    fprintf(fp, "gsave\n");
    fprintf(fp, "newpath 0 0 moveto 0 %g lineto %d %g lineto ", y_clip / ps.y_scale, x_clip,
            y_clip / ps.y_scale);
    fprintf(fp, "%d 0 lineto 0 0 lineto closepath clip\n", x_clip);
    const int blank = ps_char_widths[2][' ' - ps_first_width_char];
    char desc[BUFSIZE];
    for (int f = 1; f <= static_cast<int>(legends.size()); ++f) {
        const a_legend &lg = legends[f - 1];
        // Entry f - 1 belongs to feature id f, and a negative dist marks an entry without a place
        // for its name.
        if (lg.dist < 0)
            continue;
        const char *text = feature_desc(find_feature(f), desc, sizeof desc);
        if (text == nullptr || *text == '\0')
            continue;
        int width = ps_string_width(text, 2);
        if (width <= 0)
            continue;
        int lc = (lg.oy + 1) / 2 + lg.ox - ps.x_offset;
        // On a wrapping area a name starting right of the page is moved one whole turn left, so
        // that it can still run in from that edge. With a width of 60 and a page of columns 0..33,
        // column 50 becomes -10.
        if (area.xwrap) {
            lc = wrapx(lc) - pg.x0;
            if (lc >= pg.ncols)
                lc -= area.width;
        } else {
            lc -= pg.x0;
        }
        // The anchor is the middle of the run, since the text is centred on it: half the offset
        // (dx, dy) is added to the starting cell's centre. A run of dx = 3, dy = 0 moves it 48
        // units, one and a half cells.
        int x = ((lg.oy % 2 == 0 ? 2 : 1) * PS_CW) / 2 + ((2 * lg.dx + lg.dy) * PS_CW) / 4
                + lc * PS_CW;
        int y = (lg.dy * PS_ROW) / 2 + (-PS_CH / 2 - (pg.ytop - lg.oy) * PS_ROW);
        double room = PS_CW * (1.0 + lg.dist);
        // Widths are in thousandths of the font size, so this size makes the text fill 90% of the
        // room. With dist = 3 the room is 128, and a width of 6000 gives 19.2.
        double size = 1000.0 * room / width * 0.9;
        const char *font = "Helvetica-Bold";
        std::string shown = text;
        // Names that would come out too small are printed at 8 in a lighter or narrower font, even
        // if they then exceed the room.
        if (size < 6) {
            size = 8;
            font = "Helvetica-Narrow";
        } else if (size < 8) {
            size = 8;
            font = "Helvetica";
        } else if (size >= 20) {
            // A long run spreads the letters of a short name.
            double spread = 0.5 + (size * 0.05 - 1) * width
                                      / (static_cast<double>(blank) * std::strlen(text));
            // The blanks per letter take up the width that remains beyond size 20, and the 0.5
            // rounds to the nearest count. The cap is applied before the cast because a double too
            // large for int has no defined conversion.
            int blanks = spread >= BUFSIZE ? BUFSIZE : static_cast<int>(spread);
            shown = pad_blanks(text, blanks);
            // Padding widens the text, so the size is derived again from the padded string.
            int spread_width = ps_string_width(shown.c_str(), 2);
            if (spread_width > 0)
                size = 1000.0 * room / spread_width * 0.9;
        }
        fprintf(fp, "%% f = %d, ox = %d, oy = %d, dx = %d, dy = %d, "
                    "angle = %g, dist = %g\n",
                f, lg.ox, lg.oy, lg.dx, lg.dy, static_cast<double>(lg.angle),
                static_cast<double>(lg.dist));
        fprintf(fp, "/%s findfont 1 scalefont setfont ", font);
        fprintf(fp, "%d %g moveto gsave %g rotate %g %g scale ", x, y / ps.y_scale,
                static_cast<double>(lg.angle), size, size);
        // The baseline is lowered after the rotation and scaling, so the shift follows the text's
        // own direction and size.
        fprintf(fp, "0 %g rmoveto (%s) cshow grestore\n", -0.3645, ps_escape_string(shown.c_str()));
    }
    fprintf(fp, "grestore\n");
}

// A cell of the page that gets a unit label.
struct Label {
    int k, r;      // page column and row
    int ux, y;     // the cell, x not reduced
    // Both are stored already escaped; the writers below put them between parentheses as they are.
    std::string name, counts;
    int dir = no_dir;
};

// The occupant count text of the unit's cell: "(+ n c, ...)" over the
// other units of the stack and the direct occupants of every unit in it.
std::string occupant_counts(a_unit *unit, std::vector<int> &counts)
{
    // The caller passes in the counters, one for each unit type, so that they are not allocated
    // anew for each unit.
    std::fill(counts.begin(), counts.end(), 0);
    bool any = false;
    for (a_unit *here = unit_at(unit->x, unit->y); here != nullptr; here = here->nexthere) {
        if (here != unit && here->type >= 0 && here->type < numutypes) {
            ++counts[here->type];
            any = true;
        }
        for (a_unit *occ = here->occupant; occ != nullptr; occ = occ->nexthere)
            if (occ != unit && occ->type >= 0 && occ->type < numutypes) {
                ++counts[occ->type];
                any = true;
            }
    }
    if (!any)
        return "";
    std::string text = "(+";
    char part[64];
    for (int u = 0; u < numutypes; ++u)
        if (counts[u] > 0) {
            snprintf(part, sizeof part, " %d %1s,", counts[u], utype_name_n(u, 1));
            text += part;
        }
    // The last entry ended in a comma, which becomes the closing bracket: "(+ 2 a, 1 b," turns
    // into "(+ 2 a, 1 b)". The early return above makes sure there was an entry.
    text.back() = ')';
    return text;
}

std::vector<Label> page_labels(const Page &pg)
{
    std::vector<Label> labels;
    std::vector<int> counts(numutypes);
    char buf[BUFSIZE];
    for (int r = 0; r < pg.nrows(); ++r) {
        int y = pg.ytop - r;
        for (int k = 0; k < pg.ncols; ++k) {
            // The unreduced x is kept for placing the label and its neighbours on the page; only
            // lookups in the world use the wrapped one.
            int ux = column_x(pg.x0 + k, y);
            a_unit *unit = seen_unit(wrapx(ux), y);
            if (unit == nullptr)
                continue;
            Label lb{k, r, ux, y, "", ""};
            // A setting of 1 prints only a unit's own name, so an unnamed unit yields an empty
            // text here. From 2 on, name_or_number supplies the text.
            if (pp->unit_names == 1)
                lb.name = ps_escape_string(unit->name);
            else if (pp->unit_names >= 2)
                lb.name = ps_escape_string(name_or_number(unit, buf, sizeof buf));
            if (pp->occupant_counts)
                lb.counts = ps_escape_string(occupant_counts(unit, counts).c_str());
            if (!lb.name.empty() || !lb.counts.empty())
                labels.push_back(lb);
        }
    }
    return labels;
}

// Chooses the neighbour of each label for its legend and writes the legends
// there; labels that found no neighbour keep no_dir.
void write_unit_legends(FILE *fp, const Page &pg, std::vector<Label> &labels)
{
    // One flag byte for each cell of the page and of a margin of one cell.
    const int gw = pg.ncols + 2, gh = pg.nrows() + 2;
    std::vector<uint8_t> flags(static_cast<size_t>(gw) * gh, 0);
    std::vector<uint8_t> texts(flags.size(), 0);
    // Adding 1 to both coordinates makes column and row -1 valid. The neighbours of a page cell
    // lie at most one step outside it, so they fall within the margin.
    auto at = [gw](int k, int r) { return static_cast<size_t>(r + 1) * gw + (k + 1); };
    for (const Label &lb : labels)
        texts[at(lb.k, lb.r)] = 1;
    // The test for a better place is strict, so among equally crowded cells the first in this
    // order wins: the sides before the cells below, and those before the cells above.
    static const int order[6] = {E, W, SE, NE, SW, NW};
    for (Label &lb : labels) {
        int best = 99;
        int nx = 0, ny = 0;
        for (int d : order) {
            int x2 = lb.ux + dirx[d], y2 = lb.y + diry[d];
            int k2 = page_column(pg, x2, y2), r2 = pg.ytop - y2;
            bool page = on_page(pg, k2, r2);
            // A cell on the page that shows a unit is refused, as the legend would cover it.
            // Margin cells are not tested for units.
            if (page && seen_utype(wrapx(x2), y2) >= 0)
                continue;
            if (flags[at(k2, r2)] & legend_here)
                continue;
            // Crowding counts the labelled cells around the candidate. The label's own cell is
            // among them and adds 1 to each candidate, which does not change the comparison.
            int crowd = 0;
            for (int d2 = 0; d2 < 6; ++d2) {
                int x3 = x2 + dirx[d2], y3 = y2 + diry[d2];
                int k3 = page_column(pg, x3, y3), r3 = pg.ytop - y3;
                if (on_page(pg, k3, r3) && texts[at(k3, r3)])
                    ++crowd;
            }
            if (crowd < best) {
                best = crowd;
                lb.dir = d;
                nx = x2;
                ny = y2;
            }
        }
        if (lb.dir == no_dir)
            continue;
        // The cell is claimed at once, so later labels must look elsewhere. Labels are served
        // greedily in page order, and the result depends on that order.
        flags[at(page_column(pg, nx, ny), pg.ytop - ny)] |= legend_here;
        std::string name = comment_safe(lb.name.c_str());
        fprintf(fp, "%% found pos for %s in (%d,%d) at (%d,%d), %s\n", name.c_str(), wrapx(lb.ux),
                lb.y, wrapx(nx), ny, dirnames[lb.dir]);
    }
    fprintf(fp, "gsave\n");
    fprintf(fp, "/%s findfont 8 scalefont setfont\n", "Helvetica");
    for (Label &lb : labels) {
        if (lb.dir < 0 || lb.dir > 5) {
            lb.dir = no_dir;
            continue;
        }
        int x2 = lb.ux + dirx[lb.dir], y2 = lb.y + diry[lb.dir];
        uint8_t &nflags = flags[at(page_column(pg, x2, y2), pg.ytop - y2)];
        std::string name = comment_safe(lb.name.c_str()), counts = comment_safe(lb.counts.c_str());
        fprintf(fp, "%% calling print_unit_legends(fp, \"%s\", \"%s\", \\x%2.2x, %s)\n",
                name.c_str(), counts.c_str(), nflags, dirnames[lb.dir]);
        // The slot bits in nflags are updated by the call. A failure becomes no_room, not no_dir,
        // so the centred pass does not print the label again.
        if (!print_unit_legends(fp, lb.name.c_str(), lb.counts.c_str(), &nflags, lb.dir,
                                box_x(lb.k, lb.y), box_y(lb.r)))
            lb.dir = no_room;
    }
    fprintf(fp, "grestore\n");
}

void write_centred_labels(FILE *fp, const std::vector<Label> &labels)
{
    fprintf(fp, "gsave\n");
    for (const Label &lb : labels) {
        if (lb.dir != no_dir)
            continue;
        // There is room for one text only, so the counts are printed just when there is no name.
        const std::string &text = lb.name.empty() ? lb.counts : lb.name;
        // At size 8 a text is 8 * width / 1000 units wide; multiplying out keeps the test in
        // integers. Widths up to 4000 fit a cell of 32 units.
        bool fits = 8 * ps_string_width(text.c_str(), 1) <= 1000 * PS_CW;
        fprintf(fp, "/%s findfont 8 scalefont setfont\n", fits ? "Helvetica" : "Helvetica-Narrow");
        fprintf(fp, "gsave %d %g translate (%s) n grestore\n", box_x(lb.k, lb.y),
                box_y(lb.r) / ps.y_scale, text.c_str());
    }
    fprintf(fp, "grestore\n");
}

void write_units(FILE *fp, const Page &pg)
{
    fprintf(fp, "gsave\n");
    for_page_cells(pg, [&](int k, int r, int x, int y) {
        int u = seen_utype(x, y);
        // The unit icon and the side's emblem share one origin, and the emblem is painted second,
        // on top.
        if (u >= 0)
            fprintf(fp, "gsave %d %g translate u%X s%X grestore\n", box_x(k, y),
                    box_y(r) / ps.y_scale, u, seen_side_number(x, y));
    });
    fprintf(fp, "grestore\n");
}

void write_ps_page(FILE *fp, const Page &pg, int number, const std::vector<a_legend> &legends)
{
    write_ps_page_header(fp, pg, number);
    write_terrain(fp, pg);
    write_linear_terrain(fp, pg, true);
    write_linear_terrain(fp, pg, false);
    if (!legends.empty())
        write_feature_names(fp, pg, legends);
    std::vector<Label> labels = page_labels(pg);
    // This must come before write_centred_labels, which prints only the labels left at no_dir. The
    // units follow last so that the white boxes behind the labels cannot hide them.
    write_unit_legends(fp, pg, labels);
    write_centred_labels(fp, labels);
    write_units(fp, pg);
    fprintf(fp, "showpage\n");
}

// The feature legends of the whole map, one per feature id from 1 to the
// largest in use; none without feature names or features.
std::vector<a_legend> feature_legends()
{
    std::vector<a_legend> legends;
    if (!pp->feature_names || area.features == nullptr)
        return legends;
    // The vector is indexed by id, so its size comes from the largest id and not from the number
    // of features; ids may have gaps.
    int most = 0;
    for (a_feature *f = featurelist; f != nullptr; f = f->next)
        most = std::max<int>(most, f->id);
    if (most <= 0)
        return legends;
    legends.assign(static_cast<size_t>(std::min(most, max_feature_id)), a_legend{});
    place_feature_legends(legends.data(), static_cast<int>(legends.size()), ps.side, 2, 1);
    return legends;
}

}  // namespace

void init_ps_print(a_print_parameters *params)
{
    // The defaults are set only when the block is first made. Later calls keep the current values,
    // and params, when given, receives a copy of them.
    if (pp == nullptr) {
        pp = static_cast<a_print_parameters *>(xmalloc(sizeof(a_print_parameters)));
        *pp = default_parameters();
    }
    if (params != nullptr)
        *params = *pp;
}

void dump_ps_view(a_side *side, a_print_parameters *params, const char *filename)
{
    init_ps_print(nullptr);
    // The caller's values replace the current ones and stay in force for later dumps without
    // params.
    if (params != nullptr)
        *pp = *params;
    check_parameters(pp);
    // With no side given, the second in the list is taken. If that is missing too, the side stays
    // null and the whole map is printed as seen.
    if (side == nullptr && sidelist != nullptr)
        side = sidelist->next;
    ps.side = side;
    prepare_ps_images();
    FILE *fp = filename != nullptr ? fopen(filename, "w") : nullptr;
    if (fp == nullptr) {
        notify(side, "Cannot open \"%s\", dump skipped", or_empty(filename));
        return;
    }
    // Needed before the prolog, whose terrain patterns and outlines depend on the geometry, and
    // after check_parameters, which keeps the cell size from being zero.
    compute_ps_geometry();
    std::vector<a_legend> legends = feature_legends();
    write_ps_prolog(fp);
    int pages = 0;
    for (int64_t pr = 0; pr * ps.rows < area.height; ++pr) {
        Page pg;
        // Pages are cut from the top row down. With a height of 100 and 57 rows a page, the first
        // covers rows 99..43 and the second 42..0.
        pg.ytop = static_cast<int>(area.height - 1 - pr * ps.rows);
        pg.ybot = static_cast<int>(std::max<int64_t>(0, area.height - (pr + 1) * ps.rows));
        for (int64_t pc = 0; pc * ps.cols < area.width; ++pc) {
            pg.x0 = static_cast<int>(pc * ps.cols);
            pg.ncols = std::min(ps.cols, area.width - pg.x0);
            // A skipped page does not use up a number, so the printed pages count 1, 2, 3 without
            // gaps and the trailer's total agrees.
            if (!page_has_seen_cell(pg))
                continue;
            write_ps_page(fp, pg, ++pages, legends);
        }
    }
    fprintf(fp, "%%%%Trailer\n");
    fprintf(fp, "%%%%Pages: %d\n", pages);
    fprintf(fp, "%%%%EOF\n");
    fclose(fp);
}

char *ps_escape_string(const char *text)
{
    int j = 0;
    for (const char *p = or_empty(text); *p != '\0'; ++p) {
        bool escape = *p == '(' || *p == ')' || *p == '\\';
        // An escaped character needs two places and is not split: with 251 places used a plain
        // letter still fits, but a bracket ends the text.
        if (j + (escape ? 2 : 1) > escape_limit)
            break;
        if (escape)
            escaped[j++] = '\\';
        escaped[j++] = *p;
    }
    escaped[j] = '\0';
    return escaped;
}

int ps_string_width(const char *text, int font)
{
    if (font < 0 || font > 2)
        font = 1;
    int64_t sum = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(or_empty(text));
         *p != '\0'; ++p) {
        // A backslash takes no width and the character after it is measured. A backslash at the
        // very end stops the loop, as p already stands on the terminator.
        if (*p == '\\' && *++p == '\0')
            break;
        int c = *p;
        // The width table covers no such codes, so both these and control characters are measured
        // as an X, which keeps the index inside the table.
        if (c > 127) {
            run_warning("disallowed char %d in PS string", c);
            c = 'X';
        } else if (c < ps_first_width_char || c == 127) {
            c = 'X';
        }
        sum += ps_char_widths[font][c - ps_first_width_char];
    }
    return saturated<int>(sum);
}

std::string make_ps_pattern(const char *hex, int w, int h, int tile, int level, int scale)
{
    if (hex == nullptr || *hex == '\0')
        return "00";
    // Only 8 by 8 tiles are expanded; other images go out with their own data and size.
    if (!tile || w != 8 || h != 8)
        return hex;
    if (std::strlen(hex) != 16)
        return "00";
    int out_w = scale * PS_CW, out_h = scale * PS_CH;
    // A hex digit holds four pixels, so scale 1 needs 32 * 32 / 4 = 256 digits and scale 2 needs
    // 1024. Scale 3 would need 2304 and is refused.
    int64_t expected = static_cast<int64_t>(out_w) * out_h / 4;
    if (scale < 1 || expected > pattern_limit) {
        notify(ps.side, "buffer size is %d, too small to load %dx%d image", pattern_limit, out_w,
               out_h);
        return "00";
    }
    uint8_t rows[8];
    for (int r = 0; r < 8; ++r) {
        char pair[3] = {hex[2 * r], hex[2 * r + 1], '\0'};
        rows[r] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
    // The hexagon's edge, at the output's own resolution.
    const int edge = scale * (8 * 16 - (8 + 16) / 2);
    std::string out;
    out.reserve(static_cast<size_t>(expected));
    char digit[2];
    for (int j = 0; j < out_h; ++j) {
        // Distances are taken from the nearer edge, so one inequality describes all four slanted
        // sides.
        int dy = std::min(j, out_h - 1 - j);
        int row = rows[(j / scale) % 8];
        for (int l0 = 0; l0 < out_w; l0 += 4) {
            int nibble = 0;
            for (int l = l0; l < l0 + 4; ++l) {
                int dx = std::min(l, out_w - 1 - l);
                int bit = 0;
                if (16 * dy + 8 * dx >= edge) {
                    bit = (row >> (7 - (l / scale) % 8)) & 1;
                    // Dithering only removes ink and leaves clear bits alone. With draws from 0 to
                    // 15, level 8 drops about half of the set bits. The draws come in pixel order,
                    // so the pattern depends on the generator's state.
                    if (bit && xrandom(16) < level)
                        bit = 0;
                }
                nibble = (nibble << 1) | bit;
            }
            snprintf(digit, sizeof digit, "%1.1x", nibble);
            out += digit;
        }
    }
    if (static_cast<int64_t>(out.size()) != expected) {
        notify(ps.side, "length (%s) is %d, expecting %d", out.c_str(),
               static_cast<int>(out.size()), static_cast<int>(expected));
        return "00";
    }
    return out;
}

int print_unit_legends(FILE *fp, const char *name, const char *counts, uint8_t *flags, int dir,
                       int x, int y)
{
    if (dir < 0 || dir > 5)
        return 0;
    bool has_name = name != nullptr && *name != '\0';
    bool has_counts = counts != nullptr && *counts != '\0';
    // A step in direction d moves 32 * dirx + 16 * diry to the right and 24 * diry up, which lands
    // on the box of the neighbour. The small corrections after it draw east and west texts 4 units
    // closer to the unit.
    int ax = x + (PS_CW / 2) * diry[dir] + PS_CW * dirx[dir];
    if (dir == E)
        ax -= 4;
    else if (dir == W)
        ax += 4;
    int ay = y + PS_ROW * diry[dir];
    if (dir == NE || dir == NW)
        ay -= 1;
    else if (dir == SE || dir == SW)
        ay += 4;
    // This relies on the order of the directions: NE, E and SE come first, and their texts start
    // at the left edge, the one nearest the unit. Western texts end at the right edge.
    const char align = dir <= SE ? 'l' : 'r';
    // With both slots free, one text goes low, but high in the cells below.
    const char lone_slot = (dir == SE || dir == SW) ? 'u' : 'd';
    int name_y = ay;
    if (has_name) {
        bool up = *flags & slot_up, down = *flags & slot_down;
        char slot;
        // With two texts the name takes the upper slot if it can, leaving the lower one for the
        // counts.
        if (has_counts && !up)
            slot = 'u';
        else if (up && down)
            return 0;
        else if (up)
            slot = 'd';
        else if (down)
            slot = 'u';
        else
            slot = lone_slot;
        // A high name above counts is raised a little to part the two lines; the cells below the
        // unit get no such lift.
        if (slot == 'u' && has_counts)
            name_y += (dir == NE || dir == NW) ? 3 : (dir == E || dir == W) ? 2 : 0;
        fprintf(fp, "gsave %d %g translate (%s) n%c%c grestore\n", ax, name_y / ps.y_scale, name,
                align, slot);
        *flags |= slot == 'u' ? slot_up : slot_down;
    }
    if (has_counts) {
        // The flags are read again because the name may just have taken a slot: after a name in
        // the upper one, the counts go low.
        bool up = *flags & slot_up, down = *flags & slot_down;
        // The counts are dropped when the name filled the last slot, yet the call still succeeds,
        // since the name is on the page.
        if (up && down)
            return 1;
        char slot = up ? 'd' : down ? 'u' : lone_slot;
        int count_y = has_name ? name_y - 3 : ay;
        fprintf(fp, "gsave %d %g translate (%s) n%c%c grestore\n", ax, count_y / ps.y_scale, counts,
                align, slot);
        *flags |= slot == 'u' ? slot_up : slot_down;
    }
    return 1;
}

void reset_ps()
{
    free(pp);
    pp = nullptr;
    // The records go with their bitmap texts, while the family and image pointers are merely
    // dropped, not freed. The next dump prepares its images afresh.
    ps = PsState();
}
