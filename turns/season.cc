// The year and the day: the part of the year and its season, the date text,
// the season's effect on action points, the sun's motion and the lighting
// of the area, and the key points of a temperature year.
#include "turns/season.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Entries key_points has room for.
int keypoint_room = 0;

// Copies the text into curdatestr, cut so that it fits with its
// terminator and never in the middle of a character of several bytes.
void set_date_text(const std::string &text)
{
    size_t n = text.size();
    if (n > sizeof curdatestr - 1) {
        n = sizeof curdatestr - 1;
        // Back up to the first byte of the character that would be split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    memcpy(curdatestr, text.data(), n);
    curdatestr[n] = '\0';
}

const char *lighting_word(int lighting)
{
    switch (lighting) {
    case 2: return "day";
    case 1: return "twilight";
    default: return "night";
    }
}

// The season whose (first last "name") entry holds the year part; the last
// one that does wins.  Entries of any other shape are passed over.
char *season_name_of(int yearpart)
{
    char *name = nullptr;
    for (a_obj *rest = g_season_names(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        if (!consp(entry) || !numberp(car(entry)) || !consp(cdr(entry))
            || !numberp(cadr(entry)) || !consp(cddr(entry)) || !stringp(caddr(entry)))
            continue;
        if (c_number(car(entry)) <= yearpart && yearpart <= c_number(cadr(entry)))
            name = c_string(caddr(entry));
    }
    return name;
}

// The sun moves only with a day of two turns or more over a world at least
// as wide as the area.
bool sun_moves()
{
    return world.day_length >= 2 && world.circumference >= area.width;
}

}  // namespace

// ---- Year and date ----

void update_season_and_date()
{
    curseasonname = nullptr;
    if (world.year_length <= 1) {
        curyearpart = 0;
    } else {
        curyearpart = static_cast<int>((int64_t{g_initial_year_part()} + g_turn())
                                       % world.year_length);
        curseasonname = season_name_of(curyearpart);
    }
    std::string text = absolute_date_string(g_turn());
    if (curseasonname != nullptr)
        text.append(" (").append(curseasonname).append(")");
    if (area_lighting >= 0)
        text.append(" (").append(lighting_word(area_lighting)).append(")");
    set_date_text(text);
}

int season_acp_effect(int u)
{
    if (curyearpart < 0)
        update_season_and_date();
    if (u < 0 || u >= numutypes)
        return 100;
    int percent = 100;
    if (interpolate_in_list(curyearpart, u_acp_season_effect(u), &percent) != 0)
        return 100;
    return percent;
}

// ---- The sun ----

void compute_sun_position(int turn)
{
    int length = world.day_length;
    if (length == 0) {
        daynight = 1;
        sunx = area.sun_x;
        suny = area.sun_y;
    } else if (length == 1) {
        daynight = 0;
    } else if (length >= 2) {
        daynight = 1;
        if (sun_moves()) {
            lastsunx = sunx;
            lastsuny = suny;
            // A day of L hundredths of a turn; the products are taken wide,
            // since a day and a world of module-given size may pass 64 bits.
            using wide = __int128;
            int64_t whole = int64_t{length} * 100;
            int64_t d = (int64_t{turn} * 100 + g_initial_day_part()) % whole;
            if (d < 0)
                d += whole;
            sunx = saturated<int>(
                static_cast<int64_t>(wide{d} * world.circumference / whole) + area.sun_x);
            // The sun's row swings T rows either side of the sun cell's row,
            // climbing in the first half of the day and falling in the second;
            // the swing term stays below 4 T, so the row fits 64 bits.
            int64_t tilt = int64_t{world.circumference / 4} * world.axial_tilt / 90;
            int64_t half = whole / 2;
            int64_t row;
            if (d < half)
                row = (area.sun_y - tilt) + static_cast<int64_t>(wide{d} * 2 * tilt / half);
            else
                row = (area.sun_y + tilt) - static_cast<int64_t>(wide{d - half} * 2 * tilt / half);
            suny = saturated<int>(row - area.latitude);
        }
    }
    if (daynight && Debug)
        debug_printf("Sun is now at %d,%d\n", sunx, suny);
}

void run_sun()
{
    compute_sun_position(g_turn());
    if (!sun_moves())
        return;
    int old_lighting = area_lighting;
    bool first = true, redrawn = false;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            int now = cell_lighting_with_sun_at(x, y, sunx, suny);
            if (first) {
                area_lighting = now;
                first = false;
            } else if (now != area_lighting) {
                area_lighting = -1;
            }
            if (!redrawn && cell_lighting_with_sun_at(x, y, lastsunx, lastsuny) != now) {
                // Vision depends on the light: every side's coverage is
                // rebuilt, and the whole map redrawn rather than cell by cell.
                redrawn = true;
                suppress_update_cell_display = 1;
                really_reset_coverage();
                suppress_update_cell_display = 0;
                for (a_side *side = sidelist; side != nullptr; side = side->next)
                    update_area_display(side);
            }
        }
    }
    if (area_lighting < 0)
        return;
    update_season_and_date();
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        update_turn_display(side, 1);
    if (area_lighting == old_lighting)
        return;
    if (area_lighting == 0)
        notify_all("Night has fallen.");
    else if (area_lighting == 1)
        notify_all("Twilight.");
    else
        notify_all("The sun is up.");
}

// ---- Key points ----

void update_key_points(int yearpart)
{
    a_obj *cycle = area.temperature_year_cycle;
    int n = cycle != nullptr ? length(cycle) : 0;
    numkeypoints = n;
    if (n <= 0)
        return;
    if (key_points == nullptr || n > keypoint_room) {
        free(key_points);
        key_points = static_cast<a_key_point *>(xmalloc(sizeof(a_key_point) * n));
        keypoint_room = n;
    }
    int i = 0;
    for (a_obj *rest = cycle; consp(rest) && i < n; rest = cdr(rest), ++i) {
        a_key_point &point = key_points[i];
        a_obj *entry = car(rest);
        a_obj *pairs = lispnil;
        if (consp(entry)) {
            a_obj *cell = car(entry);
            if (consp(cell) && numberp(car(cell)) && consp(cdr(cell)) && numberp(cadr(cell))) {
                point.x = c_number(car(cell));
                point.y = c_number(cadr(cell));
            }
            pairs = cdr(entry);
        }
        int temp = 0;
        if (interpolate_in_list(yearpart, pairs, &temp) != 0) {
            run_warning("Year part %d not within range of temp_year list", yearpart);
            temp = 0;
        }
        point.temp = temp;
    }
}

int key_point_temperature(int x, int y)
{
    if (numkeypoints <= 0 || key_points == nullptr)
        return 0;
    if (numkeypoints == 1)
        return key_points[0].temp;
    int nearest = 0, second = -1;
    int dnearest = distance(x, y, key_points[0].x, key_points[0].y), dsecond = 0;
    for (int i = 1; i < numkeypoints; ++i) {
        int d = distance(x, y, key_points[i].x, key_points[i].y);
        if (d < dnearest) {
            second = nearest;
            dsecond = dnearest;
            nearest = i;
            dnearest = d;
        } else if (second < 0 || d < dsecond) {
            second = i;
            dsecond = d;
        }
    }
    int64_t sum = int64_t{dnearest} + dsecond;
    // Two points on the asked cell: it takes the nearest one's temperature.
    if (sum == 0)
        return key_points[nearest].temp;
    int64_t weighed = int64_t{key_points[second].temp} * dnearest
                      + int64_t{key_points[nearest].temp} * dsecond;
    return static_cast<int>(weighed / sum);
}

void reset_season()
{
    keypoint_room = 0;
}
