// English phrases for players: notices with their date lines, the names
// and titles of sides and players, scores, the handles of units, plurals,
// ordinals, dice texts and the summary of missing images.
//
// Every phrase is built in a std::string of this file that lives until the
// next phrase of its family; where a phrase stands in for a 255-byte buffer
// it is cut at 254 bytes.  Texts from modules, saved games and packets are
// copied as text, never used as formats.
#include "text/nlang.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "gdl/read.h"
#include "net/net.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The longest text of a buffer of BUFSIZE bytes and its terminator.
constexpr size_t MAXTEXT = BUFSIZE - 1;

// Filled by vformat_into for one side at a time. In notify_all it is written again for each active
// side, so its text holds just until the next notice.
std::string noticebuf;     // the notice being sent
// Kept after sending so that last_date_line can show it again. It is empty until a first date line
// is built and after reset_text.
std::string datelinebuf;   // the last date line
std::string titlebuf;      // short side titles
// All four handles write here, so a message that names two units must copy the first handle before
// asking for the second.
std::string unitbuf;       // the four unit handles
// Separate from unitbuf, so a past unit's handle and a live unit's handle can stand in the same
// message.
std::string past_unitbuf;  // past-unit handles
std::string pluralbuf;     // plural_form

// Images not found at start-up: counts by kind, names listed so far and the
// list.
int missing_counts[4];
// Runs from 0 to 6: up to 5 it counts names in the list, and 6 means that the closing ",..." has
// been added.
int missing_listed;
std::string missing_list;

// Counts bytes, not characters, so a multi-byte character at the limit can be split.
void cut(std::string &text)
{
    if (text.size() > MAXTEXT)
        text.resize(MAXTEXT);
}

// The text formatted, cut at 254 bytes.
void vformat_into(std::string &out, const char *format, va_list args)
{
    // The text is built in a local array before out is touched, so an argument may point into
    // out's own old text.
    char buf[BUFSIZE];
    int n = vsnprintf(buf, sizeof buf, format, args);
    // A negative result from vsnprintf is a formatting error and gives an empty text. A result of
    // BUFSIZE or more just means that the text was cut, and buf is still terminated.
    out.assign(n < 0 ? "" : buf);
}

std::string format(const char *format, ...) PRINTF_LIKE(1, 2);
// Returns a string of its own, so several results can be joined in one expression without
// overwriting each other.
std::string format(const char *format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    vformat_into(out, format, args);
    va_end(args);
    return out;
}

// Copies text into the caller's buffer of size bytes, cut to fit.
char *copy_out(const std::string &text, char *buf, size_t size)
{
    // With no room even for a terminator the buffer is left untouched. This test also keeps size -
    // 1 below from wrapping round at zero.
    if (buf == nullptr || size == 0)
        return buf;
    // One byte is kept for the terminator: a text of 10 bytes copied into a buffer of 8 gives 7
    // bytes and the zero.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return buf;
}

// Building or extending a std::string from a null pointer is undefined, so texts that may be null
// pass through here first.
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

bool present(const char *text) { return text != nullptr && text[0] != '\0'; }

// A unit's type name; "unit" for a type out of range.
const char *type_name(int u) { return is_unit_type(u) ? or_empty(u_type_name(u)) : "unit"; }

// "%d%s" with the number and its ordinal suffix.
std::string ordinal(int32_t number) { return std::to_string(number) + ordinal_suffix(number); }

// ---- Notices ----

// Sends the side its date line when it has had none this turn.
void send_date_line(a_side *side)
{
    // The turn is remembered per side, so in notify_all one side may get a date line while
    // another, already told this turn, does not.
    int32_t turn = g_turn();
    if (turn == side->last_notice_turn)
        return;
    datelinebuf.assign(absolute_date_string(turn));
    datelinebuf += ':';
    cut(datelinebuf);
    low_notify(side, datelinebuf.c_str());
    // Marking the turn is what keeps later notices of the same turn from repeating the date line.
    side->last_notice_turn = turn;
}

// Steps 2-5 of a notice to a side with an active display.
void notify_shown(a_side *side, const char *format, va_list args)
{
    // The date line has to reach the side before the notice it dates. It uses a buffer of its own
    // and leaves noticebuf alone.
    send_date_line(side);
    vformat_into(noticebuf, format, args);
    // Works in place on the string's storage. For an empty notice it rewrites the terminator with
    // itself, which std::string allows.
    capitalize(noticebuf.data());
    low_notify(side, noticebuf.c_str());
}

// ---- Unit phrases ----

// "your" for the viewer's own units, else the apparent side's adjective,
// after "the" unless the adjective is a possessive ("Rome's", "Gauls'").
std::string apparent_side_phrase(a_side *viewer, a_side *apparent)
{
    if (viewer == apparent)
        return "your";
    // Copied into a string so that its last two bytes can be compared. An adjective shorter than
    // two bytes cannot be a possessive and takes "the".
    std::string adjective = side_adjective(apparent);
    size_t len = adjective.size();
    if (len >= 2) {
        std::string last = adjective.substr(len - 2);
        if (last == "'s" || last == "s'" || last == "z'")
            return adjective;
    }
    return "the " + adjective;
}

bool is_self_unit(a_unit *unit)
{
    // A unit without a side has no side to be the self unit of, so the null test must come first.
    return unit->side != nullptr && unit->side->self_unit == unit;
}

bool is_symbol_named(a_obj *obj, const char *name)
{
    // symbolp is tested before c_string is read, so an object of another kind is a plain mismatch.
    // A null object or name also gives false.
    return obj != nullptr && name != nullptr && symbolp(obj) && strcmp(c_string(obj), name) == 0;
}

// One piece of a type's "description-format" list.
std::string described_piece(a_obj *item, a_side *viewer, a_unit *unit, a_side *apparent)
{
    // Strings in the list are literal text, such as spaces and joining words. Symbols are replaced
    // by facts about the unit.
    if (stringp(item))
        return or_empty(c_string(item));
    if (symbolp(item)) {
        if (is_symbol_named(item, "name"))
            return unit->name != nullptr ? unit->name : "anon";
        if (is_symbol_named(item, "position"))
            return format("%d,%d", unit->x, unit->y);
        if (is_symbol_named(item, "side"))
            return apparent_side_phrase(viewer, apparent);
        if (is_symbol_named(item, "type"))
            return type_name(unit->type);
        if (is_symbol_named(item, "side-name"))
            return side_name(unit->side);
        if (is_symbol_named(item, "side-adjective"))
            return side_adjective(unit->side);
    }
    // An unknown symbol, or an item that is neither string nor symbol, puts this marker into the
    // phrase, where a module's designer can see it.
    return "??description-format??";
}

}  // namespace

// ---- Notices ----

void notify(a_side *side, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vnotify(side, format, args);
    va_end(args);
}

void vnotify(a_side *side, const char *format, va_list args)
{
    // Returning here leaves last_notice_turn alone, so a side whose display becomes active later
    // in the turn still gets its date line with its first notice.
    if (side == nullptr || !active_display(side))
        return;
    notify_shown(side, format, args);
}

void notify_all(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!active_display(side))
            continue;
        // An argument list can be walked only once: each side gets a copy.
        va_list copy;
        va_copy(copy, args);
        notify_shown(side, format, copy);
        va_end(copy);
    }
    va_end(args);
}

void notify_all_of_resignation(a_side *side, a_side *to_side)
{
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other == side)
            continue;
        // Drawn before the display test, so the number of random draws depends on the sides in the
        // game and not on which displays are active here. Moving it below the test would let the
        // random sequence differ between programs running the same game.
        int draw = xrandom(257);
        if (!active_display(other))
            continue;
        const char *word = draw % 2 == 0 ? "wimpy" : "cowardly";
        std::string title = short_side_title_with_adjective(side, word);
        // The verb must agree with the title: a side named "Rome" gives "Wimpy Rome is giving
        // up!", one with only the noun "Gaul" gives "The wimpy Gauls are giving up!". The capital
        // comes from notify_shown.
        notify(other, "%s %s giving up!", title.c_str(),
               short_side_title_plural_p(side) ? "are" : "is");
        if (to_side != nullptr)
            notify(other, "... and donating everything to %s!", short_side_title(to_side));
    }
}

const char *last_date_line() { return datelinebuf.c_str(); }

// ---- Sides ----

const char *side_name(a_side *side)
{
    if (side == nullptr)
        return "";
    // The first text that is not null wins, even an empty one. The pointer is to the side's own
    // text, so it is neither cut nor overwritten by a later call.
    for (const char *text : {side->name, side->adjective, side->plural_noun, side->noun})
        if (text != nullptr)
            return text;
    return "";
}

const char *side_adjective(a_side *side)
{
    if (side == nullptr)
        return "";
    // Same search as side_name in another order: the adjective first and the proper name last.
    for (const char *text : {side->adjective, side->noun, side->plural_noun, side->name})
        if (text != nullptr)
            return text;
    return "";
}

const char *short_side_title(a_side *side) { return short_side_title_with_adjective(side, nullptr); }

const char *short_side_title_with_adjective(a_side *side, const char *word)
{
    if (side == nullptr)
        return "";
    // The word carries its own trailing space, so a null or empty word leaves no gap in the title.
    std::string before = present(word) ? std::string(word) + " " : std::string();
    // A proper name takes no article, the other forms take "the". short_side_title_plural_p tests
    // the fields in the same order and must be changed together with this chain.
    if (side->name != nullptr)
        titlebuf = before + side->name;
    else if (side->plural_noun != nullptr)
        titlebuf = "the " + before + side->plural_noun;
    else if (side->noun != nullptr)
        titlebuf = "the " + before + plural_form(side->noun);
    else if (side->adjective != nullptr)
        titlebuf = "the " + before + side->adjective + " side";
    else
        titlebuf = " - ";
    cut(titlebuf);
    return titlebuf.c_str();
}

int short_side_title_plural_p(a_side *side)
{
    if (side == nullptr || side->name != nullptr)
        return 0;
    // Reached only without a proper name. Titles made from a noun are plural ("the Gauls"), while
    // "the French side", made from an adjective, is singular.
    return side->plural_noun != nullptr || side->noun != nullptr ? 1 : 0;
}

const char *shortest_side_title(a_side *side, char *buf, size_t size)
{
    if (side == nullptr)
        return "";
    // These returns leave buf unwritten, so callers must use the returned pointer and not buf.
    // Only a side with none of the four texts gets its number, such as "(#3)", written into buf.
    for (const char *text : {side->name, side->adjective, side->noun, side->plural_noun})
        if (text != nullptr)
            return text;
    copy_out(format("(#%d)", side_number(side)), buf, size);
    return buf;
}

char *sidemask_desc(char *buf, size_t size, int32_t mask)
{
    // Every side but the independents; numsides is at most MAXSIDES.
    int32_t all = static_cast<int32_t>((int64_t{1} << (numsides + 1)) - 2);
    // With three sides, all is (1 << 4) - 2 = 14, which is bits 1 to 3. A mask of 14 or above, or
    // a negative one, reads as "all"; a mask of 0 passes on and gives an empty text.
    if (mask < 0 || mask >= all)
        return copy_out("all", buf, size);
    std::string text;
    bool first = true;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if ((mask & side_bit(side_number(side))) == 0)
            continue;
        if (!first)
            text += ", ";
        // The title sits in the shared titlebuf and is appended at once, before the next side's
        // title replaces it.
        text += short_side_title(side);
        first = false;
    }
    return copy_out(text, buf, size);
}

char *side_score_desc(char *buf, size_t size, a_side *side, a_scorekeeper *keeper)
{
    if (keeper == nullptr)
        return copy_out("", buf, size);
    std::string text;
    // The keeper's own title comes first. Without one, the number is shown just when several
    // keepers have to be told apart.
    if (present(keeper->title))
        text = keeper->title;
    else if (numscorekeepers > 1)
        text = format("Score %d", keeper->id);
    else
        text = "Score";
    text += ": ";
    // Without a side the result is the label alone, such as "Score: ".
    if (side != nullptr) {
        // Keepers whose body is one of these two symbols have no stored score to show, so the
        // side's point value is worked out instead.
        if (is_symbol_named(keeper->body, keyword_name(K_LAST_SIDE_WINS))) {
            text += std::to_string(side_point_value(side));
        } else if (is_symbol_named(keeper->body, keyword_name(K_LAST_ALLIANCE_WINS))) {
            // With allies both totals appear: an alliance worth 12 in which this side holds 5
            // reads "12 (5 alone)".
            if (has_allies(side))
                text += format("%d (%d alone)", alliance_point_value(side), side_point_value(side));
            else
                text += std::to_string(side_point_value(side));
        } else if (keeper->scorenum >= 0 && keeper->scorenum < numscores && side->scores != nullptr) {
            // The index has been checked against numscores and the array against null. When a
            // check fails, the text ends after the label.
            text += std::to_string(side->scores[keeper->scorenum]);
        }
    }
    return copy_out(text, buf, size);
}

// ---- Players ----

char *long_player_title(char *buf, size_t size, a_player *player, const char *display_name)
{
    std::string text;
    if (player != nullptr && player->display_name != nullptr) {
        // The parts join as name@display(& AI type): name "ann", display "host" and AI type "x"
        // give "ann@host(& AI x)".
        if (player->name != nullptr)
            text += std::string(player->name) + "@";
        // "You" needs both a matching display name and this program's own rid, since players on
        // different machines can have equal display names.
        if (display_name != nullptr && strcmp(display_name, player->display_name) == 0
            && player->rid == my_rid)
            text += "You";
        else
            text += player->display_name;
        if (player->ai_type_name != nullptr)
            text += std::string("(& AI ") + player->ai_type_name + ")";
    } else if (player != nullptr) {
        // Without a display the player is an AI or nobody, shown as "-". A null player falls past
        // both branches and gives an empty text.
        text = player->ai_type_name != nullptr ? std::string("AI ") + player->ai_type_name : "-";
    }
    return copy_out(text, buf, size);
}

char *simple_player_title(char *buf, size_t size, a_player *player)
{
    if (player == nullptr)
        return copy_out("", buf, size);
    std::string text;
    if (player->display_name != nullptr) {
        // Here the rid alone decides on "You", as there is no display name to compare.
        if (player->rid == my_rid)
            text = "You";
        else
            text = player->name != nullptr ? player->name : player->display_name;
        if (player->ai_type_name != nullptr)
            text += std::string(" + ") + player->ai_type_name;
    } else if (player->ai_type_name != nullptr) {
        text = player->ai_type_name;
    }
    // Also catches a name or AI type that is present but empty. A null player has already returned
    // an empty text, not "-".
    if (text.empty())
        text = "-";
    return copy_out(text, buf, size);
}

// ---- Units ----

bool self_unit_is_capital(int u) { return is_unit_type(u) && (u_speed(u) < 1 || u_advanced(u)); }

const char *unit_handle(a_side *side, a_unit *unit)
{
    // The unit's real side is passed as the apparent one. The null test only protects the read of
    // unit->side.
    return apparent_unit_handle(side, unit, unit != nullptr ? unit->side : nullptr);
}

const char *apparent_unit_handle(a_side *side, a_unit *unit, a_side *apparent)
{
    if (apparent == nullptr)
        return "null side2 in apparent_unit_handle?";
    if (unit == nullptr)
        return "???";
    // A dead unit is named by its id alone, as in "dead #17", before its type or description
    // format is looked at.
    if (unit->hp < 1) {
        unitbuf = format("dead #%d", unit->id);
        return unitbuf.c_str();
    }
    // The type is checked before it indexes the format table. A type out of range is handled like
    // one without a format.
    a_obj *pieces = is_unit_type(unit->type) ? u_desc_format(unit->type) : lispnil;
    if (pieces == lispnil || pieces == nullptr) {
        unitbuf = apparent_side_phrase(side, apparent) + " ";
        // A self unit gets an extra word: an unnamed one with number 3 and type "city" that counts
        // as a capital reads "your capital 3rd city" to its owner.
        if (is_self_unit(unit)) {
            unitbuf += self_unit_is_capital(unit->type) ? "capital " : "leader ";
            if (unit->name != nullptr)
                unitbuf += unit->name;
            else if (unit->number > 0)
                unitbuf += ordinal(unit->number) + " " + type_name(unit->type);
            else
                unitbuf += type_name(unit->type);
        } else if (unit->name != nullptr) {
            unitbuf += std::string(type_name(unit->type)) + " " + unit->name;
        } else if (unit->number > 0) {
            unitbuf += ordinal(unit->number) + " " + type_name(unit->type);
        } else {
            unitbuf += type_name(unit->type);
        }
    } else {
        unitbuf.clear();
        // The module's list has no set length, so the loop stops once the text is past the limit,
        // and cut trims the rest. consp also ends it at a tail that is not a list.
        for (a_obj *rest = pieces; consp(rest) && unitbuf.size() <= MAXTEXT; rest = cdr(rest))
            unitbuf += described_piece(car(rest), side, unit, apparent);
    }
    cut(unitbuf);
    return unitbuf.c_str();
}

const char *short_unit_handle(a_unit *unit)
{
    if (unit == nullptr)
        return "???";
    // This handle names no side, so it needs no viewer. An empty name counts as no name here.
    if (unit->hp <= 0)
        unitbuf = format("dead #%d", unit->id);
    else if (present(unit->name))
        unitbuf = unit->name;
    else {
        unitbuf = unit->number > 0 ? ordinal(unit->number) + " " : std::string();
        // The short name is preferred, with the full type name in its place when it is null or
        // empty: number 2 and short name "inf" give "2nd inf".
        const char *short_name = is_unit_type(unit->type) ? u_short_name(unit->type) : nullptr;
        unitbuf += present(short_name) ? short_name : type_name(unit->type);
    }
    cut(unitbuf);
    return unitbuf.c_str();
}

const char *medium_long_unit_handle(a_unit *unit)
{
    if (unit == nullptr)
        return "???";
    if (unit->hp < 1) {
        unitbuf = format("dead #%d", unit->id);
        return unitbuf.c_str();
    }
    std::string type = type_name(unit->type);
    // Uses the adjective of the unit's own side with no article and no "your", so the text is the
    // same for every viewer: "French city Paris".
    unitbuf = std::string(side_adjective(unit->side)) + " ";
    if (is_self_unit(unit)) {
        unitbuf += self_unit_is_capital(unit->type) ? "capital " : "leader ";
        if (present(unit->name))
            unitbuf += unit->name;
        else if (unit->number > 0)
            unitbuf += ordinal(unit->number) + " " + type;
        else
            unitbuf += type;
    } else if (present(unit->name)) {
        unitbuf += type + " " + unit->name;
    } else if (unit->number > 0) {
        unitbuf += ordinal(unit->number) + " " + type;
    } else {
        unitbuf += type;
    }
    cut(unitbuf);
    return unitbuf.c_str();
}

char *name_or_number(a_unit *unit, char *buf, size_t size)
{
    // Stays empty for a null unit or one with neither name nor number, and the caller's buffer
    // then gets an empty text.
    std::string text;
    if (unit != nullptr && unit->name != nullptr)
        text = unit->name;
    else if (unit != nullptr && unit->number > 0)
        text = ordinal(unit->number);
    return copy_out(text, buf, size);
}

const char *past_unit_handle(a_side *side, a_pastunit *past)
{
    if (past == nullptr)
        return "???";
    // Tested before the comparison with the viewer, so that a null viewer and a past unit without
    // a side do not match as "your".
    if (past->side == nullptr)
        past_unitbuf = "the ";
    else if (past->side == side)
        past_unitbuf = "your ";
    else
        past_unitbuf = apparent_side_phrase(side, past->side) + " ";
    std::string type = type_name(past->type);
    if (past->name != nullptr)
        past_unitbuf += type + " " + past->name;
    else if (past->number > 0)
        past_unitbuf += ordinal(past->number) + " " + type;
    else
        past_unitbuf += type;
    cut(past_unitbuf);
    return past_unitbuf.c_str();
}

// ---- Small texts ----

const char *ordinal_suffix(int n)
{
    // The teens are exceptions in every hundred: 111 leaves 11 and takes "th", while 121 leaves
    // 21, passes on to its last digit 1 and takes "st".
    int last2 = n % 100;
    if (last2 == 11 || last2 == 12 || last2 == 13)
        return "th";
    // In C++ the remainder of a negative number is negative or zero, so negative numbers fall to
    // the default "th".
    switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

const char *plural_form(const char *noun)
{
    if (noun == nullptr) {
        run_warning("plural_form given NULL string");
        pluralbuf.clear();
        return pluralbuf.c_str();
    }
    size_t len = strlen(noun);
    // Nouns ending in "s", "h" or "se" are taken as their own plural, which suits names of
    // peoples: "French" and "Chinese" stay, "Gaul" becomes "Gauls".
    bool keep = (len >= 1 && (noun[len - 1] == 's' || noun[len - 1] == 'h'))
                || (len >= 2 && strcmp(noun + len - 2, "se") == 0);
    // At most 254 bytes are copied. If the added "s" makes 255, the cut below takes it off again.
    pluralbuf.assign(noun, len < MAXTEXT ? len : MAXTEXT);
    if (!keep)
        pluralbuf += 's';
    cut(pluralbuf);
    return pluralbuf.c_str();
}

namespace {
char upper(char c)
{
    // Only the ASCII letters a to z change. Unlike toupper this does not depend on the locale, and
    // the bytes of multi-byte characters pass through unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : c;
}
}  // namespace

char *capitalize(char *buf)
{
    if (buf != nullptr)
        buf[0] = upper(buf[0]);
    return buf;
}

char *all_capitals(char *buf)
{
    if (buf == nullptr)
        return buf;
    for (char *p = buf; *p != '\0'; ++p)
        *p = upper(*p);
    return buf;
}

void dice_desc(char *buf, size_t size, int value)
{
    std::string text;
    // A value that is not dice is printed as a plain number, so the dice fields are read only from
    // values that hold them. Count 2, size 6 and addend 3 give "2d6+3"; addend 0 gives "2d6".
    if (!is_dice(value))
        text = std::to_string(value);
    else if (dice_addend(value) == 0)
        text = format("%dd%d", dice_count(value), dice_size(value));
    else
        text = format("%dd%d+%d", dice_count(value), dice_size(value), dice_addend(value));
    copy_out(text, buf, size);
}

void record_missing_image(int kind, const char *name)
{
    if (kind < 0 || kind >= 4) {
        run_warning("Missing image of unknown kind %d", kind);
        return;
    }
    // Counted before the list is looked at, so the totals stay right after the list is full.
    ++missing_counts[kind];
    // Images a to g in turn give "a,b,c,d,e,...": five names, the dots for the sixth, and nothing
    // more for the seventh, which returns before missing_listed grows.
    if (missing_listed < 5) {
        if (missing_listed > 0)
            missing_list += ",";
        missing_list += or_empty(name);
    } else if (missing_listed == 5) {
        missing_list += ",...";
    } else {
        return;
    }
    ++missing_listed;
    cut(missing_list);
}

int missing_images(char *buf, size_t size)
{
    // Nothing is written to buf in this case, so callers must test the result before reading it.
    if (missing_listed == 0)
        return 0;
    // Each part brings its own leading space: three unit images and one terrain image named a to d
    // give " 3 unit images 1 terrain images - a,b,c,d".
    std::string text;
    if (missing_counts[0] > 0)
        text += format(" %d unit images", missing_counts[0]);
    if (missing_counts[2] > 0)
        text += format(" %d terrain images", missing_counts[2]);
    if (missing_counts[3] > 0)
        text += format(" %d emblems", missing_counts[3]);
    text += " - " + missing_list;
    cut(text);
    copy_out(text, buf, size);
    return 1;
}

// ---- Start-up and reset ----

void init_nlang()
{
    // Room for a whole text in each buffer, so that notices in play do not
    // allocate; a second call changes nothing.
    for (std::string *buf : {&noticebuf, &datelinebuf, &titlebuf, &pluralbuf})
        buf->reserve(BUFSIZE);
}

void reset_text()
{
    // Swapping with an empty temporary gives the memory back, where clear would usually keep it.
    // Pointers handed out earlier by the phrase functions are invalid from here on.
    for (std::string *buf :
         {&noticebuf, &datelinebuf, &titlebuf, &unitbuf, &past_unitbuf, &pluralbuf, &missing_list})
        std::string().swap(*buf);
    for (int &count : missing_counts)
        count = 0;
    // Must be reset together with missing_list: a count left above zero would start the next list
    // with a comma.
    missing_listed = 0;
}
