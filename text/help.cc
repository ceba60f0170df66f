// The ring of help topics, the text buffers, the fixed topics (help system,
// news, general concepts, instructions and the licence) and the
// instructions sent to every side at launch.
#include "text/help.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/platform.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "text/copying.h"
#include "text/nlang.h"

// The obstack's chunks come from the counted allocator, which ends the
// program rather than fail.
#define obstack_chunk_alloc xmalloc
// obstack_init and obstack_free expand to these two names, so both must be defined before the
// buffer functions below use them.
#define obstack_chunk_free free

// Null means that no ring exists; add_help_node and create_game_help_nodes test this pointer to
// decide whether to call init_help first.
a_helpnode *first_help_node = nullptr;
a_helpnode *last_help_node = nullptr;
// The node that topics added without a prev go in front of, despite its name: add_help_node starts
// from this node's own prev.
a_helpnode *default_prev_help_node = nullptr;
a_helpnode *help_system_node = nullptr;
a_helpnode *copying_help_node = nullptr;
a_helpnode *warranty_help_node = nullptr;

namespace {

// Every node made, and the titles made for unit topics, given back by the
// reset.
std::vector<a_helpnode *> all_nodes;
// Nodes keep only a pointer to their key, so a composed title has to stay allocated here as long
// as its node.
std::vector<char *> made_titles;

bool present(const char *text) { return text != nullptr && text[0] != '\0'; }

// Appends n bytes as they are.
void tbgrow(a_textbuffer *buf, const char *data, size_t n)
{
    if (n > 0)
        obstack_grow(buf, data, n);
}

// Walks one notes value at level (the value itself is level 1); a list
// deeper than max_value_depth appends nothing and sets too_deep.
void append_notes_at(a_textbuffer *buf, a_obj *notes, int level, bool &too_deep)
{
    // Strings are handled before the depth test, so those directly inside the deepest permitted
    // list are still appended. A non-empty string gets a trailing space and an empty one becomes a
    // line break: ("Move" "fast" "" "Win") gives "Move fast ", a newline, then "Win ".
    if (stringp(notes)) {
        const char *text = c_string(notes);
        if (present(text)) {
            tbcat(buf, text);
            tbcat(buf, " ");
        } else {
            tbcat(buf, "\n");
        }
    } else if (listp(notes)) {
        // Stops the recursion at this list only; the callers go on with its later siblings, and
        // the flag lets append_notes warn once however many lists were dropped.
        if (level > max_value_depth) {
            too_deep = true;
            return;
        }
        // Walks cons cells only, so a tail that is not a list ends the loop and is not appended.
        for (a_obj *rest = notes; consp(rest); rest = cdr(rest))
            append_notes_at(buf, car(rest), level + 1, too_deep);
    } else {
        run_warning("notes not list or strings, ignoring");
    }
}

a_obj *main_instructions()
{
    // A missing module and missing instructions both come back as lispnil, so callers need no null
    // test.
    return mainmodule != nullptr && mainmodule->instructions != nullptr
               ? mainmodule->instructions
               : lispnil;
}

// The lines of the licence that disclaim warranty and limit liability:
// sections 15 to 17.  Both bounds are -1 when the licence has no such part.
void warranty_lines(int *first, int *last)
{
    *first = *last = -1;
    for (int i = 0; i < copying_line_count; ++i) {
        if (*first < 0 && strcmp(copying_lines[i], "  15. Disclaimer of Warranty.") == 0)
            *first = i;
        // The closing line counts only once the heading has been found, so an earlier match cannot
        // end the range. If it never turns up, the reset after the loop undoes first, while last
        // is still -1.
        if (*first >= 0 && strcmp(copying_lines[i], "copy of the Program in return for a fee.") == 0) {
            *last = i;
            return;
        }
    }
    *first = -1;
}

}  // namespace

// ---- Text buffers ----

void init_textbuffer(a_textbuffer *buf) { obstack_init(buf); }

// The C library's obstack_finish rounds the next object's address up by
// arithmetic on a null base pointer, which the pointer-overflow check
// reports although the result is the intended address.
__attribute__((no_sanitize("pointer-overflow"))) char *finish_textbuffer(a_textbuffer *buf)
{
    // The appending functions leave no terminator in the object, so it is added here, once. The
    // returned string lives in the obstack's memory and is gone after free_textbuffer.
    obstack_1grow(buf, '\0');
    return static_cast<char *>(obstack_finish(buf));
}

// Freeing with a null object releases every chunk and leaves the obstack uninitialized, so
// init_textbuffer must run before the buffer is used again.
void free_textbuffer(a_textbuffer *buf) { obstack_free(buf, nullptr); }

void tbcat(a_textbuffer *buf, const char *str)
{
    if (str != nullptr)
        tbgrow(buf, str, strlen(str));
}

void tbprintf(a_textbuffer *buf, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring vsnprintf uses up args, so the second pass that writes the text needs its own
    // copy.
    va_copy(again, args);
    const int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        // Formats straight into the room after the object, terminator
        // included, then takes in all but the terminator.
        obstack_make_room(buf, static_cast<size_t>(n) + 1);
        // The free position is read only after room is made, because making room can move the
        // growing object to another chunk. For "%d" with 42, n is 2: three bytes are reserved,
        // "42" and its terminator are written, and the object grows by 2, so the next append
        // overwrites the terminator.
        vsnprintf(static_cast<char *>(obstack_next_free(buf)), static_cast<size_t>(n) + 1,
                  format, again);
        // This form does no space check and relies on the room reserved above.
        obstack_blank_fast(buf, n);
    }
    va_end(again);
}

void append_help_heading(a_textbuffer *buf, const char *str)
{
    if (!present(str))
        return;
    tbcat(buf, "----- ");
    tbcat(buf, str);
    tbcat(buf, " -----\n\n");
}

void append_notes(a_textbuffer *buf, a_obj *notes)
{
    bool too_deep = false;
    append_notes_at(buf, notes, 1, too_deep);
    if (too_deep)
        run_warning("notes nested more than %d deep, ignoring the deeper lists", max_value_depth);
}

// ---- The ring ----

a_helpnode *create_help_node()
{
    auto *node = static_cast<a_helpnode *>(xmalloc(sizeof(a_helpnode)));
    all_nodes.push_back(node);
    return node;
}

// Links a new topic in after prev, or just before default_prev_help_node when prev is null. The
// key is stored, not copied, so the caller must keep it valid while the node exists.
a_helpnode *add_help_node(const char *key, a_help_text_fn fn, int arg, a_helpnode *prev)
{
    if (first_help_node == nullptr)
        init_help();
    if (!present(key))
        run_error("empty help key");
    a_helpnode *node = create_help_node();
    node->key = key;
    node->text_fn = fn;
    node->arg = arg;
    if (prev == nullptr)
        prev = default_prev_help_node->prev;
    node->prev = prev;
    // The new node takes over prev->next, and the old successor is pointed back at it, before
    // prev->next is overwritten. With a single self-linked node as prev, this leaves both nodes
    // pointing at each other in both directions.
    node->next = prev->next;
    prev->next->prev = node;
    prev->next = node;
    // In a closed ring the node before the first is the last, wherever the insertion happened.
    last_help_node = first_help_node->prev;
    return node;
}

void init_help()
{
    reset_help();
    first_help_node = create_help_node();
    first_help_node->key = "--- BASIC HELP ---";
    // The first node is linked to itself by hand, since add_help_node needs an existing ring; with
    // first_help_node already set, the calls below do not come back into init_help.
    first_help_node->prev = first_help_node->next = first_help_node;
    last_help_node = first_help_node;
    help_system_node = add_help_node("help system", describe_help_system, 0, first_help_node);
    copying_help_node = add_help_node("copyright", describe_copyright, 0, help_system_node);
    warranty_help_node = add_help_node("warranty", describe_warranty, 0, copying_help_node);
    default_prev_help_node = copying_help_node;
    add_help_node("news", describe_news, 0, nullptr);
}

// Type counts and names are read during the call, so the types must be defined by then. Each call
// adds a complete set of topics to the ring.
void create_game_help_nodes()
{
    if (first_help_node == nullptr)
        init_help();
    add_help_node("--- MODULE INFO ---", nullptr, 0, nullptr);
    add_help_node("instructions", describe_instructions, 0, nullptr);
    add_help_node("game overview", describe_game_overview, 0, nullptr);
    add_help_node("scoring", describe_scoring, 0, nullptr);
    add_help_node("modules", describe_game_modules, 0, nullptr);
    add_help_node("game setup", describe_setup, 0, nullptr);
    add_help_node("world", describe_world, 0, nullptr);
    struct Kind {
        int count;
        const char *heading;
        a_help_text_fn fn;
        int kind;
        const char *(*name)(int);
    };
    const Kind kinds[] = {
        {numutypes, "--- UNIT TYPES ---", describe_utype, HELP_UTYPE, u_type_name},
        {nummtypes, "--- MATERIALS ---", describe_mtype, HELP_MTYPE, m_type_name},
        {numttypes, "--- TERRAIN TYPES ---", describe_ttype, HELP_TTYPE, t_type_name},
        {numatypes, "--- ADVANCES ---", describe_atype, HELP_ATYPE, a_type_name},
    };
    for (const Kind &kind : kinds) {
        // A kind without types gets no heading either.
        if (kind.count <= 0)
            continue;
        add_help_node(kind.heading, nullptr, 0, nullptr);
        for (int i = 0; i < kind.count; ++i) {
            const char *title = kind.name(i);
            if (kind.kind == HELP_UTYPE && present(u_long_name(i))) {
                // A unit type with long name "Heavy Tank" and type name "tank" is titled "Heavy
                // Tank (tank)". The string is local to this block, so the key points to a heap
                // copy that reset_help frees.
                std::string both = std::string(u_long_name(i)) + " (" + u_type_name(i) + ")";
                made_titles.push_back(copy_string(both.c_str()));
                title = made_titles.back();
            }
            // The type index goes in as arg, which tells the shared describing function which type
            // the topic is about.
            a_helpnode *node = add_help_node(title, kind.fn, i, nullptr);
            node->kind = kind.kind;
        }
    }
    add_help_node("--- GENERAL INFO ---", nullptr, 0, nullptr);
    add_help_node("general concepts", describe_concepts, 0, nullptr);
    first_help_node->text = nullptr;
}

void reset_help()
{
    for (a_helpnode *node : all_nodes)
        free(node);
    // Swapping with an empty temporary also gives back the vector's storage, which clear() would
    // keep.
    std::vector<a_helpnode *>().swap(all_nodes);
    for (char *title : made_titles)
        free(title);
    std::vector<char *>().swap(made_titles);
    // With these null again, the next add_help_node builds a new ring instead of following freed
    // nodes.
    first_help_node = last_help_node = default_prev_help_node = nullptr;
    help_system_node = copying_help_node = warranty_help_node = nullptr;
}

// ---- The fixed topics ----

void describe_help_system(int, const char *, a_textbuffer *buf)
{
    tbcat(buf, "This is the header node of the Pelko help system.\n");
    tbcat(buf, "Go forward or backward from here to see the online help.\n");
}

void describe_news(int, const char *, a_textbuffer *buf)
{
    FILE *fp = fopen(news_filename(), "r");
    if (fp == nullptr) {
        tbcat(buf, "(no news)");
        return;
    }
    tbcat(buf, "PELKO NEWS\n\n");
    // Line by line, each whole however long.
    std::string line;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = text_getc(fp)) != EOF;) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') {
            tbgrow(buf, line.data(), line.size());
            line.clear();
        }
    }
    // Appends a last line that has no newline; after a file ending in one, line is empty and
    // nothing is added.
    tbgrow(buf, line.data(), line.size());
    fclose(fp);
}

void describe_concepts(int, const char *, a_textbuffer *buf)
{
    static const char *const parts[] = {
        "Hit points (HP) represent the overall condition of ",
        "the unit.",
        "\n",
        "Action points (ACP) are what a unit needs to be able ",
        "to do anything at all.  Typically a unit will use 1 ACP ",
        "to move 1 cell.",
        "\n",
        "Movement points (MP) represent varying costs of movement ",
        "actions, such as a difficult-to-cross border.  The number ",
        "of movement points is added up then divided by unit's speed ",
        "to get the total number of acp used up by a move.",
        "\n",
        "No combat experience (CXP) in this game.\n",
        "No morale (MO) in this game.\n",
        "Each unit that can do anything has a plan, and a list of ",
        "tasks to perform.\n",
    };
    // The parts are joined with nothing between them, so each must carry its own spaces and
    // newlines.
    for (const char *part : parts)
        tbcat(buf, part);
}

void describe_instructions(int, const char *, a_textbuffer *buf)
{
    a_obj *instructions = main_instructions();
    if (instructions != lispnil)
        append_notes(buf, instructions);
    else
        tbcat(buf, "(no instructions supplied)");
}

void describe_copyright(int, const char *, a_textbuffer *buf)
{
    for (int i = 0; i < copying_line_count; ++i) {
        tbcat(buf, copying_lines[i]);
        tbcat(buf, "\n");
    }
}

void describe_warranty(int, const char *, a_textbuffer *buf)
{
    int first = 0, last = 0;
    warranty_lines(&first, &last);
    // With no warranty part both bounds are -1, and i <= last alone would hold; the i >= 0 test is
    // what keeps the loop from indexing before the table.
    for (int i = first; i >= 0 && i <= last; ++i) {
        tbcat(buf, copying_lines[i]);
        tbcat(buf, "\n");
    }
}

// ---- Instructions at launch ----

void notify_instructions()
{
    a_obj *instructions = main_instructions();
    if (instructions == lispnil) {
        notify_all("(no instructions supplied)");
    } else if (stringp(instructions)) {
        // The text goes through "%s" so that a percent sign in it is not taken as a format
        // directive.
        notify_all("%s", c_string(instructions));
    } else if (consp(instructions)) {
        // Each string in the list is sent as its own notice. Unlike append_notes, this does not
        // descend into nested lists; elements that are not strings are passed over without a
        // warning.
        for (a_obj *rest = instructions; consp(rest); rest = cdr(rest))
            if (stringp(car(rest)))
                notify_all("%s", c_string(car(rest)));
    } else {
        run_warning("Instructions are of wrong type");
    }
}
