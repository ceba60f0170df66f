// The calendar: how turns are named (numbered, or dates that step by
// seconds up to years, with up to 20 stretches), the date text of a turn,
// date texts read back, and the turns between two dates.
//
// The calendar is read from the game's "calendar" on first use and kept for
// the run, as is the era flag once a year before 0 was shown; reset_calendar
// forgets both.  Date texts come from modules and saved games: they are read
// by a small reader of their own whose numbers saturate at the int32 range,
// and every sum over them is made in 64 bits, held to the int64 range.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/read.h"
#include "text/nlang.h"

namespace {

enum calendar_kind { CAL_UNSET, CAL_NUMBER, CAL_USUAL };

// Step kinds, in the order of their names.
enum step_kind { STEP_SECOND, STEP_MINUTE, STEP_HOUR, STEP_DAY, STEP_WEEK, STEP_MONTH,
                 STEP_SEASON, STEP_YEAR };
const char *const step_names[] = {"second", "minute", "hour",   "day",
                                  "week",   "month",  "season", "year"};

// The table holds this many steps; the rest of a longer calendar is ignored.
constexpr size_t MAXDATESTEPS = 20;

struct a_date_step {
    int first = 0;  // turn indices from 0 for turn 1
    int last = 0;
    int kind = STEP_DAY;
    int count = 1;  // step units per turn
};

struct a_date {
    int32_t second = 0, minute = 0, hour = 0;
    int32_t day = 0;    // of the month, from 0
    int32_t month = 0;  // 0-11
    int32_t year = 0;
};

const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char *const season_names[4] = {"Win", "Spr", "Sum", "Aut"};

struct a_calendar {
    calendar_kind kind = CAL_UNSET;
    std::string turn_name;
    std::vector<a_date_step> steps;
    a_date initial;
    bool initial_read = false;
    // Set once a year before 0 has been shown.
    bool era = false;
    std::string datebuf;
};

a_calendar cal;

// ---- 64-bit sums held to the range, symmetric so that |x| fits ----

constexpr int64_t BIG = std::numeric_limits<int64_t>::max();

int64_t held(int64_t v) { return v < -BIG ? -BIG : v; }

int64_t add(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return a < 0 ? -BIG : BIG;
    return held(r);
}

int64_t mul(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? -BIG : BIG;
    return held(r);
}

int64_t sub(int64_t a, int64_t b) { return add(a, -held(b)); }

// ---- Reading date texts ----

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// What a pattern read: its numbers and words in order.
struct scanned {
    std::vector<int32_t> numbers;
    std::vector<std::string> words;
    int fields = 0;
};

// Reads text by a pattern of "%d" (a signed decimal number after optional
// blanks), "%s" (a word of non-blanks after optional blanks), blanks
// (any number of blanks, none included) and other characters (matched
// exactly), as far as it matches; answers the fields read.
scanned scan(const char *text, const char *pattern)
{
    scanned out;
    const char *p = text;
    for (const char *f = pattern; *f != '\0'; ++f) {
        if (blank(*f)) {
            while (blank(*p))
                ++p;
        } else if (f[0] == '%' && f[1] == 'd') {
            ++f;
            while (blank(*p))
                ++p;
            const char *q = p;
            bool negative = false;
            if (*q == '+' || *q == '-')
                negative = *q++ == '-';
            if (!digit(*q))
                return out;
            int64_t value = 0;
            for (; digit(*q); ++q)
                value = std::min<int64_t>(value * 10 + (*q - '0'), int64_t{1} << 32);
            out.numbers.push_back(saturated<int32_t>(negative ? -value : value));
            ++out.fields;
            p = q;
        } else if (f[0] == '%' && f[1] == 's') {
            ++f;
            while (blank(*p))
                ++p;
            const char *q = p;
            while (*q != '\0' && !blank(*q))
                ++q;
            if (q == p)
                return out;
            out.words.emplace_back(p, q);
            ++out.fields;
            p = q;
        } else if (*p == *f) {
            ++p;
        } else {
            return out;
        }
    }
    return out;
}

// What each field of a pattern fills.
enum date_field { F_SECOND, F_MINUTE, F_HOUR, F_DAY, F_MONTH, F_SEASON, F_YEAR };

struct date_pattern {
    const char *pattern;
    std::vector<date_field> fields;
};

// The patterns by the kind of the first step, tried in order.
const std::vector<date_pattern> &patterns_of(int kind)
{
    static const std::vector<date_pattern> by_kind[] = {
        {{"%d:%d:%d %d %s %d", {F_SECOND, F_MINUTE, F_HOUR, F_DAY, F_MONTH, F_YEAR}},
         {"%d:%d:%d", {F_SECOND, F_MINUTE, F_HOUR}}},
        {{"%d:%d %d %s %d", {F_MINUTE, F_HOUR, F_DAY, F_MONTH, F_YEAR}},
         {"%d:%d", {F_MINUTE, F_HOUR}}},
        {{"%d:00 %d %s %d", {F_HOUR, F_DAY, F_MONTH, F_YEAR}},
         {"%d %d %s %d", {F_HOUR, F_DAY, F_MONTH, F_YEAR}}},
        {{"%d %s %d", {F_DAY, F_MONTH, F_YEAR}}},
        {{"%d %s %d", {F_DAY, F_MONTH, F_YEAR}}},
        {{"%s %d", {F_MONTH, F_YEAR}}},
        {{"%s %d", {F_SEASON, F_YEAR}}},
        {{"%d", {F_YEAR}}},
    };
    return by_kind[kind >= 0 && kind <= STEP_YEAR ? kind : STEP_DAY];
}

// The index of word among names, or -1.
int name_index(const std::string &word, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i)
        if (word == names[i])
            return i;
    return -1;
}

// A word as a warning quotes it.
std::string quoted(const std::string &word) { return word.substr(0, BUFSIZE - 1); }

a_date parse_date(const char *text)
{
    a_date date;
    if (text == nullptr || text[0] == '\0')
        return date;
    int kind = cal.steps.empty() ? STEP_DAY : cal.steps[0].kind;
    for (const date_pattern &pattern : patterns_of(kind)) {
        scanned got = scan(text, pattern.pattern);
        if (got.fields != static_cast<int>(pattern.fields.size()))
            continue;
        size_t number = 0, word = 0;
        for (date_field field : pattern.fields) {
            if (field == F_MONTH || field == F_SEASON) {
                const std::string &name = got.words[word++];
                if (field == F_MONTH) {
                    int m = name_index(name, month_names, 12);
                    if (m < 0)
                        init_warning("\"%s\" not a recognized month name", quoted(name).c_str());
                    date.month = m < 0 ? 0 : m;
                } else {
                    int s = name_index(name, season_names, 4);
                    if (s < 0)
                        init_warning("\"%s\" not a recognized season name", quoted(name).c_str());
                    date.month = s < 0 ? 0 : s * 3;
                }
                continue;
            }
            int32_t value = got.numbers[number++];
            switch (field) {
            case F_SECOND: date.second = value; break;
            case F_MINUTE: date.minute = value; break;
            case F_HOUR: date.hour = value; break;
            case F_DAY: date.day = saturated<int32_t>(int64_t{value} - 1); break;
            default: date.year = value; break;
            }
        }
        return date;
    }
    init_warning("\"%s\" is a badly formatted date", text);
    return date;
}

// ---- Setting up the calendar ----

bool symbol_named(a_obj *obj, const char *name)
{
    return obj != nullptr && symbolp(obj) && strcmp(c_string(obj), name) == 0;
}

// A step: [first [last]] kind [count].
a_date_step read_step(a_obj *form)
{
    a_date_step step;
    if (!consp(form))
        form = cons(form, lispnil);
    if (numberp(car(form))) {
        step.first = c_number(car(form));
        form = cdr(form);
        if (numberp(car(form))) {
            step.last = c_number(car(form));
            form = cdr(form);
        }
    }
    if (symbolp(car(form))) {
        const char *name = c_string(car(form));
        int kind = -1;
        for (int i = 0; i <= STEP_YEAR; ++i)
            if (strcmp(name, step_names[i]) == 0)
                kind = i;
        if (kind < 0)
            init_warning("\"%s\" not a known date step name", name);
        step.kind = kind < 0 ? STEP_DAY : kind;
        form = cdr(form);
    }
    if (numberp(car(form)))
        step.count = c_number(car(form));
    if (step.count == 0) {
        // turns_between divides by it.
        init_warning("Date step count 0, using 1");
        step.count = 1;
    }
    return step;
}

void add_step(const a_date_step &step, bool *warned)
{
    if (cal.steps.size() < MAXDATESTEPS) {
        cal.steps.push_back(step);
    } else if (!*warned) {
        init_warning("More than 20 date steps, ignoring the rest");
        *warned = true;
    }
}

void set_up_calendar()
{
    if (cal.kind != CAL_UNSET)
        return;
    cal.turn_name = "Turn";
    a_obj *form = g_calendar();
    if (form == nullptr || form == lispnil) {
        cal.kind = CAL_NUMBER;
    } else if (consp(form) && symbol_named(car(form), keyword_name(K_NUMBER))) {
        cal.kind = CAL_NUMBER;
        if (stringp(cadr(form)))
            if (const char *name = c_string(cadr(form)))
                cal.turn_name = name;
    } else if (consp(form) && symbol_named(car(form), keyword_name(K_USUAL))) {
        cal.kind = CAL_USUAL;
        a_obj *second = cadr(form);
        bool warned = false;
        if (symbolp(second)) {
            add_step(read_step(cdr(form)), &warned);
        } else if (consp(second)) {
            for (a_obj *rest = cdr(form); consp(rest); rest = cdr(rest))
                add_step(read_step(car(rest)), &warned);
        } else {
            init_warning("No name for date step type, substituting `day'");
            add_step(a_date_step{}, &warned);
        }
    } else {
        init_error("Bad calendar type");
    }
    const char *date = g_initial_date();
    if (cal.kind == CAL_USUAL && date != nullptr && date[0] != '\0') {
        cal.initial = parse_date(date);
        cal.initial_read = true;
    }
}

// ---- Date texts ----

const a_date_step &step_of_turn(int64_t t, size_t *index)
{
    for (size_t i = 0; i < cal.steps.size(); ++i) {
        if (cal.steps[i].first <= t && cal.steps[i].last >= t) {
            *index = i;
            return cal.steps[i];
        }
    }
    *index = cal.steps.size() - 1;
    return cal.steps.back();
}

int64_t days_before_month(int month)
{
    int64_t days = 0;
    for (int m = 0; m < month && m < 12; ++m)
        days += month_days[m];
    return days;
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// The text of the date days after 1 Jan of the initial year; the year is
// answered for the era.
std::string day_text(int64_t days, int64_t *year)
{
    *year = add(cal.initial.year, days / 365);
    int64_t rest = days % 365;
    int month = 0;
    while (month < 11 && rest >= month_days[month])
        rest -= month_days[month++];
    char buf[80];
    snprintf(buf, sizeof buf, "%2lld %s %lld", static_cast<long long>(rest + 1), month_names[month],
             static_cast<long long>(magnitude(*year)));
    return buf;
}

std::string usual_date_text(int turn)
{
    int64_t t = int64_t{turn} - 1;
    size_t index = 0;
    const a_date_step &step = step_of_turn(t, &index);
    int64_t n = mul(t, step.count);
    if (!cal.initial_read) {
        cal.initial = parse_date(g_initial_date());
        cal.initial_read = true;
    }
    const a_date &init = cal.initial;
    char buf[120];
    int64_t year = 0;
    std::string text;
    switch (step.kind) {
    case STEP_SECOND:
        snprintf(buf, sizeof buf, "%lld:%lld", static_cast<long long>(n / 60),
                 static_cast<long long>(n % 60));
        text = buf;
        break;
    case STEP_MINUTE:
        snprintf(buf, sizeof buf, "%lld:%lld", static_cast<long long>(add(n / 60, init.hour)),
                 static_cast<long long>(n % 60));
        text = buf;
        break;
    case STEP_HOUR: {
        int64_t h = add(n, init.hour);
        int64_t days = add(add(h / 24, init.day), days_before_month(init.month));
        snprintf(buf, sizeof buf, "%lld:00 ", static_cast<long long>(h % 24));
        text = buf + day_text(days, &year);
        break;
    }
    case STEP_WEEK:
    case STEP_DAY: {
        int64_t steps = step.kind == STEP_WEEK ? mul(n, 7) : n;
        text = day_text(add(add(steps, init.day), days_before_month(init.month)), &year);
        break;
    }
    case STEP_MONTH: {
        int64_t m = add(n, init.month);
        year = add(init.year, m / 12);
        snprintf(buf, sizeof buf, "%s %lld", month_names[(m % 12 + 12) % 12],
                 static_cast<long long>(magnitude(year)));
        text = buf;
        break;
    }
    case STEP_SEASON:
        year = add(init.year, n / 4);
        snprintf(buf, sizeof buf, "%s %lld", season_names[(n % 4 + 4) % 4],
                 static_cast<long long>(magnitude(year)));
        text = buf;
        break;
    default:
        year = init.year;
        for (size_t i = 0; i < index; ++i)
            year = add(year, mul(sub(cal.steps[i].last, cal.steps[i].first), cal.steps[i].count));
        year = add(year, mul(sub(t, step.first), step.count));
        snprintf(buf, sizeof buf, "%lld", static_cast<long long>(magnitude(year)));
        text = buf;
        break;
    }
    if (year < 0) {
        text += " BC";
        cal.era = true;
    } else if (cal.era) {
        text += " AD";
    }
    return text;
}

// A date text of the number calendar read as a number, 0 when it is none.
int64_t number_of(const char *text)
{
    if (text == nullptr)
        return 0;
    scanned got = scan(text, "%d");
    return got.fields == 1 ? got.numbers[0] : 0;
}

}  // namespace

const char *absolute_date_string(int turn)
{
    set_up_calendar();
    if (cal.kind == CAL_NUMBER) {
        char buf[24];
        snprintf(buf, sizeof buf, "%4d", turn);
        cal.datebuf = cal.turn_name + buf;
    } else if (turn < 1) {
        return "pregame";
    } else {
        cal.datebuf = usual_date_text(turn);
    }
    if (cal.datebuf.size() > BUFSIZE - 1)
        cal.datebuf.resize(BUFSIZE - 1);
    return cal.datebuf.c_str();
}

void set_initial_date(const char *date)
{
    set_up_calendar();
    const char *text = date != nullptr ? date : "";
    if (cal.kind == CAL_USUAL) {
        cal.initial = parse_date(text);
        cal.initial_read = true;
    }
    // Kept with the game, so that a saved game keeps the date drawn for it.
    set_g_initial_date(copy_game_text(text));
}

int turns_between(const char *date1, const char *date2)
{
    set_up_calendar();
    if (cal.kind == CAL_NUMBER)
        return saturated<int>(number_of(date2) - number_of(date1));
    a_date a = parse_date(date1);
    a_date b = parse_date(date2);
    if (cal.steps.size() > 1)
        return 1;
    int64_t c = cal.steps[0].count;
    int64_t years = int64_t{b.year} - a.year;
    int64_t months = add(mul(years, 12), int64_t{b.month} - a.month);
    int64_t days = add(mul(months, 30), int64_t{b.day} - a.day);
    int64_t hours = add(mul(days, 24), int64_t{b.hour} - a.hour);
    int64_t n = 0;
    switch (cal.steps[0].kind) {
    case STEP_YEAR: n = years; break;
    case STEP_MONTH:
    case STEP_SEASON: n = months; break;
    case STEP_DAY: n = days; break;
    case STEP_WEEK: n = add(days, 6) / 7; break;
    default: n = hours; break;
    }
    return saturated<int>(n / c);
}

void reset_calendar()
{
    cal.kind = CAL_UNSET;
    std::string().swap(cal.turn_name);
    std::vector<a_date_step>().swap(cal.steps);
    cal.initial = a_date{};
    cal.initial_read = false;
    cal.era = false;
    std::string().swap(cal.datebuf);
}
