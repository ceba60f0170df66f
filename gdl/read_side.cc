// The side forms of a module or saved game and what hangs off a side: its
// property list (one engine, shared with game setup), side masks and value
// lists, statistics rows, unit views, view layers, standing orders, unit
// namers and doctrine assignments; and the doctrine, player, unit-defaults
// and namer forms.
//
// The side properties are one table of rows, each with its keyword, whether
// a restricted call refuses it, the label of the name check and the
// function that stores its value, so that one loop serves every keyword.
// Everything that comes from the text is range-checked where it enters:
// side numbers against sides-max and the arrays they index, cells against
// the area, types against their counts.
#include <cstdint>
#include <cstring>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/view.h"
#include "world/world.h"

// Unit defaults
// -------------

int16_t default_unit_side = -1;
int16_t default_unit_origside = -1;
// The unit defaults rest at -1 here, and both the reset word of interp_unit_defaults and
// reset_side_reading put them back to -1, so a change of the resting value has to be made in all
// three places.
int16_t default_unit_cp = -1;
int16_t default_unit_hp = -1;
int16_t default_unit_cxp = -1;
int16_t default_unit_z = -1;
int16_t default_unit_transport = -1;
// Null until a tp property is read, which sizes it by numutypes; reset_side_reading frees it.
int16_t *default_tooling = nullptr;
int32_t uxoffset = 0;
int32_t uyoffset = 0;

namespace {

// A zero-filled array of n entries (at least one), kept for the game.
template <typename T>
T *new_array(int n)
{
    // A count of 0 still asks for one entry, so the result is a real block even when no types are
    // defined, and a null pointer can keep meaning that no array was made yet. reset_side_reading
    // releases two of these arrays with free, so the memory must stay compatible with that.
    return static_cast<T *>(xmalloc(sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)));
}

// Flags per unit type for standing orders and doctrine assignments; made
// on first use with one entry per unit type, the types being closed then.
int16_t *scratch_type_flags = nullptr;

// Hands out one shared buffer, so a second call wipes what the first caller collected. A caller
// must use up or copy the flags before anything else can ask for them: interp_standing_order
// copies them into the order at once, and interp_doctrines spends them before its next entry.
int16_t *cleared_type_flags()
{
    // The types are closed before the buffer is sized, because it is made once and later calls
    // clear numutypes entries of that same block.
    disallow_more_unit_types();
    if (scratch_type_flags == nullptr)
        scratch_type_flags = new_array<int16_t>(numutypes);
    for (int u = 0; u < numutypes; ++u)
        scratch_type_flags[u] = 0;
    return scratch_type_flags;
}

// Tests the shape alone: a list headed by a symbol. A binding with nothing after its keyword still
// passes, so the code behind this test has to cope with an empty tail.
bool is_binding(a_obj *elt) { return consp(elt) && symbolp(car(elt)); }

// The number of an element already evaluated: a number, or a symbol bound
// to one; 0 otherwise.
int number_value(a_obj *value)
{
    // The validity flag is dropped on purpose of simplicity for the callers: a stored 0 may be a
    // real 0 or a value that was no number.
    int valid = 0;
    return eval_number(value, &valid);
}

// Side number given by a number or a symbol, evaluated (a value that is
// not a number warns and gives 0); -1 when neither.
int side_number_of(a_obj *spec)
{
    if (numberp(spec))
        return c_number(spec);
    if (symbolp(spec))
        return c_number(eval(spec));
    // The -1 lies below the range of usable_side_number, so callers need no separate test for a
    // spec that is neither number nor symbol.
    return -1;
}

// Side numbers run from 1 to the limit inclusive. 0 is refused here, although interp_unit_views
// accepts it for the side of a view.
bool usable_side_number(int n) { return n >= 1 && n <= side_limit(); }

// The types a side may no longer get more of once a side exists: its
// arrays per type are sized at creation.
void close_index_types()
{
    // Must run before create_side, as interp_side does it: a type added afterwards would have an
    // index past the end of the arrays the side was given.
    disallow_more_unit_types();
    disallow_more_material_types();
    disallow_more_advance_types();
}

}  // namespace

// Side mask lists and side value lists
// ------------------------------------

void interp_side_mask_list(int32_t *mask, a_obj *list)
{
    // Builds the mask by collecting one bit per side named. An element may be a plain number, a
    // symbol that evaluates to a side number, or a pair of side and value; the plain number is
    // special, since it stands for a complete mask and ends the reading.
    if (mask == nullptr) {
        run_error("null mask for side mask list?");
        return;
    }
    *mask = 0;
    // A usable number that has no side behind it is counted as side_bit(0) instead of being
    // dropped. The bit is taken from the id of the side found, not from the number in the text.
    auto add_side = [mask](int n) {
        a_side *side = side_n(n);
        *mask |= side != nullptr ? side_bit(side->id) : side_bit(0);
    };
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        // A number replaces whatever was collected so far and the rest of the list is ignored.
        // With a symbol for side 2 followed by 5, the mask ends as 5, not as the bit of side 2
        // combined with 5.
        if (numberp(elt)) {
            *mask = c_number(elt);
            return;
        }
        // Here a symbol means one side, so its value is read as a side number and not as a mask,
        // unlike a number written directly in the list.
        if (symbolp(elt)) {
            int n = c_number(eval(elt));
            if (usable_side_number(n))
                add_side(n);
            else
                read_warning("bad side spec");
        } else if (consp(elt) && (numberp(car(elt)) || symbolp(car(elt)))) {
            // A pair adds its side when the value is not 0. A value of 0 adds nothing, but it does
            // not take away a bit that an earlier element has set.
            int n = side_number_of(car(elt));
            int v = c_number(cadr(elt));
            if (!usable_side_number(n))
                read_warning("bad side spec");
            else if (v != 0)
                add_side(n);
        } else {
            read_warning("not implemented");
        }
    }
}

void interp_side_value_list(int16_t *values, a_obj *list, int count)
{
    // Three kinds of element may be mixed. Plain numbers fill the array by position from index 0,
    // a symbol stores 1 at its side number, and a pair stores its value at its side number. The
    // list (0 5 (3 7)) gives values[0] = 0, values[1] = 5 and values[3] = 7, provided index 3 is
    // within reach; entries not mentioned keep what they had.
    if (values == nullptr) {
        run_error("null array for side value list?");
        return;
    }
    // The last entry that may be stored: inside the array and inside the
    // side numbers in play.
    int last = count - 1 < side_limit() ? count - 1 : side_limit();
    // Counts the plain numbers alone; symbols and pairs do not move it. A number after a pair
    // therefore goes on from the last plain number and not from the side the pair named.
    int pos = 0;
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        // Position 0 is filled by the first number, so the value for side 1 is the second number
        // in the list. One number too many ends the reading without a warning, along with any
        // symbols or pairs after it.
        if (numberp(elt)) {
            if (pos > last)
                return;
            values[pos++] = checked_short(c_number(elt));
        } else if (symbolp(elt)) {
            // Two limits are told apart: a number that is no usable side gets a warning, while a
            // usable one that lies past the end of this array is passed over silently.
            int n = c_number(eval(elt));
            if (usable_side_number(n) && n <= last)
                values[n] = 1;
            else if (!usable_side_number(n))
                read_warning("bad side spec");
        } else if (consp(elt) && (numberp(car(elt)) || symbolp(car(elt)))) {
            // As for a symbol, but with an explicit value, so this is the form that can store 0 or
            // a negative number for a named side.
            int n = side_number_of(car(elt));
            int v = c_number(cadr(elt));
            if (usable_side_number(n) && n <= last)
                values[n] = checked_short(v);
            else if (!usable_side_number(n))
                read_warning("bad side spec");
        } else {
            read_warning("not implemented");
        }
    }
}

// Statistics rows
// ---------------

namespace {

void interp_stats_rows(int32_t **rows, a_obj *list)
{
    // ROWS is a table indexed by unit type whose entries are themselves arrays of numutypes
    // counts. A side without the table has nowhere to keep the numbers, so the property is passed
    // over.
    if (rows == nullptr)
        return;
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        // A malformed or unknown row costs only itself; the rows after it are still read.
        if (!is_binding(elt))
            continue;
        int u = utype_from_symbol(car(elt));
        if (u < 0 || u >= numutypes) {
            init_warning("non unit type");
            continue;
        }
        // A row is made when the text first mentions its type, so types without statistics keep a
        // null row and readers of the table must expect that. A row that exists already is written
        // into, not replaced.
        if (rows[u] == nullptr)
            rows[u] = new_array<int32_t>(numutypes);
        interp_long_array(rows[u], cdr(elt), numutypes);
    }
}

}  // namespace

// The attack and hit statistics share one layout, so both entry points differ only in the table
// they pass on.
void interp_attack_stats(a_side *side, a_obj *list)
{
    interp_stats_rows(side->attack_stats, list);
}

void interp_hit_stats(a_side *side, a_obj *list)
{
    interp_stats_rows(side->hit_stats, list);
}

// The name check
// --------------

void check_name_in_use(a_side *side, const char *name, const char *label)
{
    // Besides an empty name this catches a name property whose value was no string, since set_text
    // has stored null for it.
    if (name == nullptr || name[0] == '\0')
        return;
    // Only a warning follows a clash. The name has been stored by then and stays with the side.
    if (name_in_use(side, name))
        init_warning("Side %s `%s' is already in use", label, name);
}

// The side properties
// -------------------

namespace {

// What a binding offers its row: VALUE (evaluated when a symbol) and REST.
struct a_binding {
    // The second element of the binding. For (tech 1 2 3) this is 1, while REST is the list (1 2
    // 3), so a setter for a single value uses this one and a setter for a list uses REST.
    a_obj *value;
    // Everything after the keyword, as written in the text; nothing in it has been evaluated, not
    // even the element that VALUE was taken from.
    a_obj *rest;
};

using side_property_fn = void (*)(a_side *side, const a_binding &b);

// One row of the property table. A row with a label must also have a text_field, because
// fill_in_side reads through that pointer whenever the label is set.
struct a_side_property {
    const char *keyword;
    // Takes effect when the caller of fill_in_side passes a nonzero RESTRICTED; interp_side passes
    // 0, so the side form may set these properties too.
    bool restricted;
    const char *label;  // the name check's label, or null
    side_property_fn apply;
    // Has to name the very field that apply writes, or the name check would look at some other
    // text. TEXT_ROW fills both from one argument.
    const char *a_side::*text_field;  // the text a labelled row sets
    // Left out by most rows, which then get false; the rows that store raw lists or objects set it
    // to true as their last entry.
    bool keeps_symbols = false;       // an object row: its value is data, never evaluated
};

// The field is a template argument because the table holds plain function pointers, which cannot
// carry a captured member. Each instance is thus a function of its own that writes one fixed
// field.
template <const char *a_side::*F>
void set_text(a_side *side, const a_binding &b)
{
    // A value that is not a string clears the field, so a later binding can remove a text that the
    // side defaults supplied.
    side->*F = stringp(b.value) ? string_text(b.value) : nullptr;
}

// For 16-bit fields. A value that is no number ends up as 0 through number_value and does not
// leave the old value in place.
template <int16_t a_side::*F>
void set_short(a_side *side, const a_binding &b)
{
    side->*F = static_cast<int16_t>(number_value(b.value));
}

// The same for the fields kept in 32 bits, such as the self unit's id and the total time used; the
// template argument makes a mismatch of field type a compile error.
template <int32_t a_side::*F>
void set_long(a_side *side, const a_binding &b)
{
    side->*F = static_cast<int32_t>(number_value(b.value));
}

// Keeps one object as it stands. Rows using this set keeps_symbols, so a symbol is stored as
// itself and not as its value.
template <a_obj *a_side::*F>
void set_object(a_side *side, const a_binding &b)
{
    side->*F = b.value;
}

// Keeps the whole tail of the binding, so the stored list may have any length. The list itself is
// shared with the form that was read, not copied.
template <a_obj *a_side::*F>
void set_rest(a_side *side, const a_binding &b)
{
    side->*F = b.rest;
}

// Arrays per unit type, made when absent with every entry at fill.
template <int16_t *a_side::*F, int fill>
void set_utype_numbers(a_side *side, const a_binding &b)
{
    // The fill happens when the array is made and not on later bindings. As the side defaults are
    // applied before the side's own properties, a second list for the same keyword is read into
    // the array that the first one left.
    if (side->*F == nullptr) {
        side->*F = new_array<int16_t>(numutypes);
        for (int u = 0; u < numutypes; ++u)
            (side->*F)[u] = static_cast<int16_t>(fill);
    }
    interp_utype_value_list(side->*F, b.rest);
}

void set_initial_center(a_side *side, const a_binding &b)
{
    // In (initial-center-at 10 20) VALUE is 10 and REST is (10 20), so y is the second element of
    // REST. VALUE may have come from a symbol; y is taken from the text as it stands.
    side->init_center_x = static_cast<int16_t>(number_value(b.value));
    side->init_center_y = static_cast<int16_t>(c_number(cadr(b.rest)));
}

void set_feature_namers(a_side *side, const a_binding &b)
{
    // An empty binding clears the list, which is how a side can drop namers that came from the
    // defaults. Otherwise the new namers go in front: with (a) stored, a binding of b and c gives
    // (b c a).
    if (b.rest == lispnil)
        side->feature_namers = lispnil;
    else
        side->feature_namers = append_two_lists(b.rest, side->feature_namers != nullptr
                                                            ? side->feature_namers
                                                            : lispnil);
}

void set_advances_done(a_side *side, const a_binding &b)
{
    // The arrays for advances and treasury are not made here. When the side has none, the property
    // is ignored.
    if (side->advances_done != nullptr)
        interp_atype_value_list(side->advances_done, b.rest);
}

void set_treasury(a_side *side, const a_binding &b)
{
    if (side->treasury != nullptr)
        interp_mtype_long_list(side->treasury, b.rest);
}

void set_trusts(a_side *side, const a_binding &b)
{
    // The array is indexed directly by side number, from 0 to MAXSIDES, hence one entry more than
    // there can be sides. A null array is reported by interp_side_value_list itself.
    interp_side_value_list(side->trusts, b.rest, MAXSIDES + 1);
}

void set_trades(a_side *side, const a_binding &b)
{
    interp_side_value_list(side->trades, b.rest, MAXSIDES + 1);
}

void set_gain_counts(a_side *side, const a_binding &b)
{
    // Read as one flat run of numbers and not as nested rows: with 10 unit types up to 40 entries
    // are taken. The factor has to agree with the size the array was made with.
    if (side->gain_counts != nullptr)
        interp_short_array(side->gain_counts, b.rest, numutypes * 4);
}

void set_loss_counts(a_side *side, const a_binding &b)
{
    // Flat like the gain counts, but with 7 entries for a unit type, so 10 types take up to 70.
    if (side->loss_counts != nullptr)
        interp_short_array(side->loss_counts, b.rest, numutypes * 7);
}

void set_attack_stats(a_side *side, const a_binding &b) { interp_attack_stats(side, b.rest); }
void set_hit_stats(a_side *side, const a_binding &b) { interp_hit_stats(side, b.rest); }

void set_unit_namers(a_side *side, const a_binding &b)
{
    // Made here because interp_unit_namers returns without a word when the table is missing.
    if (side->unit_namers == nullptr)
        side->unit_namers = new_array<const char *>(numutypes);
    interp_unit_namers(side, b.rest);
}

void set_default_doctrine(a_side *side, const a_binding &b) { interp_default_doctrine(side, b.rest); }
void set_doctrines(a_side *side, const a_binding &b) { interp_doctrines(side, b.rest); }
void set_standing_order(a_side *side, const a_binding &b) { interp_standing_order(side, b.rest); }

void set_unit_views(a_side *side, const a_binding &b)
{
    // A side that saved an empty table gets one back.
    make_unit_view_table(side);
    interp_unit_views(side, b.rest);
    // Set whatever became of the entries, since interp_unit_views reports no result: a list that
    // stopped at a bad entry or held none at all still counts as read.
    side->unit_views_read = 1;
}

// The setter is fixed at compile time, so a row in the table names its layer just by naming the
// instance.
template <layer_setter S>
void set_view_layer(a_side *side, const a_binding &b)
{
    interp_side_view_layer(side, b.rest, S);
}

// A weather view layer read is kept whatever the weather flags say: the
// flags init_view goes by are computed only when the game is set up, after
// the sides of a saved game have been read.
template <int16_t *a_side::*F, layer_setter S>
void set_weather_view_layer(a_side *side, const a_binding &b)
{
    // With everything visible there is no view to keep, and the binding is skipped before any view
    // is set up.
    if (g_see_all())
        return;
    // The order matters: the view is set up first, then the array for this one layer is secured,
    // and only then is the layer read into it.
    init_view(side);
    if (!g_see_weather_always())
        keep_weather_view(side, F);
    // The setter and the array finders take no side argument and look at tmpside, so it has to be
    // set before read_layer runs.
    tmpside = side;
    read_layer(b.rest, S, direct_side_view_layer(S));
}

template <layer_setter S>
void set_aux_view_layer(a_side *side, const a_binding &b)
{
    interp_aux_terrain_view_layer(side, b.rest, S);
}

template <layer_setter S>
void set_material_view_layer(a_side *side, const a_binding &b)
{
    interp_material_view_layer(side, b.rest, S);
}

// Naming the field once for both the setter and text_field keeps the name check on the text that
// was just stored.
#define TEXT_ROW(key, field, label) {key, false, label, set_text<&a_side::field>, &a_side::field}
// The field and the setter must belong together: the field decides which array is kept, the setter
// which array is written.
#define WEATHER_ROW(key, field, setter) \
    {key, true, nullptr, set_weather_view_layer<&a_side::field, setter>, nullptr}

// A new property needs a row here and, if none of the templates fits, a setter; fill_in_side
// itself stays unchanged. The order of the rows has no meaning as long as the keywords differ, for
// the search takes the first match.
const a_side_property side_properties[] = {
    TEXT_ROW("name", name, "name"),
    TEXT_ROW("long-name", long_name, "long name"),
    TEXT_ROW("short-name", short_name, "short name"),
    TEXT_ROW("noun", noun, "noun"),
    TEXT_ROW("plural-noun", plural_noun, "plural noun"),
    TEXT_ROW("adjective", adjective, "adjective"),
    TEXT_ROW("color", color, "color"),
    TEXT_ROW("emblem-name", emblem_name, "emblem"),
    {"class", true, nullptr, set_text<&a_side::sideclass>, nullptr},
    {"names-locked", false, nullptr, set_short<&a_side::names_locked>, nullptr},
    {"doctrines-locked", false, nullptr, set_short<&a_side::doctrines_locked>, nullptr},
    {"self-unit", true, nullptr, set_long<&a_side::self_unit_id>, nullptr},
    {"controlled-by", true, nullptr, set_short<&a_side::controlled_by_id>, nullptr},
    {"player", false, nullptr, set_short<&a_side::player_id>, nullptr},
    {"active", true, nullptr, set_short<&a_side::ingame>, nullptr},
    {"ever-active", true, nullptr, set_short<&a_side::everingame>, nullptr},
    {"priority", true, nullptr, set_short<&a_side::priority>, nullptr},
    {"status", true, nullptr, set_short<&a_side::status>, nullptr},
    {"willing-to-draw", false, nullptr, set_short<&a_side::willingtodraw>, nullptr},
    {"finished-turn", false, nullptr, set_short<&a_side::finishedturn>, nullptr},
    {"turn-time-used", true, nullptr, set_short<&a_side::turn_time_used>, nullptr},
    {"total-time-used", true, nullptr, set_long<&a_side::total_time_used>, nullptr},
    {"timeouts", true, nullptr, set_short<&a_side::timeouts>, nullptr},
    {"timeouts-used", true, nullptr, set_short<&a_side::timeouts_used>, nullptr},
    {"advantage", true, nullptr, set_short<&a_side::advantage>, nullptr},
    {"advantage-min", true, nullptr, set_short<&a_side::advantage_min>, nullptr},
    {"advantage-max", true, nullptr, set_short<&a_side::advantage_max>, nullptr},
    {"current-advance", false, nullptr, set_short<&a_side::current_advance>, nullptr},
    {"initial-center-at", false, nullptr, set_initial_center, nullptr},
    {"units", false, nullptr, set_object<&a_side::units>, nullptr, true},
    {"instructions", false, nullptr, set_object<&a_side::instructions>, nullptr, true},
    {"scores", true, nullptr, set_rest<&a_side::raw_scores>, nullptr, true},
    {"ai-data", false, nullptr, set_rest<&a_side::ai_data>, nullptr, true},
    {"ui-data", false, nullptr, set_rest<&a_side::ui_data>, nullptr, true},
    {"feature-namers", false, nullptr, set_feature_namers, nullptr},
    {"start-with", true, nullptr, set_utype_numbers<&a_side::start_with, 0>, nullptr},
    {"next-numbers", true, nullptr, set_utype_numbers<&a_side::next_numbers, 0>, nullptr},
    {"tech", true, nullptr, set_utype_numbers<&a_side::tech, 0>, nullptr},
    {"init-tech", true, nullptr, set_utype_numbers<&a_side::init_tech, 0>, nullptr},
    {"action-priorities", true, nullptr, set_utype_numbers<&a_side::action_priorities, -1>, nullptr},
    {"already-seen", true, nullptr, set_utype_numbers<&a_side::already_seen, -1>, nullptr},
    {"already-seen-independent", true, nullptr,
     set_utype_numbers<&a_side::already_seen_independent, -1>, nullptr},
    {"advances-done", false, nullptr, set_advances_done, nullptr},
    {"treasury", false, nullptr, set_treasury, nullptr},
    {"trusts", false, nullptr, set_trusts, nullptr},
    {"trades", false, nullptr, set_trades, nullptr},
    {"gain-counts", true, nullptr, set_gain_counts, nullptr},
    {"loss-counts", true, nullptr, set_loss_counts, nullptr},
    {"attack-stats", true, nullptr, set_attack_stats, nullptr},
    {"hit-stats", true, nullptr, set_hit_stats, nullptr},
    {"unit-namers", false, nullptr, set_unit_namers, nullptr},
    {"default-doctrine", false, nullptr, set_default_doctrine, nullptr},
    {"doctrines", false, nullptr, set_doctrines, nullptr},
    {"standing-order", false, nullptr, set_standing_order, nullptr},
    {"unit-views", true, nullptr, set_unit_views, nullptr},
    {"terrain-view", true, nullptr, set_view_layer<fn_set_terrain_view>, nullptr},
    {"terrain-view-dates", true, nullptr, set_view_layer<fn_set_terrain_view_date>, nullptr},
    {"aux-terrain-view", true, nullptr, set_aux_view_layer<fn_set_aux_terrain_view>, nullptr},
    {"aux-terrain-view-dates", true, nullptr, set_aux_view_layer<fn_set_aux_terrain_view_date>,
     nullptr},
    {"material-view", true, nullptr, set_material_view_layer<fn_set_material_view>, nullptr},
    {"material-view-dates", true, nullptr, set_material_view_layer<fn_set_material_view_date>,
     nullptr},
    WEATHER_ROW("temperature-view", temperature_view, fn_set_temp_view),
    WEATHER_ROW("temperature-view-dates", temperature_view_dates, fn_set_temp_view_date),
    WEATHER_ROW("cloud-view", cloud_view, fn_set_cloud_view),
    WEATHER_ROW("cloud-bottom-view", cloud_bottom_view, fn_set_cloud_bottom_view),
    WEATHER_ROW("cloud-height-view", cloud_height_view, fn_set_cloud_height_view),
    WEATHER_ROW("cloud-view-dates", cloud_view_dates, fn_set_cloud_view_date),
    WEATHER_ROW("wind-view", wind_view, fn_set_wind_view),
    WEATHER_ROW("wind-view-dates", wind_view_dates, fn_set_wind_view_date),
};

#undef TEXT_ROW
#undef WEATHER_ROW

// Null tells the caller that the keyword is unknown, which is a warning and not an error there.
const a_side_property *side_property_row(const char *keyword)
{
    for (const a_side_property &row : side_properties)
        if (strcmp(row.keyword, keyword) == 0)
            return &row;
    return nullptr;
}

}  // namespace

void fill_in_side(a_side *side, a_obj *props, int restricted)
{
    // The side defaults are null until the predefined symbols are made.
    if (side == nullptr || props == nullptr)
        return;
    // Bindings are applied in the order of the text, so a keyword given twice ends with the later
    // value, except where its setter adds to what is there, as the feature namers do.
    for (a_obj *rest = props; consp(rest); rest = cdr(rest)) {
        a_obj *bdg = car(rest);
        if (!is_binding(bdg)) {
            // A malformed binding ends the reading, while an unknown or refused keyword costs only
            // its own binding. The properties applied before it stay applied.
            syntax_error(bdg, "property binding");
            return;
        }
        const char *keyword = c_string(car(bdg));
        a_obj *second = cadr(bdg);
        const a_side_property *row = side_property_row(keyword);
        if (row == nullptr) {
            unknown_property_warning("side", side_desig(side), keyword);
            continue;
        }
        // Only a symbol is evaluated here, and not for rows that keep symbols: (player p) stores
        // the number bound to p, but (units p) keeps the symbol p itself. REST is passed on
        // untouched in both cases.
        a_binding b{symbolp(second) && !row->keeps_symbols ? eval(second) : second, cdr(bdg)};
        if (restricted && row->restricted) {
            read_warning("No permission to set property `%s'", keyword);
            continue;
        }
        // The value is stored first because the name check that follows reads the text back from
        // the side.
        row->apply(side, b);
        if (row->label != nullptr)
            check_name_in_use(side, side->*(row->text_field), row->label);
    }
    // Done after the loop, so a plural noun given anywhere in the list, even before the noun, is
    // preferred to the derived one.
    if (side->noun != nullptr && side->plural_noun == nullptr)
        side->plural_noun = copy_game_text(plural_form(side->noun));
}

// The side form
// -------------

void interp_side(a_obj *form, a_side *side)
{
    // The head of the form settles which side is meant, in the shape (side ident symbol
    // bindings...), where both ident and symbol may be absent. The SIDE passed in is the choice
    // when ident does not point elsewhere; if no side is found in the end, one is created.
    a_obj *props = cdr(form);
    a_obj *ident = nullptr;
    a_obj *sym = nullptr;
    int number = -1;
    bool numbered = false;
    // Anything that is not a list counts as the identifier, so the first binding is never mistaken
    // for it.
    if (consp(props) && !listp(car(props))) {
        ident = car(props);
        props = cdr(props);
    }
    if (ident != nullptr) {
        if (numberp(ident)) {
            number = c_number(ident);
            numbered = true;
            // The lookup replaces the caller's side even when it finds nothing. The null left
            // behind then leads to a new side below, and NUMBER is remembered to give that side
            // its id.
            side = side_n(number);
        } else if (symbolp(ident) && boundp(ident) && numberp(symbol_value(ident))) {
            number = c_number(symbol_value(ident));
            numbered = true;
            side = side_n(number);
        } else if (symbolp(ident)) {
            // A symbol that is not bound to a number looks up nothing. The caller's side is kept,
            // and the symbol will be bound to the side's number further down.
            sym = ident;
        } else if (stringp(ident)) {
            side = find_side_by_name(c_string(ident));
        }
    }
    // A symbol in second place takes over from one found as the identifier, so in (side 3 s ...)
    // the side is found by its number and s becomes its symbol.
    if (consp(props) && symbolp(car(props))) {
        sym = car(props);
        props = cdr(props);
    }
    // While nextsideid is still 0 the independent side passed in has yet to be made properly, and
    // the first side created is the one wanted here. The next branch wants an ordinary side, so
    // there that first creation is made and its result passed over.
    if (side != nullptr && side == indepside && nextsideid == 0) {
        close_index_types();
        side = create_side();
    } else if (side == nullptr) {
        close_index_types();
        if (nextsideid == 0)
            create_side();
        side = create_side();
        if (side == nullptr)
            return;
        // Holds only when the text gave a number that matched no side. If sides 1 and 2 exist and
        // the form says 5, the new side gets id 5 as long as 5 is within the limit; otherwise it
        // keeps the id from create_side and a warning tells which.
        if (numbered) {
            // The new side may already have this very number from create_side, so finding the side
            // itself as the holder is no conflict.
            a_side *holder = side_n(number);
            if (usable_side_number(number) && (holder == nullptr || holder == side))
                side->id = number;
            else
                read_warning("Side number %d is not usable, numbering the side %d", number,
                             side->id);
        }
    }
    if (side == nullptr)
        return;
    // Binding comes after the id is final, as the symbol gets the number and would otherwise keep
    // a stale one. It comes before the properties, so that they can already refer to the side by
    // its symbol.
    if (sym != nullptr) {
        side->symbol = sym;
        if (boundp(sym))
            read_warning("Symbol `%s' has been bound already, overwriting", c_string(sym));
        setq(sym, new_number(side->id));
    }
    // The defaults go first and the form's own properties second, so that the latter override
    // them. Neither call is restricted.
    fill_in_side(side, side_defaults, 0);
    fill_in_side(side, props, 0);
    if (Debug)
        debug_printf("  Got side %s\n", side_desig(side));
}

// Unit views
// ----------

void interp_unit_views(a_side *side, a_obj *rest)
{
    // An entry has the shape (type side name size x y complete date id), with the name optional.
    // For (u 2 "A" 3 10 12 0 0 7) the view has side 2, name A, size 3, position 10,12 and id 7.
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        a_obj *parts = consp(elt) ? elt : lispnil;
        int u = consp(elt) ? utype_from_symbol(car(elt)) : -1;
        // An unknown type gives up the whole list, whereas a bad position or side further down
        // drops just that entry.
        if (u < 0 || u >= numutypes) {
            read_warning("bad uview");
            return;
        }
        parts = cdr(parts);
        int siden = 0;
        // Whatever follows the type is evaluated and taken as the side number unless it is a list.
        // A name can therefore not directly follow the type; the side has to come first.
        if (!consp(car(parts)) || parts == lispnil) {
            siden = c_number(eval(car(parts)));
            parts = cdr(parts);
        }
        const char *name = nullptr;
        if (symbolp(car(parts)) || stringp(car(parts))) {
            name = c_string(car(parts));
            parts = cdr(parts);
        }
        // Numbers missing at the end stay 0, and reading stops at the first element that is not a
        // number.
        int32_t nums[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6 && numberp(car(parts)); ++i, parts = cdr(parts))
            nums[i] = c_number(car(parts));
        int x = nums[1];
        int y = nums[2];
        // The checks work on the full integers, before the casts to 16 bits below, so a large
        // number cannot be cut down to a valid cell. Side 0 is accepted.
        if (x < 0 || x >= area.width || !in_area(x, y) || siden < 0 || siden > side_limit()) {
            read_warning("bad uview");
            continue;
        }
        // The view is made after the checks, so a rejected entry leaves nothing behind to release.
        // Without a view to fill there is no point in going on with the list.
        a_unit_view *view = create_bare_unit_view();
        if (view == nullptr)
            return;
        view->type = static_cast<int16_t>(u);
        view->siden = static_cast<int16_t>(siden);
        view->name = name;
        view->size = static_cast<int16_t>(nums[0]);
        view->x = static_cast<int16_t>(x);
        view->y = static_cast<int16_t>(y);
        view->complete = static_cast<int16_t>(nums[3]);
        view->date = static_cast<int16_t>(nums[4]);
        view->id = nums[5];
        // The text carries the id alone, so the pointer to the unit starts empty, as do the links
        // to other views; add_unit_view_raw is then given the finished view to put in at its cell.
        view->unit = nullptr;
        view->transport = view->occupant = view->nexthere = nullptr;
        add_unit_view_raw(side, view, x, y);
    }
}

// View layers
// -----------

namespace {

// The arrays the side view setters store into, found as they find them.
template <auto F> void *side_array()
{
    // Takes any array field of a side, whatever its element type, and returns it untyped; the kind
    // in the table row tells how wide the elements are.
    return tmpside != nullptr ? tmpside->*F : nullptr;
}

// Depends on two globals, the side and the terrain type, which interp_aux_terrain_view_layer sets
// just before the reading.
void *aux_view_array() { return aux_terrain_view_for_writing(tmpside, tmpttype); }

void *aux_view_date_array()
{
    // The terrain type indexes an array of arrays, so it is checked before use. Null means that
    // there is no array to store into.
    if (tmpside == nullptr || tmpside->aux_terrain_view_dates == nullptr || tmpttype < 0
        || tmpttype >= numttypes)
        return nullptr;
    return tmpside->aux_terrain_view_dates[tmpttype];
}

// One template serves the views and their dates, since the two differ only in the flag handed to
// material_view_for_writing.
template <bool Dates> void *material_array()
{
    return material_view_for_writing(tmpside, tmpmtype, Dates);
}

template <int16_t *a_side::*F> void *weather_array()
{
    return weather_view_for_writing(tmpside, F);
}

#define WEATHER_DIRECT(setter, field) \
    {setter, weather_array<&a_side::field>, direct_kind::int16}

// Pairs a setter with the array it would write and the width of an element. The finder returns an
// untyped pointer, so the kind here must match the real element type of the field, or runs would
// be stored at the wrong places.
const a_direct_layer direct_side_layers[] = {
    {fn_set_terrain_view, side_array<&a_side::terrain_view>, direct_kind::byte},
    {fn_set_terrain_view_date, side_array<&a_side::terrain_view_dates>, direct_kind::int16},
    {fn_set_aux_terrain_view, aux_view_array, direct_kind::byte6},
    {fn_set_aux_terrain_view_date, aux_view_date_array, direct_kind::int16},
    {fn_set_material_view, material_array<false>, direct_kind::int16},
    {fn_set_material_view_date, material_array<true>, direct_kind::int16},
    WEATHER_DIRECT(fn_set_temp_view, temperature_view),
    WEATHER_DIRECT(fn_set_temp_view_date, temperature_view_dates),
    WEATHER_DIRECT(fn_set_cloud_view, cloud_view),
    WEATHER_DIRECT(fn_set_cloud_bottom_view, cloud_bottom_view),
    WEATHER_DIRECT(fn_set_cloud_height_view, cloud_height_view),
    WEATHER_DIRECT(fn_set_cloud_view_date, cloud_view_dates),
    WEATHER_DIRECT(fn_set_wind_view, wind_view),
    WEATHER_DIRECT(fn_set_wind_view_date, wind_view_dates),
};

#undef WEATHER_DIRECT

// Reads a side view layer, storing its runs directly where the setter
// has a direct form.
void read_side_layer(a_obj *contents, layer_setter setter)
{
    // A setter without a row passes null here, which leaves read_layer with the setter alone.
    read_layer(contents, setter, direct_side_view_layer(setter));
}

}  // namespace

// Setters are compared by address. The row returned lives in a static table, so the pointer stays
// good after the call.
const a_direct_layer *direct_side_view_layer(layer_setter setter)
{
    for (const a_direct_layer &row : direct_side_layers)
        if (row.setter == setter)
            return &row;
    return nullptr;
}

void interp_side_view_layer(a_side *side, a_obj *rest, layer_setter setter)
{
    if (g_see_all())
        return;
    // The view has to exist before the reading, since side_array hands out the side's arrays just
    // as they are.
    init_view(side);
    tmpside = side;
    read_side_layer(rest, setter);
}

namespace {

// The type a per-type view layer names: a bound symbol whose value passes
// is_kind and indexes 0..count-1; -1 otherwise.
int layer_type_named(a_obj *head, int (*is_kind)(a_obj *), int count)
{
    // Boundness is tested first because the value is fetched directly and not through eval.
    if (!symbolp(head) || !boundp(head))
        return -1;
    a_obj *value = symbol_value(head);
    // The kind is tested before typeindex is looked at, so the index of some other kind of type is
    // not mistaken for one of these.
    if (!is_kind(value) || value->v.typeindex < 0 || value->v.typeindex >= count)
        return -1;
    return value->v.typeindex;
}

}  // namespace

void interp_aux_terrain_view_layer(a_side *side, a_obj *rest, layer_setter setter)
{
    if (g_see_all())
        return;
    init_view(side);
    // The first element names the terrain type and the remainder is the layer itself, which is why
    // the reading gets cdr(rest). An unknown name drops the layer silently.
    int t = layer_type_named(car(rest), ttypep, numttypes);
    // Terrain types with subtype 0 are turned away as well, so their contents are not read as an
    // auxiliary layer.
    if (t < 0 || t_subtype(t) == 0)
        return;
    tmpside = side;
    tmpttype = static_cast<int16_t>(t);
    read_side_layer(cdr(rest), setter);
}

void interp_material_view_layer(a_side *side, a_obj *rest, layer_setter setter)
{
    if (g_see_all())
        return;
    init_view(side);
    int m = layer_type_named(car(rest), mtypep, nummtypes);
    if (m < 0)
        return;
    // Both globals must be in place before the reading, for material_array picks its array by side
    // and material type together.
    tmpside = side;
    tmpmtype = static_cast<int16_t>(m);
    read_side_layer(cdr(rest), setter);
}

// Standing orders
// ---------------

void interp_standing_order(a_side *side, a_obj *rest)
{
    // The tail is (types condition task). The order is made before the condition is known, so the
    // path for an unknown condition has to free it again.
    a_standing_order *order = new_standing_order();
    int16_t *flags = cleared_type_flags();
    interp_utype_flag_list(flags, car(rest));
    // Copied straight away into the order, because the flags live in the shared buffer and would
    // not survive its next use.
    for (int u = 0; u < numutypes; ++u)
        order->types[u] = static_cast<char>(flags[u] & 0xff);
    a_obj *cond = cadr(rest);
    // The condition has to be a list headed by a symbol, even for (always). Anything else gives an
    // empty head, which matches no word and ends in the branch for unknown conditions.
    const char *head = consp(cond) && symbolp(car(cond)) ? c_string(car(cond)) : "";
    if (strcmp(head, "always") == 0) {
        order->condtype = 0;
    } else if (strcmp(head, "@") == 0) {
        order->condtype = ORDER_COND_AT;
    } else if (strcmp(head, "in") == 0) {
        order->condtype = ORDER_COND_IN;
    } else if (strcmp(head, "near") == 0) {
        order->condtype = ORDER_COND_WITHIN;
    } else {
        unknown_property_warning("standing order condition", side_desig(side), head);
        free_standing_order(order);
        return;
    }
    // The arguments fill a1, a2 and a3 in turn: (@ 5 6) sets a1 to 5 and a2 to 6 and leaves a3 as
    // new_standing_order made it. A fourth argument is ignored.
    a_obj *args = consp(cond) ? cdr(cond) : lispnil;
    int32_t *slots[3] = {&order->a1, &order->a2, &order->a3};
    for (int i = 0; i < 3 && consp(args); ++i, args = cdr(args))
        *slots[i] = c_number(car(args));
    // The task may be absent or no list at all; the order is still added then, with a null task.
    order->task = consp(caddr(rest)) ? interp_task(caddr(rest)) : nullptr;
    add_standing_order(side, order, 1);
}

// Unit namers
// -----------

namespace {

// A namer's text; an empty text stores none, so that the type's own namer
// is still used.
const char *namer_text(a_obj *obj)
{
    const char *text = c_string(obj);
    return text[0] != '\0' ? text : nullptr;
}

}  // namespace

void interp_unit_namers(a_side *side, a_obj *rest)
{
    if (side->unit_namers == nullptr)
        return;
    // Moves for bare namers only. In ("A" (u "B") "C") the types 0 and 1 get A and C, and B goes
    // to the type u names, wherever that is.
    int pos = 0;
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        if (stringp(elt) || symbolp(elt)) {
            if (pos < numutypes)
                side->unit_namers[pos++] = namer_text(elt);
            else
                read_warning("more unit namers than unit types, ignoring extra");
        } else if (consp(elt)) {
            // A list entry pairs types with one namer. The namer is used as written, without
            // evaluation, so a symbol stands for its own name.
            a_obj *namer = cadr(elt);
            if (!stringp(namer) && !symbolp(namer)) {
                syntax_error(elt, "garbled unit namer");
                continue;
            }
            // The types are evaluated, so a symbol may stand for one unit type or for a list of
            // them, to which the same namer is then given.
            a_obj *types = eval(car(elt));
            if (utypep(types)) {
                if (types->v.typeindex >= 0 && types->v.typeindex < numutypes)
                    side->unit_namers[types->v.typeindex] = namer_text(namer);
            } else if (consp(types)) {
                for (a_obj *t = types; consp(t); t = cdr(t)) {
                    // Members of the list are not evaluated again, so they must already be unit
                    // types. One that is not is reported, and the others still get the namer.
                    a_obj *ut = car(t);
                    if (utypep(ut) && ut->v.typeindex >= 0 && ut->v.typeindex < numutypes)
                        side->unit_namers[ut->v.typeindex] = namer_text(namer);
                    else
                        syntax_error(ut, "not a unit type");
                }
            } else {
                syntax_error(elt, "garbled unit types for namer");
            }
        } else {
            syntax_error(elt, "not a valid unit namer");
        }
    }
}

// Doctrines
// ---------

namespace {

// Doctrine numbers are 16-bit and start at 1.
bool doctrine_number_in_range(int n) { return n >= 1 && n <= INT16_MAX; }

// Has to be asked before referenced_doctrine, which trusts its argument: it would make a doctrine
// for a number out of range, and takes the text of anything that is not a number.
bool doctrine_reference(a_obj *ref)
{
    if (numberp(ref))
        return doctrine_number_in_range(c_number(ref));
    return symbolp(ref) || stringp(ref);
}

// The doctrine a reference names, made when new.
a_doctrine *referenced_doctrine(a_obj *ref)
{
    // Because an unknown doctrine is made on the spot, a side may refer to one before its own form
    // is read. That form then finds the same doctrine by its number or symbol and fills it in.
    if (numberp(ref)) {
        a_doctrine *doctrine = find_doctrine(c_number(ref));
        return doctrine != nullptr ? doctrine : new_doctrine(c_number(ref));
    }
    const char *name = c_string(ref);
    a_doctrine *doctrine = find_doctrine_by_name(name);
    if (doctrine == nullptr) {
        // A named doctrine is asked for with 0, which lies below the numbers the text may use, and
        // so cannot be confused with a number given there.
        doctrine = new_doctrine(0);
        set_doctrine_name(doctrine, name);
    }
    return doctrine;
}

}  // namespace

void interp_default_doctrine(a_side *side, a_obj *rest)
{
    if (rest == lispnil) {
        read_warning("no doctrine information supplied");
        return;
    }
    a_obj *ref = car(rest);
    if (!doctrine_reference(ref)) {
        type_error(ref, "invalid doctrine reference");
        return;
    }
    // The reference is replaced, not merged: a later default-doctrine binding simply wins.
    side->default_doctrine = referenced_doctrine(ref);
}

void interp_doctrines(a_side *side, a_obj *rest)
{
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        // Cleared afresh for each entry, so the types of one entry do not leak into the next.
        int16_t *flags = cleared_type_flags();
        a_obj *ref = consp(elt) ? cadr(elt) : lispnil;
        if (consp(elt))
            interp_utype_flag_list(flags, car(elt));
        // A bad reference ends the list, but the assignments made by earlier entries stay.
        if (!doctrine_reference(ref)) {
            type_error(ref, "invalid doctrine reference");
            return;
        }
        a_doctrine *doctrine = referenced_doctrine(ref);
        if (side->doctrines == nullptr)
            init_doctrine(side);
        // Types that the entry does not flag keep their doctrine, and where two entries name the
        // same type the later one decides.
        for (int u = 0; u < numutypes; ++u)
            if (flags[u])
                side->doctrines[u] = doctrine;
    }
}

void fill_in_doctrine(a_doctrine *doctrine, a_obj *bindings)
{
    for (; consp(bindings); bindings = cdr(bindings)) {
        a_obj *bdg = car(bindings);
        if (!is_binding(bdg)) {
            syntax_error(bdg, "property binding");
            return;
        }
        const char *keyword = c_string(car(bdg));
        // Read before the keyword is known. A value that is no number counts as 0, and
        // construction-run disregards it, as that property takes the whole tail as a list.
        int16_t n = static_cast<int16_t>(numberp(cadr(bdg)) ? c_number(cadr(bdg)) : 0);
        if (strcmp(keyword, "resupply-percent") == 0)
            doctrine->resupply_percent = n;
        else if (strcmp(keyword, "rearm-percent") == 0)
            doctrine->rearm_percent = n;
        else if (strcmp(keyword, "repair-percent") == 0)
            doctrine->repair_percent = n;
        else if (strcmp(keyword, "locked") == 0)
            doctrine->locked = n;
        else if (strcmp(keyword, "construction-run") == 0)
            interp_utype_value_list(doctrine->construction_run, cdr(bdg));
        else
            unknown_property_warning("doctrine", "", keyword);
    }
}

void interp_doctrine(a_obj *form)
{
    a_obj *rest = cdr(form);
    a_obj *ident = nullptr;
    // Any first element that is not a binding is taken as the identifier, even one of a kind that
    // the branches below do not use.
    if (consp(rest) && !consp(car(rest))) {
        ident = car(rest);
        rest = cdr(rest);
    }
    a_doctrine *doctrine = nullptr;
    // Tested before the lookup and the creation, so a number out of range leaves no doctrine
    // behind and the bindings of the form are skipped with it.
    if (ident != nullptr && numberp(ident) && !doctrine_number_in_range(c_number(ident))) {
        read_warning("Doctrine number %d out of range, ignoring", c_number(ident));
        return;
    }
    if (ident != nullptr && numberp(ident)) {
        doctrine = find_doctrine(c_number(ident));
        if (doctrine == nullptr)
            doctrine = new_doctrine(c_number(ident));
    } else if (ident != nullptr && symbolp(ident)) {
        const char *name = c_string(ident);
        doctrine = find_doctrine_by_name(name);
        if (doctrine == nullptr) {
            doctrine = new_doctrine(0);
            set_doctrine_name(doctrine, name);
        }
        // The symbol is bound to its own name as a string. A later use that evaluates the symbol
        // thus gets a name, which doctrine_reference accepts just like the symbol itself.
        setq(ident, new_string(c_string(ident)));
    } else {
        // Without a number or symbol there is nothing to look up, so the form makes a new doctrine
        // each time.
        doctrine = new_doctrine(0);
    }
    fill_in_doctrine(doctrine, rest);
    if (Debug)
        debug_printf("  Got doctrine\n");
}

// Players
// -------

void fill_in_player(a_player *player, a_obj *bindings)
{
    for (; consp(bindings); bindings = cdr(bindings)) {
        a_obj *bdg = car(bindings);
        if (!is_binding(bdg)) {
            syntax_error(bdg, "property binding");
            return;
        }
        const char *keyword = c_string(car(bdg));
        a_obj *value = cadr(bdg);
        // Worked out once for the text properties; a value that is not a string gives null and so
        // clears the field. The initial advantage goes back to the raw value instead.
        const char *text = stringp(value) ? string_text(value) : nullptr;
        if (strcmp(keyword, "name") == 0)
            player->name = text;
        else if (strcmp(keyword, "config-name") == 0)
            player->config_name = text;
        else if (strcmp(keyword, "display-name") == 0)
            player->display_name = text;
        else if (strcmp(keyword, "ai-type-name") == 0)
            player->ai_type_name = text;
        else if (strcmp(keyword, "password") == 0)
            player->password = text;
        else if (strcmp(keyword, "initial-advantage") == 0)
            player->initial_advantage = static_cast<int16_t>(c_number(value));
        else
            unknown_property_warning("player", player_desig(player), keyword);
    }
    // Runs once after the last binding, when the texts are in their final state.
    canonicalize_player(player);
}

void interp_player(a_obj *form)
{
    a_obj *rest = cdr(form);
    a_obj *ident = nullptr;
    if (consp(rest) && !consp(car(rest))) {
        ident = car(rest);
        rest = cdr(rest);
    }
    a_player *player = nullptr;
    // A number that matches a player updates that player; in any other case the form adds a new
    // one.
    if (ident != nullptr && numberp(ident))
        player = find_player(c_number(ident));
    if (player == nullptr) {
        player = add_player();
        // 0 is a player's id like any other; one a player cannot have is
        // ignored.
        if (ident != nullptr && numberp(ident)) {
            // The id is set before the properties are filled in. One that does not fit leaves the
            // player with the id from add_player, with a warning unless the number was negative.
            if (player_id_fits(c_number(ident)))
                set_player_id(player, c_number(ident));
            else if (c_number(ident) >= 0)
                read_warning("Player id %d out of range, ignoring it", c_number(ident));
        }
    }
    fill_in_player(player, rest);
    if (Debug)
        debug_printf("  Got player %s\n", player_desig(player));
}

// Unit defaults
// -------------

void interp_unit_defaults(a_obj *props)
{
    // Keeps the form's list entire, including a leading reset word, as it is stored before that
    // word is taken off.
    default_unit_spec = props;
    // Without this word the defaults add up from one form to the next, and a form changes just the
    // ones it mentions. It is recognised in first place only; later on it would fail the binding
    // test.
    if (consp(props) && symbolp(car(props)) && strcmp(c_string(car(props)), "reset") == 0) {
        props = cdr(props);
        uxoffset = uyoffset = 0;
        default_unit_side = default_unit_origside = -1;
        default_unit_cp = default_unit_hp = default_unit_cxp = -1;
        default_unit_z = default_unit_transport = -1;
        // An existing array is refilled and not released, as its size still fits the closed unit
        // types.
        if (default_tooling != nullptr)
            for (int u = 0; u < numutypes; ++u)
                default_tooling[u] = -1;
    }
    for (; consp(props); props = cdr(props)) {
        a_obj *bdg = car(props);
        if (!is_binding(bdg)) {
            syntax_error(bdg, "property binding");
            return;
        }
        const char *keyword = c_string(car(bdg));
        a_obj *second = cadr(bdg);
        int16_t n = static_cast<int16_t>(numberp(second) ? c_number(second) : 0);
        // Tells whether a third element would be a leftover. It is switched off for @, which takes
        // x and y, and for tp, which takes a list.
        bool extra_checked = true;
        if (strcmp(keyword, "@") == 0) {
            uxoffset = numberp(second) ? static_cast<int32_t>(c_number(second)) : 0;
            uyoffset = static_cast<int32_t>(c_number(caddr(bdg)));
            extra_checked = false;
        } else if (strcmp(keyword, "s") == 0 || strcmp(keyword, "os") == 0) {
            // The side may be given by a symbol, which is evaluated here; the other numeric
            // properties read a symbol as 0. The first letter of the keyword then tells s from os.
            int16_t side = numberp(second) ? n : static_cast<int16_t>(c_number(eval(second)));
            (keyword[0] == 's' ? default_unit_side : default_unit_origside) = side;
        } else if (strcmp(keyword, "cp") == 0) {
            default_unit_cp = n;
        } else if (strcmp(keyword, "hp") == 0) {
            default_unit_hp = n;
        } else if (strcmp(keyword, "cxp") == 0) {
            default_unit_cxp = n;
        } else if (strcmp(keyword, "z") == 0) {
            default_unit_z = n;
        } else if (strcmp(keyword, "in") == 0) {
            default_unit_transport = n;
        } else if (strcmp(keyword, "tp") == 0) {
            // As with the scratch flags, the types are closed before an array is sized by their
            // number.
            disallow_more_unit_types();
            if (default_tooling == nullptr)
                default_tooling = new_array<int16_t>(numutypes);
            interp_utype_value_list(default_tooling, cdr(bdg));
            extra_checked = false;
        } else {
            unknown_property_warning("unit-defaults", "", keyword);
        }
        // The surplus is reported after the property has been stored, so the value counts despite
        // the warning.
        if (extra_checked && consp(cddr(bdg)))
            read_warning("Extra junk in a default %s property, ignoring", keyword);
    }
}

// Namers
// ------

void interp_namer(a_obj *form)
{
    a_obj *name = cadr(form);
    if (!symbolp(name))
        return;
    // The symbol is bound to what make_namer returns, so that later forms can refer to the namer
    // by this name.
    setq(name, make_namer(name, caddr(form)));
}

void reset_side_reading()
{
    default_unit_side = default_unit_origside = -1;
    default_unit_cp = default_unit_hp = default_unit_cxp = -1;
    default_unit_z = default_unit_transport = -1;
    // Both arrays are sized by the unit types of the game just read. Setting the pointers to null
    // makes the next use allocate again with the new count, where keeping them could leave a block
    // too small for it.
    free(default_tooling);
    default_tooling = nullptr;
    uxoffset = uyoffset = 0;
    free(scratch_type_flags);
    scratch_type_flags = nullptr;
}
