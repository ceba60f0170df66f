// The saved-game writer's primitives: every section of a saved game is
// written through these few calls, so the choice between the open file and
// the outgoing packet is made in one place.  Values are printed whole,
// whatever their length; escaping is done by the definition-language
// printers.
#include "gdl/write.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "world/side.h"

namespace {

// A value of the save could not be written whole.
bool value_cut = false;

// Sends text to the file, or to the packet when there is no file; nothing
// once the writing has stopped.
void emit(const char *text)
{
    if (write_stopped())
        return;
    if (write_output != nullptr)
        fputs(text, write_output);
    else
        add_to_packet(text);
}

void emit(const std::string &text) { emit(text.c_str()); }

std::string decimal(int64_t n)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%" PRId64, n);
    return buf;
}

// Starts a property: a blank, "(" and the name.
void open_prop(const char *name)
{
    space_form();
    start_form(name);
}

// Ends a property: ")" and, when asked, a newline and a blank.
void close_prop(int newline)
{
    end_form();
    if (newline) {
        newline_form();
        space_form();
    }
}

template <typename T>
void write_value_list(const char *name, const T *values, int count, int64_t dflt, int newline)
{
    if (values == nullptr || count <= 0)
        return;
    bool all_default = true;
    for (int i = 0; i < count; ++i)
        if (values[i] != dflt) {
            all_default = false;
            break;
        }
    if (all_default)
        return;
    open_prop(name);
    for (int i = 0; i < count; ++i)
        add_num_to_form(values[i]);
    close_prop(newline);
}

}  // namespace

bool write_stopped()
{
    return value_cut || (write_output != nullptr && ferror(write_output) != 0);
}

void restart_writing() { value_cut = false; }

void start_form(const char *name)
{
    emit("(");
    emit(name);
}

void end_form() { emit(")"); }

void add_to_form(const char *text)
{
    emit(" ");
    emit(text);
}

void add_text_to_form(const char *text) { emit(text); }

void add_char_to_form(int c)
{
    char text[2] = {static_cast<char>(c), '\0'};
    emit(text);
}

void add_num_to_form(int64_t n) { emit(" " + decimal(n)); }

void add_count_to_form(int64_t n) { emit(decimal(n)); }

std::string table_value_text(int v, int dice)
{
    // A dice cell with no dice would read back as its addend alone: such a
    // cell is written as the plain number it is stored as.
    if (dice && is_dice(v) && dice_count(v) > 0) {
        char buf[48];
        if (dice_addend(v) != 0)
            snprintf(buf, sizeof buf, "%dd%d+%d", dice_count(v), dice_size(v), dice_addend(v));
        else
            snprintf(buf, sizeof buf, "%dd%d", dice_count(v), dice_size(v));
        return buf;
    }
    return decimal(v);
}

void add_value_to_form(int v, int dice) { emit(" " + table_value_text(v, dice)); }

void add_obj_to_form(a_obj *value)
{
    if (write_stopped())
        return;
    if (write_output != nullptr) {
        // The value is printed whole first and then written in one piece,
        // so that a failed write stops it like any other text.  A value
        // shortened by the printer would read back as another one: the
        // save stops instead (the printer has said why).
        char *text = nullptr;
        size_t size = 0;
        FILE *printed = open_memstream(&text, &size);
        if (printed == nullptr) {
            value_cut = true;
            return;
        }
        bool whole = fprintlisp(printed, value, type_object_symbol);
        bool made = fclose(printed) == 0 && text != nullptr;
        if (whole && made)
            fwrite(text, 1, size, write_output);
        else
            value_cut = true;
        free(text);
        return;
    }
    // Packets carry at most this much of one printed value.
    constexpr int onemore_room = 50000;
    std::string buf(onemore_room + 1, '\0');
    sprintlisp(buf.data(), value, onemore_room, type_object_symbol);
    emit(buf.c_str());
}

void newline_form() { emit("\n"); }

void space_form() { emit(" "); }

void write_bool_prop(const char *name, int value, int dflt, int force, int newline)
{
    if (!force && value == dflt)
        return;
    open_prop(name);
    add_to_form(value ? "true" : "false");
    close_prop(newline);
}

void write_num_prop(const char *name, int64_t value, int64_t dflt, int force, int newline)
{
    if (!force && value == dflt)
        return;
    open_prop(name);
    add_num_to_form(value);
    close_prop(newline);
}

int string_differs(const char *value, const char *dflt)
{
    bool value_empty = value == nullptr || value[0] == '\0';
    bool dflt_empty = dflt == nullptr || dflt[0] == '\0';
    if (dflt_empty)
        return value_empty ? 0 : 1;
    if (value_empty)
        return 1;
    return strcmp(value, dflt) != 0;
}

void write_str_prop(const char *name, const char *value, const char *dflt, int force,
                    int newline)
{
    if (!force && !string_differs(value, dflt))
        return;
    open_prop(name);
    emit(" " + printed_string(value));
    close_prop(newline);
}

void write_lisp_prop(const char *name, a_obj *value, a_obj *dflt, int force, int list,
                     int newline)
{
    if (value == nullptr) {
        run_warning("Property \"%s\" has a bad value NULL, ignoring", name);
        return;
    }
    if (!force && equal(value, dflt))
        return;
    open_prop(name);
    if (list && consp(value)) {
        for (a_obj *rest = value; consp(rest); rest = cdr(rest)) {
            space_form();
            add_obj_to_form(car(rest));
        }
    } else {
        space_form();
        add_obj_to_form(value);
    }
    close_prop(newline);
}

void write_utype_value_list(const char *name, const int16_t *values, int dflt, int newline)
{
    write_value_list(name, values, numutypes, dflt, newline);
}

void write_mtype_value_list(const char *name, const int16_t *values, int dflt, int newline)
{
    write_value_list(name, values, nummtypes, dflt, newline);
}

void write_mtype_long_list(const char *name, const int32_t *values, int32_t dflt, int newline)
{
    write_value_list(name, values, nummtypes, dflt, newline);
}

void write_atype_value_list(const char *name, const int16_t *values, int dflt, int newline)
{
    write_value_list(name, values, numatypes, dflt, newline);
}

int highest_side_number_in_use()
{
    int highest = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->id > highest)
            highest = side->id;
    return highest < MAXSIDES ? highest : MAXSIDES;
}

void write_side_value_list(const char *name, const int16_t *values, int count, int dflt,
                           int newline)
{
    write_value_list(name, values, count, dflt, newline);
}

void write_utype_string_list(const char *name, char *const *values, const char *dflt,
                             int newline)
{
    if (values == nullptr || numutypes <= 0)
        return;
    bool all_default = true;
    for (int u = 0; u < numutypes; ++u)
        if (values[u] != dflt) {
            all_default = false;
            break;
        }
    if (all_default)
        return;
    open_prop(name);
    for (int u = 0; u < numutypes; ++u)
        emit(" " + printed_string(values[u]));
    close_prop(newline);
}

std::string escaped_utype_name(int u)
{
    return printed_symbol(u_internal_name(u));
}

std::string type_symbol(int kind, int i)
{
    if (kind == UNIT_KIND)
        return escaped_utype_name(i);
    return printed_symbol(type_head_name(kind, i));
}

std::string type_object_symbol(a_obj *type)
{
    int kind = type->type - UTYPE;
    int i = type->v.typeindex;
    if (i < 0 || i >= *typekind(kind).count) {
        // No type of this game: shown as the printer shows it.
        char shown[32];
        sprintlisp(shown, type, sizeof shown - 1);
        return shown;
    }
    return type_symbol(kind, i);
}
