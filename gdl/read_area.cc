// The world and area forms of a module or saved game, and the reading half
// of the cell-layer text coding that the area form hands its layers to.
//
// A layer arrives as a list: descriptors that choose a character table or a
// transform, then one string per row, top row first, each a sequence of
// runs.  Everything that comes from the text (counts, values, positions in
// a character table, coordinates) is checked where it enters, and the work
// a run can ask for is bounded by the area's size.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "core/limits.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "world/world.h"

// Reading state
// -------------

int layer_multiplier = 1;
int layer_adder = 0;
int ignore_specials = 0;
int16_t layer_area_w = 0;
int16_t layer_area_h = 0;
int16_t layer_area_x = 0;
int16_t layer_area_y = 0;

namespace {

// The character table of the layer being read, and whether a descriptor
// built it.
int32_t layer_chars[256];
bool layer_chars_built = false;

// Bad characters met in the layer being read.
int32_t layer_bad_chars = 0;

// Only this many bad characters are reported one by one.
constexpr int max_bad_char_reports = 5;

// Side values read into the two side layers that are no side number.
int32_t bad_side_values = 0;

// Open brackets of begin_area_forms, and whether the elevation bounds wait
// for the outermost one to end.
int area_forms_depth = 0;
bool elevation_bounds_due = false;

// Cells that area-add forms have written in the load under way (or, outside
// any load, since the engine was reset), and whether the budget on them has
// been reported.
int64_t area_add_cells_written = 0;
bool area_add_budget_warned = false;

// The cells the auxiliary-terrain form being read has written.
std::vector<std::pair<int, int>> cells_written;

// The highest side number a side layer may hold, and its no-side value.
constexpr int max_side_number = 15;

void build_default_chars()
{
    for (int i = 0; i < 256; ++i)
        layer_chars[i] = 0;
    for (int c = 'a'; c <= '~'; ++c)
        layer_chars[c] = c - 'a';
    for (int c = ':'; c <= '['; ++c)
        layer_chars[c] = c - 28;
    layer_chars_built = true;
}

}  // namespace

void reset_layer_reading()
{
    layer_multiplier = 1;
    layer_adder = 0;
    ignore_specials = 0;
    layer_area_w = layer_area_h = 0;
    layer_area_x = layer_area_y = 0;
    for (int i = 0; i < 256; ++i)
        layer_chars[i] = 0;
    layer_chars_built = false;
    layer_bad_chars = 0;
    bad_side_values = 0;
    area_forms_depth = 0;
    elevation_bounds_due = false;
    area_add_cells_written = 0;
    area_add_budget_warned = false;
    std::vector<std::pair<int, int>>().swap(cells_written);
}

void begin_area_forms()
{
    if (area_forms_depth++ == 0) {
        area_add_cells_written = 0;
        area_add_budget_warned = false;
    }
}

void end_area_forms()
{
    if (area_forms_depth > 0 && --area_forms_depth == 0 && elevation_bounds_due) {
        elevation_bounds_due = false;
        compute_elevation_bounds();
    }
}

// Row decoding
// ------------

namespace {

// Reads decimal digits at s[*i]; the value saturates far above the int32
// range, so that an overlong number is still seen as too large.
int64_t read_digits(const char *s, size_t *i)
{
    int64_t n = 0;
    while (isdigit((unsigned char)s[*i])) {
        if (n < ((int64_t)1 << 40))
            n = n * 10 + (s[*i] - '0');
        ++*i;
    }
    return n;
}

bool fits_int32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The value of a cell character in the default alphabet, or -1.
int default_char_value(unsigned char c)
{
    if (c >= 'a' && c <= '~')
        return c - 'a';
    if (c >= ':' && c <= '[')
        return c - 28;
    return -1;
}

void report_bad_char(unsigned char c)
{
    ++layer_bad_chars;
    if (layer_bad_chars <= max_bad_char_reports)
        read_warning("Bad char '%c' (0x%x) in layer, using NUL instead", c, (unsigned)c);
    if (layer_bad_chars == max_bad_char_reports)
        read_warning("Additional bad chars will not be reported individually");
}

// Where a layer's runs go.  Each row starts with begin_row(y), then
// store_run(x, count, value) stores value into the cells of the run of
// count cells from (x, y), in area coordinates, that lie inside the area.

// Cell by cell, to the setter.
struct setter_sink {
    layer_setter setter;
    int y = 0;

    void begin_row(int row_y) { y = row_y; }

    void store_run(int64_t x, int64_t count, int value)
    {
        for (int64_t k = 0; k < count; ++k) {
            int64_t ax = x + k;
            if (ax < INT32_MIN || ax > INT32_MAX)
                continue;
            if (in_area((int)ax, y))
                setter((int)ax, y, value);
        }
    }
};

// Straight into a direct layer's array of T, the value masked to Mask
// bits (all of them when 0): what the setter does cell by cell.
template <class T, int Mask> struct direct_sink {
    const a_direct_layer *direct;
    // The array once asked for (null: store nothing).
    bool resolved = false;
    T *array = nullptr;
    // The row, and the x's of the area in it.
    int y = 0;
    int64_t lo = 0, hi = 0;

    void begin_row(int row_y)
    {
        y = row_y;
        if (y < 0 || y >= area.height) {
            lo = hi = 0;
        } else if (area.xwrap) {
            lo = INT32_MIN;
            hi = (int64_t)INT32_MAX + 1;
        } else {
            lo = std::max<int64_t>(0, (int64_t)area.halfheight - y);
            hi = std::min<int64_t>(area.width, (int64_t)area.width + area.halfheight - y);
        }
    }

    void store_run(int64_t x, int64_t count, int value)
    {
        int64_t from = std::max(x, lo), to = std::min(x + count, hi);
        if (from >= to)
            return;
        if (!resolved) {
            array = static_cast<T *>(direct->array());
            resolved = true;
        }
        if (array == nullptr)
            return;
        T v = static_cast<T>(Mask != 0 ? (value & Mask) : value);
        T *row = array + (size_t)y * area.width;
        if (!area.xwrap) {
            for (int64_t i = from; i < to; ++i)
                row[i] = v;
            return;
        }
        // A wrapping row: a whole turn at most at a time.
        int64_t w = area.width;
        while (from < to) {
            int64_t start = wrapx((int)from);
            int64_t n = std::min(to - from, w - start);
            for (int64_t i = 0; i < n; ++i)
                row[start + i] = v;
            from += n;
        }
    }
};

// Decodes one row at y; stops at the end of the text, at the row length,
// or at the first malformed run.
template <class Sink>
void read_layer_row(const char *s, int y, Sink &sink, const int32_t *table)
{
    sink.begin_row(y - layer_area_y);
    size_t len = strlen(s);
    size_t i = 0;
    int64_t x = 0;
    while (i < len && x < layer_area_w) {
        bool have_number = false;
        bool negative = false;
        int64_t number = 1;
        unsigned char c = (unsigned char)s[i];
        if (isdigit(c) || c == '-') {
            if (c == '-') {
                negative = true;
                ++i;
                if (!isdigit((unsigned char)s[i]))
                    return;
            }
            number = read_digits(s, &i);
            have_number = true;
        }
        bool have_explicit = false;
        int64_t explicit_value = 0;
        if (s[i] == '*' && !ignore_specials) {
            if (negative)
                return;
            ++i;
            bool explicit_negative = false;
            if (s[i] == '-') {
                explicit_negative = true;
                ++i;
                if (!isdigit((unsigned char)s[i]))
                    return;
            }
            if (isdigit((unsigned char)s[i])) {
                explicit_value = read_digits(s, &i);
                if (explicit_negative)
                    explicit_value = -explicit_value;
                have_explicit = true;
            }
        }
        if (i >= len)
            return;
        c = (unsigned char)s[i++];
        int64_t count = have_number ? number : 1;
        int64_t value;
        if (c == ',' && !ignore_specials) {
            if (have_explicit) {
                value = explicit_value;
            } else {
                value = negative ? -count : count;
                count = 1;
            }
        } else if (table != nullptr) {
            value = table[c];
        } else {
            int v = default_char_value(c);
            if (v < 0) {
                report_bad_char(c);
                v = 0;
            }
            value = v;
        }
        if (!fits_int32(count) || !fits_int32(value))
            return;
        value = value * layer_multiplier + layer_adder;
        if (!fits_int32(value))
            return;
        // Every cell of a run gets the same value, so a run longer than the
        // rest of the row plus one turn around a wrapping area can stop
        // there without changing a cell.
        int64_t most = (int64_t)layer_area_w - x + area.width;
        if (count > most)
            count = most;
        sink.store_run(x - layer_area_x, count, (int)value);
        x += count;
    }
}

template <class Sink>
void read_rows_into(a_obj *rows, Sink &&sink, const int32_t *table)
{
    layer_bad_chars = 0;
    int y = layer_area_h - 1;
    for (; consp(rows) && y >= 0; rows = cdr(rows), --y)
        read_layer_row(c_string(car(rows)), y, sink, table);
    if (layer_bad_chars > 0)
        init_warning("A total of %d bad chars were present", layer_bad_chars);
}

// The rows into the direct form of the layer when it has one, else
// through the setter.
void read_rows_into(a_obj *rows, layer_setter setter, const a_direct_layer *direct,
                    const int32_t *table)
{
    if (direct == nullptr) {
        read_rows_into(rows, setter_sink{setter}, table);
        return;
    }
    switch (direct->kind) {
    case direct_kind::byte: read_rows_into(rows, direct_sink<uint8_t, 0xff>{direct}, table); break;
    case direct_kind::byte6: read_rows_into(rows, direct_sink<uint8_t, 0x3f>{direct}, table); break;
    case direct_kind::int16: read_rows_into(rows, direct_sink<int16_t, 0>{direct}, table); break;
    }
}

}  // namespace

void read_layer_rows(a_obj *rows, layer_setter setter, const int32_t *table)
{
    read_rows_into(rows, setter, nullptr, table);
}

// Descriptors
// -----------

namespace {

// The character a "by-name" entry at position pos names, or -1 when it
// names none.  str (of length len) is the entry's string, or null.
int by_name_char(const char *str, size_t len, int64_t pos)
{
    if (pos < 0)
        return -1;
    if (str != nullptr)
        return pos < (int64_t)len ? (unsigned char)str[pos] : -1;
    int64_t c = pos <= 29 ? 'a' + pos : pos + 28;
    return c <= 255 ? (int)c : -1;
}

// Builds the character table from the elements after "by-name"; false
// when the layer is to be abandoned.
bool read_by_name(a_obj *entries)
{
    build_default_chars();
    const char *str = nullptr;
    size_t len = 0;
    if (stringp(car(entries))) {
        str = c_string(car(entries));
        len = strlen(str);
        for (size_t i = 0; i < len; ++i)
            layer_chars[(unsigned char)str[i]] = (int32_t)i;
        entries = cdr(entries);
    }
    int64_t counter = 0;
    for (; consp(entries); entries = cdr(entries)) {
        a_obj *entry = car(entries);
        a_obj *name;
        int64_t pos;
        if (symbolp(entry)) {
            name = entry;
            pos = counter++;
        } else if (consp(entry)) {
            name = car(entry);
            a_obj *n = cadr(entry);
            if (!numberp(n)) {
                type_error(n, "by-name explicit value is not a number");
                return false;
            }
            pos = n->v.num;
        } else {
            read_warning("garbage by-name subdesc, ignoring");
            continue;
        }
        int c = by_name_char(str, len, pos);
        if (c < 0) {
            read_warning("garbage by-name subdesc, ignoring");
            continue;
        }
        a_obj *value = eval(name);
        int32_t index;
        if (numberp(value)) {
            index = value->v.num;
        } else if (utypep(value) || mtypep(value) || ttypep(value) || atypep(value)) {
            index = value->v.typeindex;
        } else {
            type_error(value, "by-name index is not a number or type");
            return false;
        }
        layer_chars[c] = index;
    }
    return true;
}

void read_by_char(a_obj *str_obj)
{
    build_default_chars();
    const char *str = c_string(str_obj);
    for (size_t i = 0; str[i] != '\0'; ++i) {
        layer_chars[(unsigned char)str[i]] = (int32_t)i;
        if (str[i] == '*' || str[i] == ',')
            ignore_specials = 1;
    }
}

void start_layer()
{
    layer_multiplier = 1;
    layer_adder = 0;
    ignore_specials = 0;
    layer_chars_built = false;
    layer_bad_chars = 0;
    layer_area_w = area.fullwidth > 0 ? area.fullwidth : area.width;
    layer_area_h = area.fullheight > 0 ? area.fullheight : area.height;
    layer_area_x = area.fullx;
    layer_area_y = area.fully;
}

}  // namespace

void read_layer(a_obj *contents, layer_setter setter, const a_direct_layer *direct)
{
    start_layer();
    for (a_obj *rest = contents; consp(rest); rest = cdr(rest)) {
        a_obj *desc = car(rest);
        if (stringp(desc)) {
            read_rows_into(rest, setter, direct, layer_chars_built ? layer_chars : nullptr);
            return;
        }
        if (!consp(desc) || !symbolp(car(desc)))
            continue;
        switch (keyword_code(c_string(car(desc)))) {
        case K_BY_BITS:
            break;
        case K_BY_CHAR:
            read_by_char(cadr(desc));
            break;
        case K_BY_NAME:
            if (!read_by_name(cdr(desc)))
                return;
            break;
        case K_CONSTANT:
            read_warning("Constant layers not supported yet");
            return;
        case K_SUBAREA:
            read_warning("Layer subareas not supported yet");
            break;
        case K_XFORM: {
            a_obj *m = cadr(desc);
            a_obj *a = caddr(desc);
            if (!numberp(m)) {
                type_error(m, "not a number");
            } else if (!numberp(a)) {
                type_error(a, "not a number");
            } else {
                layer_multiplier = m->v.num;
                layer_adder = a->v.num;
            }
            break;
        }
        default:
            read_warning("Ignoring garbage terrain description %s", print_into_readerrbuf(desc));
            break;
        }
    }
}

// The world form
// --------------

namespace {

// The number of a binding, or a type error and false.
bool binding_number(a_obj *value, int *out)
{
    if (!numberp(value)) {
        type_error(value, "not a number");
        return false;
    }
    *out = value->v.num;
    return true;
}

// The same for a field of 16 bits.
bool binding_short(a_obj *value, int16_t *out)
{
    int n;
    if (!binding_number(value, &n))
        return false;
    if (n < INT16_MIN || n > INT16_MAX) {
        type_error(value, "number out of range");
        return false;
    }
    *out = (int16_t)n;
    return true;
}

// A binding is a list headed by a symbol.
bool is_binding(a_obj *b) { return consp(b) && symbolp(car(b)); }

// The type index a symbol is bound to, when it is bound to a valid type of
// the given kind; -1 otherwise.
int bound_type(a_obj *sym, int kind, int count)
{
    if (!symbolp(sym) || !boundp(sym))
        return -1;
    a_obj *value = symbol_value(sym);
    if (value->type != kind)
        return -1;
    int t = value->v.typeindex;
    return t >= 0 && t < count ? t : -1;
}

}  // namespace

void interp_world(a_obj *form)
{
    a_obj *rest = cdr(form);
    if (consp(rest) && symbolp(car(rest)))
        rest = cdr(rest);
    if (consp(rest) && numberp(car(rest))) {
        set_world_circumference(car(rest)->v.num);
        rest = cdr(rest);
    }
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *b = car(rest);
        if (!is_binding(b)) {
            syntax_error(b, "property binding");
            return;
        }
        const char *prop = c_string(car(b));
        int32_t *field = nullptr;
        switch (keyword_code(prop)) {
        case K_AXIAL_TILT:
            field = &world.axial_tilt;
            break;
        case K_DAY_LENGTH:
            field = &world.day_length;
            break;
        case K_DAYLIGHT_FRACTION:
            field = &world.daylight_fraction;
            break;
        case K_TWILIGHT_FRACTION:
            field = &world.twilight_fraction;
            break;
        case K_YEAR_LENGTH:
            field = &world.year_length;
            break;
        case K_CIRCUMFERENCE: {
            int n;
            if (binding_number(cadr(b), &n))
                set_world_circumference(n);
            continue;
        }
        default:
            unknown_property_warning("world", "", prop);
            continue;
        }
        int n;
        if (binding_number(cadr(b), &n))
            *field = n;
    }
}

// The area form
// -------------

namespace {

// Reads the restriction ("restrict" FW FH X Y) or ("restrict" "reset");
// false when the rest of the area form is not to be read.
bool read_restriction(a_obj *restrict_form)
{
    a_obj *parms = cdr(restrict_form);
    if (consp(parms) && numberp(car(parms))) {
        int16_t *fields[4] = {&area.fullwidth, &area.fullheight, &area.fullx, &area.fully};
        for (int16_t *field : fields) {
            a_obj *v = car(parms);
            if (!numberp(v)) {
                type_error(v, "restriction parm not a number");
                return false;
            }
            if (v->v.num < 0 || v->v.num > MAX_AREA_DIM) {
                type_error(v, "restriction parm out of range");
                return false;
            }
            *field = (int16_t)v->v.num;
            parms = cdr(parms);
        }
        return true;
    }
    if (consp(parms) && symbolp(car(parms)) && keyword_code(c_string(car(parms))) == K_RESET) {
        area.fullwidth = area.fullheight = area.fullx = area.fully = 0;
        return true;
    }
    syntax_error(restrict_form, "not 4 numbers or 'reset'");
    return false;
}

bool is_restriction(a_obj *elem)
{
    return consp(elem) && symbolp(car(elem))
        && keyword_code(c_string(car(elem))) == K_RESTRICT;
}

void read_area_binding(a_obj *b)
{
    const char *prop = c_string(car(b));
    a_obj *rest = cdr(b);
    a_obj *value = car(rest);
    int n;
    switch (keyword_code(prop)) {
    case K_WIDTH:
        if (binding_number(value, &n))
            set_area_shape(n, area.height, 1);
        break;
    case K_HEIGHT:
        if (binding_number(value, &n))
            set_area_shape(area.width, n, 1);
        break;
    case K_LATITUDE:
        if (binding_number(value, &n))
            area.latitude = n;
        break;
    case K_LONGITUDE:
        if (binding_number(value, &n))
            area.longitude = n;
        break;
    case K_PROJECTION:
        binding_short(value, &area.projection);
        break;
    case K_CELL_WIDTH:
        if (binding_number(value, &n))
            area.cell_width = n;
        break;
    case K_SUN: {
        int16_t sx, sy;
        if (binding_short(value, &sx) && binding_short(cadr(rest), &sy)) {
            area.sun_x = sx;
            area.sun_y = sy;
        }
        break;
    }
    case K_TEMPERATURE_YEAR_CYCLE:
        area.temperature_year_cycle = value;
        break;
    case K_IMAGE_NAME:
        area.image_name = stringp(value) ? c_string(value) : nullptr;
        break;
    case K_TERRAIN:
        interp_terrain_layer(rest);
        break;
    case K_AUX_TERRAIN:
        interp_aux_terrain_layer(rest);
        break;
    case K_PEOPLE_SIDES:
        interp_people_sides_layer(rest);
        break;
    case K_CONTROL_SIDES:
        interp_control_sides_layer(rest);
        break;
    case K_FEATURES:
        interp_features_layer(rest);
        break;
    case K_ELEVATIONS:
        interp_elevations_layer(rest);
        break;
    case K_MATERIAL:
        interp_material_layer(rest);
        break;
    case K_TEMPERATURES:
        interp_temperatures_layer(rest);
        break;
    case K_CLOUDS:
        interp_clouds_layer(rest);
        break;
    case K_CLOUD_BOTTOMS:
        interp_cloud_bottoms_layer(rest);
        break;
    case K_CLOUD_HEIGHTS:
        interp_cloud_heights_layer(rest);
        break;
    case K_WINDS:
        interp_winds_layer(rest);
        break;
    case K_USER:
        interp_users_layer(rest);
        break;
    default:
        unknown_property_warning("area", "", prop);
        break;
    }
}

}  // namespace

void interp_area(a_obj *form)
{
    a_obj *rest = cdr(form);
    if (consp(rest) && symbolp(car(rest)) && keyword_code(c_string(car(rest))) == K_ADD) {
        interp_area_add(cdr(rest));
        return;
    }
    bool set_shape = false;
    int numbers = 0;
    int newwidth = 0, newheight = 0;
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *elem = car(rest);
        if (symbolp(elem)) {
            set_shape = true;
        } else if (numberp(elem) && numbers == 0) {
            newwidth = newheight = elem->v.num;
            ++numbers;
            if (area.fullwidth == 0)
                set_shape = true;
            else if (area.fullwidth != newwidth)
                read_warning("weird areas - %d vs %d", area.fullwidth, newwidth);
        } else if (numberp(elem) && numbers == 1) {
            newheight = elem->v.num;
            ++numbers;
            if (area.fullheight == 0)
                set_shape = true;
            else if (area.fullheight != newheight)
                read_warning("weird areas - %d vs %d", area.fullheight, newheight);
        } else if (is_restriction(elem)) {
            if (!read_restriction(elem))
                return;
        } else {
            break;
        }
    }
    if (set_shape)
        set_area_shape(newwidth, newheight, 1);
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *b = car(rest);
        if (!is_binding(b)) {
            syntax_error(b, "property binding");
            return;
        }
        read_area_binding(b);
    }
}

namespace {

// Counts the cells an area-add form is about to write against the load's
// budget; false, with one warning per load, when they would pass it, and
// for every form after that.
bool within_area_add_budget(int64_t cells)
{
    int64_t most = max_area_cells_written_per_load((int64_t)area.width * area.height);
    if (area_add_budget_warned || cells > most - area_add_cells_written) {
        if (!area_add_budget_warned)
            read_warning("More than %lld cells written by area forms in one load, ignoring the rest",
                         (long long)most);
        area_add_budget_warned = true;
        return false;
    }
    area_add_cells_written += cells;
    return true;
}

}  // namespace

void interp_area_add(a_obj *rest)
{
    a_obj *parms = rest;
    int64_t nums[4];
    int count = 0;
    for (; consp(parms) && numberp(car(parms)) && count < 4; parms = cdr(parms))
        nums[count++] = car(parms)->v.num;
    if (count < 2) {
        syntax_error(rest, "not x and y");
        return;
    }
    int64_t x0 = nums[0], y0 = nums[1];
    int64_t w = count >= 3 ? nums[2] : 1;
    int64_t h = count >= 4 ? nums[3] : (count == 3 ? w : 1);
    if (!is_binding(parms)) {
        syntax_error(parms, "property binding");
        return;
    }
    const char *prop = c_string(car(parms));
    switch (keyword_code(prop)) {
    case K_TERRAIN: {
        int t = bound_type(cadr(parms), TTYPE, numttypes);
        if (t < 0)
            return;
        if (area.terrain == nullptr)
            allocate_area_terrain();
        if (area.terrain == nullptr)
            return;
        // Only cells of the area can change: rows outside it are left out,
        // and on a wrapping area one turn of columns reaches every cell.
        int64_t ylo = y0 > 0 ? y0 : 0;
        int64_t yhi = y0 + h < area.height ? y0 + h : area.height;
        int64_t xlo, xhi;
        if (area.xwrap) {
            int64_t wide = w < area.width ? w : area.width;
            xlo = ((x0 % area.width) + area.width) % area.width;
            xhi = xlo + (wide > 0 ? wide : 0);
        } else {
            xlo = x0 > 0 ? x0 : 0;
            xhi = x0 + w < area.width ? x0 + w : area.width;
        }
        if (!within_area_add_budget(yhi > ylo && xhi > xlo ? (yhi - ylo) * (xhi - xlo) : 0))
            return;
        for (int64_t y = ylo; y < yhi; ++y)
            for (int64_t x = xlo; x < xhi; ++x)
                if (in_area((int)x, (int)y))
                    set_terrain_at((int)x, (int)y, t);
        return;
    }
    case K_AUX_TERRAIN:
    case K_CLOUD_BOTTOMS:
    case K_CLOUD_HEIGHTS:
    case K_CLOUDS:
    case K_CONTROL_SIDES:
    case K_ELEVATIONS:
    case K_FEATURES:
    case K_MATERIAL:
    case K_PEOPLE_SIDES:
    case K_TEMPERATURES:
    case K_WINDS:
        return;
    default:
        unknown_property_warning("area", "", prop);
        return;
    }
}

// Layer readers
// -------------

void interp_terrain_layer(a_obj *rest)
{
    if (numttypes == 0)
        load_default_game();
    numbadterrain = 0;
    if (area.terrain == nullptr)
        allocate_area_terrain();
    read_layer(rest, fn_set_terrain_at);
    if (numbadterrain > 0)
        read_warning("%d occurrences of unknown terrain in all", numbadterrain);
}

namespace {

void set_aux_terrain_noted(int x, int y, int value)
{
    cells_written.emplace_back(x, y);
    fn_set_aux_terrain_at(x, y, value);
}

}  // namespace

void interp_aux_terrain_layer(a_obj *rest)
{
    int t = bound_type(car(rest), TTYPE, numttypes);
    if (t < 0)
        return;
    allocate_area_aux_terrain(t);
    tmpttype = (int16_t)t;
    cells_written.clear();
    read_layer(cdr(rest), set_aux_terrain_noted);
    // Every earlier form left the layer agreeing everywhere, so only the
    // cells of this one need their edges completed.
    patch_linear_terrain_near(t, cells_written);
    std::vector<std::pair<int, int>>().swap(cells_written);
}

namespace {

bool valid_side_cell(int value)
{
    return (value >= 0 && value <= max_side_number) || value == NOSIDE_CELL;
}

void set_people_side_checked(int x, int y, int value)
{
    if (valid_side_cell(value))
        fn_set_people_side_at(x, y, value);
    else
        ++bad_side_values;
}

void set_control_side_checked(int x, int y, int value)
{
    if (valid_side_cell(value))
        fn_set_control_side_at(x, y, value);
    else
        ++bad_side_values;
}

void read_side_layer(a_obj *rest, layer_setter setter, const char *keyword)
{
    bad_side_values = 0;
    read_layer(rest, setter);
    if (bad_side_values > 0)
        read_warning("%d out-of-range side numbers in %s layer ignored", bad_side_values,
                     keyword);
    bad_side_values = 0;
}

// Reads one feature spec ([ID] TYPE NAME); false when it has another shape.
bool read_feature_spec(a_obj *spec)
{
    if (!consp(spec))
        return false;
    int id = 0;
    bool have_id = false;
    if (numberp(car(spec))) {
        id = car(spec)->v.num;
        have_id = true;
        spec = cdr(spec);
        if (id > INT16_MAX)
            return false;
    }
    if (have_id && find_feature(id) != nullptr)
        return true;
    a_obj *type = car(spec);
    a_obj *name = cadr(spec);
    bool text_type = stringp(type) || symbolp(type);
    bool text_name = stringp(name) || symbolp(name);
    if (!text_type || !text_name || cddr(spec) != lispnil)
        return false;
    a_feature *f = create_feature(c_string(type), c_string(name));
    if (f != nullptr && have_id && id > 0)
        set_feature_id(f, id);
    return true;
}

}  // namespace

void interp_people_sides_layer(a_obj *rest)
{
    allocate_area_people_sides();
    read_side_layer(rest, set_people_side_checked, "people-sides");
}

void interp_control_sides_layer(a_obj *rest)
{
    allocate_area_control_sides();
    read_side_layer(rest, set_control_side_checked, "control-sides");
}

void interp_features_layer(a_obj *rest)
{
    init_features();
    a_obj *text = rest;
    if (consp(rest) && listp(car(rest))) {
        for (a_obj *specs = car(rest); consp(specs); specs = cdr(specs))
            if (!read_feature_spec(car(specs)))
                syntax_error(car(specs), "not a valid feature spec");
        text = cdr(rest);
    }
    read_layer(text, fn_set_raw_feature_at);
}

void interp_elevations_layer(a_obj *rest)
{
    allocate_area_elevations();
    read_layer(rest, fn_set_elevation_at);
    if (area_forms_depth > 0)
        elevation_bounds_due = true;
    else
        compute_elevation_bounds();
}

void interp_material_layer(a_obj *rest)
{
    int m = bound_type(car(rest), MTYPE, nummtypes);
    if (m < 0)
        return;
    allocate_area_material(m);
    tmpmtype = (int16_t)m;
    read_layer(cdr(rest), fn_set_material_at);
}

void interp_temperatures_layer(a_obj *rest)
{
    allocate_area_temperatures();
    read_layer(rest, fn_set_temperature_at);
}

void interp_clouds_layer(a_obj *rest)
{
    allocate_area_clouds();
    read_layer(rest, fn_set_raw_cloud_at);
}

void interp_cloud_bottoms_layer(a_obj *rest)
{
    allocate_area_cloud_bottoms();
    read_layer(rest, fn_set_raw_cloud_bottom_at);
}

void interp_cloud_heights_layer(a_obj *rest)
{
    allocate_area_cloud_heights();
    read_layer(rest, fn_set_raw_cloud_height_at);
}

void interp_winds_layer(a_obj *rest)
{
    allocate_area_winds();
    read_layer(rest, fn_set_raw_wind_at);
}

void interp_users_layer(a_obj *rest)
{
    if (area.user == nullptr)
        allocate_area_users();
    read_layer(rest, fn_set_user_at);
}
