// The families of the image library and the files that hold them.
//
// Every picture is drawn here from the tables below: terrain textures from
// a seeded generator, hexagon outlines, border and connection pieces from
// the map's geometry, and unit, emblem, material, cursor and blast pictures
// from lists of shapes on a 32-unit design grid.  Each family names its
// pictures by cut-outs of "std" sheets (cells framed by 2-pixel lines of the
// key colour, which the top row therefore lists as the only transparent
// colour).
#include "tools/mkimages/library.h"

#include <cstdio>
#include <functional>
#include <map>

#include "tools/mkimages/draw.h"
#include "tools/mkimages/font.h"
#include "tools/mkimages/geometry.h"

namespace mkimages {

namespace {

constexpr color dark_line = {40, 35, 30};
constexpr color white = {255, 255, 255};

std::string size_name(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string file_clause(const std::string &file, int col, int row)
{
    return "(file \"" + file + "\" std " + std::to_string(col) + " " + std::to_string(row) + ")";
}

// What the families and their files gather while they are drawn.
struct library_builder {
    std::vector<sheet> sheets;
    // Family files in order, each with its families in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    std::map<std::string, std::vector<std::string>> clauses;

    void family(const std::string &file, const std::string &name)
    {
        if (files.empty() || files.back().first != file)
            files.push_back({file, {}});
        files.back().second.push_back(name);
    }
    void clause(const std::string &name, const std::string &text)
    {
        clauses[name].push_back(text);
    }
};

// ---- Terrain ----

using texture_fn = void (*)(canvas &c, generator &g);

// Elements scattered over the box: one for every `area` pixels.
int count_for(const canvas &c, int area) { return c.w * c.h / area + 1; }

void sea_texture(canvas &c, generator &g)
{
    int len = c.w / 8 > 2 ? c.w / 8 : 2;
    for (int n = count_for(c, 70); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.pixel_line(x - len / 2, y, x + len / 2, y, {40, 100, 200});
        c.set(x + len / 2 + 1, y - 1, {40, 100, 200});
    }
}

void plains_texture(canvas &c, generator &g)
{
    for (int n = count_for(c, 45); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.set(x, y, {90, 160, 60});
        c.set(x - 1, y - 1, {90, 160, 60});
        c.set(x + 1, y - 1, {90, 160, 60});
    }
}

void desert_texture(canvas &c, generator &g)
{
    for (int n = count_for(c, 22); n > 0; --n)
        c.set(g.below(c.w), g.below(c.h), {200, 175, 105});
    int len = c.w / 6 > 2 ? c.w / 6 : 2;
    for (int n = count_for(c, 400); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.pixel_line(x, y, x + len, y - len / 3, {205, 180, 110});
    }
}

void forest_texture(canvas &c, generator &g)
{
    int r = c.w / 14 > 1 ? c.w / 14 : 1;
    for (int n = count_for(c, r * r * 7 + 8); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.disc(x, y, r, {20, 80, 30});
        c.set(x - r / 2, y - r / 2, {60, 145, 60});
    }
}

void hills_texture(canvas &c, generator &g)
{
    int r = c.w / 8 > 2 ? c.w / 8 : 2;
    for (int n = count_for(c, r * r * 8); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.pixel_line(x - r, y, x, y - r / 2, {115, 95, 60});
        c.pixel_line(x, y - r / 2, x + r, y, {115, 95, 60});
    }
}

void mountains_texture(canvas &c, generator &g)
{
    int r = c.w / 7 > 2 ? c.w / 7 : 2;
    for (int n = count_for(c, r * r * 6); n > 0; --n) {
        int x = g.below(c.w), y = g.below(c.h);
        c.poly({{x, y - r}, {x + r, y + r / 2}, {x - r, y + r / 2}}, {95, 95, 95});
        c.poly({{x, y - r}, {x + r / 3, y - r / 2}, {x - r / 3, y - r / 2}}, {235, 235, 235});
    }
}

struct terrain_def {
    const char *name;
    color base;  // also the family's 1x1 colour
    texture_fn texture;
};

const terrain_def terrains[] = {
    {"std-sea", {0, 64, 160}, sea_texture},
    {"std-plains", {120, 190, 80}, plains_texture},
    {"std-desert", {225, 205, 130}, desert_texture},
    {"std-forest", {30, 110, 45}, forest_texture},
    {"std-hills", {150, 130, 85}, hills_texture},
    {"std-mountains", {140, 140, 140}, mountains_texture},
};
constexpr int num_terrains = sizeof terrains / sizeof terrains[0];

std::vector<point> hexagon(int p)
{
    std::vector<point> out;
    for (int i = 0; i < 6; ++i)
        out.push_back({bsx[p][i], bsy[p][i]});
    return out;
}

canvas terrain_picture(int t, int p, int variant)
{
    canvas c(hws[p], hhs[p]);
    c.rect(0, 0, c.w, c.h, terrains[t].base);
    generator g(2654435761u * (uint32_t)(t + 1) + 40503u * (uint32_t)p + 977u * (uint32_t)variant);
    terrains[t].texture(c, g);
    c.keep_inside(hexagon(p));
    return c;
}

// The hexagon outline, its corners clamped into the box; the second width
// is the outline of the corners moved one pixel inwards.
canvas hexagon_outline(int p, int width)
{
    canvas c(hws[p], hhs[p]);
    static const int inward[6][2] = {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {1, -1}, {1, 1}};
    for (int k = 0; k < width; ++k) {
        point corner[6];
        for (int i = 0; i < 6; ++i) {
            int x = bsx[p][i] < c.w - 1 ? bsx[p][i] : c.w - 1;
            int y = bsy[p][i] < c.h - 1 ? bsy[p][i] : c.h - 1;
            corner[i] = {x + k * inward[i][0], y + k * inward[i][1]};
        }
        for (int i = 0; i < 6; ++i)
            c.pixel_line(corner[i].x, corner[i].y, corner[(i + 1) % 6].x, corner[(i + 1) % 6].y,
                         white);
    }
    return c;
}

void add_terrain(library_builder &b)
{
    const std::string file = "std-terrain.imf";
    for (int t = 0; t < num_terrains; ++t) {
        b.family(file, terrains[t].name);
        const color &c = terrains[t].base;
        b.clause(terrains[t].name, "((1 1) " + std::to_string(c.r) + " " + std::to_string(c.g) +
                                       " " + std::to_string(c.b) + ")");
    }
    for (int p = 3; p <= 7; ++p) {
        int w = hws[p], h = hhs[p], variants = p == 3 ? 1 : 4;
        sheet s("terrain-" + size_name(w, h) + ".gif", variants, num_terrains + 2, w, h);
        for (int t = 0; t < num_terrains; ++t) {
            for (int v = 0; v < variants; ++v)
                s.put(v, t, terrain_picture(t, p, v));
            std::string clause = "((" + std::to_string(w) + " " + std::to_string(h) + ")";
            if (variants > 1)
                clause += " (x " + std::to_string(variants) + " " + std::to_string(w + 2) + " 0)";
            b.clause(terrains[t].name, clause + " " + file_clause(s.name, 0, t) + ")");
        }
        for (int k = 1; k <= 2; ++k) {
            s.put(0, num_terrains + k - 1, hexagon_outline(p, k));
            b.clause("hexagon-w" + std::to_string(k), "((" + std::to_string(w) + " " +
                                                          std::to_string(h) + ") " +
                                                          file_clause(s.name, 0, num_terrains + k - 1) +
                                                          ")");
        }
        b.sheets.push_back(s);
    }
}

// The size the isometric view asks each terrain family for at power p, of
// the flat cell's box there.
an_iso_terrain_size iso_size(int p) { return iso_terrain_size(hws[p], hhs[p]); }

canvas iso_terrain_picture(int t, int p, int variant)
{
    const an_iso_terrain_size size = iso_size(p);
    int w = size.width, h = size.height, top = size.lift;
    canvas c(w, h);
    c.rect(0, top, w, h, terrains[t].base);
    generator g(2246822519u * (uint32_t)(t + 1) + 3266489917u * (uint32_t)p +
                668265263u * (uint32_t)variant);
    terrains[t].texture(c, g);
    // Corners on the picture's edges, so that neighbours meet without a gap.
    int mid = (top + h) / 2, quarter = w / 4;
    c.keep_inside({{0, mid}, {quarter, top}, {w - quarter, top}, {w, mid}, {w - quarter, h},
                   {quarter, h}});
    return c;
}

void add_iso_terrain(library_builder &b)
{
    for (int p = 3; p <= 7; ++p) {
        const an_iso_terrain_size size = iso_size(p);
        int w = size.width, h = size.height, variants = p == 3 ? 1 : 4;
        sheet s("terrain-" + size_name(w, h) + ".gif", variants, num_terrains, w, h);
        for (int t = 0; t < num_terrains; ++t) {
            for (int v = 0; v < variants; ++v)
                s.put(v, t, iso_terrain_picture(t, p, v));
            std::string clause = "((" + std::to_string(w) + " " + std::to_string(h) + ")";
            if (variants > 1)
                clause += " (x " + std::to_string(variants) + " " + std::to_string(w + 2) + " 0)";
            b.clause(terrains[t].name, clause + " " + file_clause(s.name, 0, t) + ")");
        }
        b.sheets.push_back(s);
    }
}

// Border pieces: subimage i draws the halves of the sides that meet at one
// corner, the top corner (4-7, 12-15) or the upper left one (0-3, 8-11).
canvas border_piece(int p, int i)
{
    int cw = hws[p], h = hhs[p], hs = halfsides[p], wd = bwid[p];
    canvas c(cw, h);
    const color river = {40, 100, 220};
    auto half = [&](int x0, int y0, int x1, int y1) {
        c.line(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2, wd, river);
    };
    bool top = (i & 4) != 0;
    int flags = (i & 3) | (i >= 8 ? 4 : 0);
    if (top) {
        int x = cw / 2, y = hs;
        if (flags & 1)
            c.line(x, y, x, 0, wd, river);
        if (flags & 2)
            half(x, y, cw, hs + bsy[p][1]);
        if (flags & 4)
            half(x, y, 0, hs + bsy[p][5]);
    } else {
        int x = cw / 2, y = hs + bsy[p][5];
        if (flags & 1)
            c.line(x, y, x, y + hs, wd, river);
        if (flags & 2)
            half(x, y, cw, hs);
        if (flags & 4)
            half(x, y, 0, hs);
    }
    for (int y = border_rows(h); y < h; ++y)
        for (int x = 0; x < cw; ++x)
            c.clear(x, y);
    return c;
}

canvas connection_piece(int p, int bits)
{
    int cw = hws[p], ch = hhs[p];
    canvas c(cw, ch);
    for (int d = 0; d < 6; ++d)
        if (bits & (1 << d))
            c.line(cw / 2, ch / 2, cw / 2 + lsx[p][d], ch / 2 + lsy[p][d], cwid[p],
                   {150, 100, 50});
    return c;
}

// Transition pieces: variant i / 4 of kind i % 4, a dotted band along the
// top of the hexagon that deepens with the kind.
canvas transition_piece(int p, int i)
{
    int w = hws[p], h = hhs[p], v = i / 4, kind = i % 4;
    canvas c(w, h);
    for (int y = 0; y < (kind + 1) * h / 5; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y + v) % 2 == 0)
                c.set(x, y, {64, 64, 64});
    c.keep_inside(hexagon(p));
    return c;
}

void add_aux_terrain(library_builder &b)
{
    const std::string file = "std-terrain.imf";
    b.family(file, "std-river");
    b.family(file, "std-road");
    for (int p = 4; p <= 6; ++p) {
        int w = hws[p], h = hhs[p], hp = border_rows(h);
        std::string size = "((" + std::to_string(w) + " " + std::to_string(h);
        sheet river = sheet::block("river-" + size_name(w, h) + ".gif", 4 * w, 3 * hp + h);
        for (int i = 0; i < 16; ++i)
            river.put_at(2 + (i % 4) * w, 2 + (i / 4) * hp, border_piece(p, i));
        b.clause("std-river", size + " border) " + file_clause(river.name, 0, 0) + ")");
        b.sheets.push_back(river);

        sheet road("road-" + size_name(w, h) + ".gif", 8, 8, w, h);
        for (int i = 0; i < 64; ++i)
            road.put(i % 8, i / 8, connection_piece(p, i));
        b.clause("std-road", size + " connection) " + file_clause(road.name, 0, 0) + ")");
        b.sheets.push_back(road);
    }
}

// ---- Pictures from shapes ----

using drawing = std::function<void(canvas &)>;

struct picture_def {
    const char *name;
    drawing draw;
};

constexpr color khaki = {190, 170, 110}, olive = {150, 150, 90}, sand = {205, 165, 85},
                sky = {180, 200, 230}, steel = {170, 175, 190}, hull = {160, 165, 175},
                deck = {200, 200, 205}, stone = {205, 195, 170}, brick = {170, 80, 60},
                glass = {60, 70, 90};

const picture_def units[] = {
    {"std-infantry",
     [](canvas &c) {
         c.disc(10, 7, 4, khaki);
         c.rect(6, 11, 15, 21, khaki);
         c.line(8, 21, 6, 30, 3, khaki);
         c.line(13, 21, 15, 30, 3, khaki);
         c.line(14, 14, 18, 18, 2, khaki);
         c.line(16, 18, 29, 18, 2, {90, 70, 50});
     }},
    {"std-armor",
     [](canvas &c) {
         c.poly({{2, 18}, {30, 18}, {27, 28}, {5, 28}}, olive);
         c.rect(6, 12, 17, 18, olive);
         c.line(16, 16, 30, 16, 2, olive);
         for (int x = 8; x <= 24; x += 5)
             c.disc(x, 24, 2, {70, 70, 50});
     }},
    {"std-engineer",
     [](canvas &c) {
         c.disc(10, 7, 4, sand);
         c.rect(6, 11, 15, 21, sand);
         c.line(8, 21, 6, 30, 3, sand);
         c.line(13, 21, 15, 30, 3, sand);
         c.line(14, 14, 22, 20, 2, sand);
         c.line(18, 16, 24, 26, 2, {110, 80, 50});
         c.poly({{21, 25}, {28, 25}, {27, 31}, {22, 31}}, {150, 150, 160});
     }},
    {"std-fighter",
     [](canvas &c) {
         c.line(3, 20, 29, 20, 4, sky);
         c.poly({{10, 20}, {20, 20}, {14, 28}, {8, 28}}, sky);
         c.poly({{3, 20}, {3, 11}, {9, 20}}, sky);
         c.disc(22, 18, 2, glass);
     }},
    {"std-bomber",
     [](canvas &c) {
         c.line(2, 20, 30, 20, 6, steel);
         c.poly({{9, 22}, {22, 22}, {16, 31}, {7, 31}}, steel);
         c.poly({{2, 19}, {2, 8}, {10, 19}}, steel);
         c.disc(24, 19, 2, glass);
         c.disc(13, 26, 2, {70, 70, 80});
     }},
    {"std-transport",
     [](canvas &c) {
         c.poly({{1, 20}, {31, 20}, {27, 28}, {5, 28}}, hull);
         c.rect(4, 12, 16, 20, deck);
         c.rect(7, 6, 11, 12, {60, 60, 60});
         c.rect(18, 16, 29, 20, {150, 110, 70});
     }},
    {"std-destroyer",
     [](canvas &c) {
         c.poly({{1, 21}, {31, 19}, {28, 26}, {4, 26}}, hull);
         c.rect(6, 14, 15, 21, deck);
         c.line(10, 7, 10, 14, 2, {60, 60, 60});
         c.line(18, 19, 26, 17, 2, {70, 70, 80});
     }},
    {"std-submarine",
     [](canvas &c) {
         c.disc(7, 21, 4, {90, 95, 105});
         c.disc(25, 21, 4, {90, 95, 105});
         c.rect(7, 17, 25, 25, {90, 95, 105});
         c.rect(8, 11, 14, 17, {90, 95, 105});
         c.line(11, 5, 11, 11, 2, {60, 60, 60});
     }},
    {"std-cruiser",
     [](canvas &c) {
         c.poly({{1, 20}, {31, 20}, {28, 27}, {4, 27}}, hull);
         c.rect(6, 11, 15, 20, deck);
         c.rect(2, 16, 6, 20, {70, 70, 80});
         c.rect(20, 16, 26, 20, {70, 70, 80});
         c.line(10, 4, 10, 11, 2, {60, 60, 60});
     }},
    {"std-carrier",
     [](canvas &c) {
         c.poly({{1, 18}, {31, 18}, {29, 26}, {3, 26}}, hull);
         c.rect(1, 15, 31, 18, deck);
         c.rect(5, 9, 10, 15, {70, 70, 80});
     }},
    {"std-city",
     [](canvas &c) {
         c.rect(2, 8, 9, 30, stone);
         c.rect(9, 4, 16, 30, stone);
         c.rect(16, 16, 23, 30, stone);
         c.rect(23, 18, 30, 30, stone);
         for (int y = 10; y < 28; y += 5) {
             c.rect(4, y, 6, y + 2, glass);
             c.rect(11, y - 3, 13, y - 1, glass);
         }
         c.rect(18, 20, 20, 22, glass);
         c.rect(25, 22, 27, 24, glass);
     }},
    {"std-town",
     [](canvas &c) {
         c.rect(3, 18, 15, 30, stone);
         c.poly({{2, 18}, {9, 11}, {16, 18}}, brick);
         c.rect(7, 23, 10, 30, glass);
         c.rect(18, 23, 30, 30, stone);
         c.poly({{17, 23}, {24, 16}, {31, 23}}, brick);
     }},
};

const picture_def materials[] = {
    {"std-fuel",
     [](canvas &c) {
         c.rect(6, 8, 26, 30, {200, 45, 30});
         c.line(20, 8, 26, 2, 4, {60, 60, 60});
         c.rect(10, 14, 22, 16, {240, 220, 60});
     }},
    {"std-ammo",
     [](canvas &c) {
         for (int x = 5; x <= 21; x += 8) {
             c.rect(x, 12, x + 6, 30, {200, 170, 60});
             c.disc(x + 3, 12, 3, {150, 110, 40});
         }
     }},
};

struct emblem_def {
    const char *name;
    color cloth;
};

const emblem_def emblems[] = {
    {"blue", {30, 60, 220}},        {"red", {220, 30, 30}},
    {"yellow", {240, 220, 40}},     {"green", {30, 160, 50}},
    {"dark-orange", {250, 140, 0}}, {"deep-pink", {250, 20, 145}},
    {"cyan", {0, 220, 220}},        {"purple", {140, 40, 160}},
    {"tomato", {250, 100, 70}},     {"violet", {235, 130, 235}},
    {"dodger-blue", {30, 145, 250}}, {"light-sea-green", {30, 180, 170}},
    {"rosy-brown", {190, 145, 145}}, {"slate-blue", {105, 90, 205}},
    {"firebrick", {180, 35, 35}},   {"black", {16, 16, 16}},
    {"flag-pirate", {16, 16, 16}},
};

void draw_flag(canvas &c, const emblem_def &e)
{
    c.line(3, 2, 3, 31, 3, {90, 65, 40});
    c.rect(5, 3, 30, 21, e.cloth);
    if (std::string(e.name) == "flag-pirate") {
        c.disc(17, 10, 4, white);
        c.line(11, 18, 23, 14, 2, white);
        c.line(11, 14, 23, 18, 2, white);
    }
}

const picture_def cursors[] = {
    {"cursor-pointer",
     [](canvas &c) {
         c.poly({{0, 0}, {17, 17}, {0, 24}}, white);
         c.poly({{6, 15}, {11, 13}, {17, 26}, {12, 28}}, white);
     }},
    {"cursor-hand",
     [](canvas &c) {
         const color skin = {240, 200, 160};
         c.line(0, 0, 10, 10, 5, skin);
         c.disc(16, 16, 8, skin);
         c.line(9, 19, 4, 23, 4, skin);
         c.line(20, 8, 24, 12, 4, skin);
     }},
    {"cursor-sword",
     [](canvas &c) {
         c.line(0, 0, 22, 22, 4, {200, 200, 210});
         c.line(17, 27, 27, 17, 4, {200, 160, 40});
         c.line(22, 22, 30, 30, 4, {110, 70, 30});
     }},
    {"cursor-scroll-up",
     [](canvas &c) {
         c.poly({{16, 0}, {28, 12}, {4, 12}}, white);
         c.rect(12, 12, 20, 28, white);
     }},
    {"cursor-scroll-right",
     [](canvas &c) {
         c.poly({{32, 16}, {20, 28}, {20, 4}}, white);
         c.rect(4, 12, 20, 20, white);
     }},
    {"cursor-scroll-down",
     [](canvas &c) {
         c.poly({{16, 32}, {4, 20}, {28, 20}}, white);
         c.rect(12, 4, 20, 20, white);
     }},
    {"cursor-scroll-left",
     [](canvas &c) {
         c.poly({{0, 16}, {12, 4}, {12, 28}}, white);
         c.rect(12, 12, 28, 20, white);
     }},
};

const picture_def blasts[] = {
    {"miss",
     [](canvas &c) {
         c.disc(12, 18, 6, {210, 210, 210});
         c.disc(20, 16, 6, {210, 210, 210});
         c.disc(16, 11, 5, {230, 230, 230});
     }},
    {"hit",
     [](canvas &c) {
         for (int d = 0; d < 8; ++d) {
             static const int dx[8] = {0, 9, 13, 9, 0, -9, -13, -9};
             static const int dy[8] = {-13, -9, 0, 9, 13, 9, 0, -9};
             c.line(16, 16, 16 + dx[d], 16 + dy[d], 4, {250, 160, 0});
         }
         c.disc(16, 16, 6, {250, 230, 80});
     }},
    {"kill",
     [](canvas &c) {
         for (int d = 0; d < 8; ++d) {
             static const int dx[8] = {0, 11, 15, 11, 0, -11, -15, -11};
             static const int dy[8] = {-15, -11, 0, 11, 15, 11, 0, -11};
             c.line(16, 16, 16 + dx[d], 16 + dy[d], 5, {220, 40, 20});
         }
         c.disc(16, 16, 8, {250, 140, 0});
         c.disc(16, 16, 4, {250, 230, 80});
     }},
    {"nuke1",
     [](canvas &c) {
         c.disc(16, 16, 9, {250, 140, 0});
         c.disc(16, 16, 5, {250, 230, 80});
     }},
    {"nuke2",
     [](canvas &c) {
         c.rect(13, 16, 19, 30, {200, 120, 60});
         c.disc(16, 12, 9, {230, 120, 40});
         c.disc(16, 12, 4, {250, 210, 80});
     }},
    {"nuke3",
     [](canvas &c) {
         c.rect(12, 14, 20, 31, {200, 120, 60});
         c.rect(6, 27, 26, 31, {180, 110, 60});
         c.disc(10, 11, 8, {230, 120, 40});
         c.disc(22, 11, 8, {230, 120, 40});
         c.disc(16, 8, 8, {240, 150, 50});
         c.disc(16, 9, 4, {250, 210, 80});
     }},
};

// A picture of the design drawn at w x w, outlined at 16 pixels and up.
canvas shaped(const drawing &draw, int w)
{
    canvas c(w, w, 32);
    draw(c);
    if (w >= 16)
        c.outline(dark_line);
    return c;
}

std::string bitmap_clauses(const canvas &c)
{
    int row = (c.w + 7) / 8;
    return "\n   (mono " + hex_strings(mono_bits(c), row) + ")\n   (mask " +
           hex_strings(mask_bits(c), row) + ")";
}

void add_units(library_builder &b)
{
    const std::string file = "std-units.imf";
    for (const picture_def &u : units)
        b.family(file, u.name);
    for (const picture_def &m : materials)
        b.family(file, m.name);
    for (int w : {16, 32}) {
        sheet s("units-" + size_name(w, w) + ".gif", (int)(sizeof units / sizeof units[0]), 1, w,
                w);
        int col = 0;
        for (const picture_def &u : units) {
            canvas c(w, w, 32);
            u.draw(c);
            // The emblem's corner stays clear.
            for (int y = 0; y < 8; ++y)
                for (int x = w - 8; x < w; ++x)
                    c.clear(x, y);
            c.outline(dark_line);
            s.put(col, 0, c);
            std::string ws = std::to_string(w);
            b.clause(u.name, "((" + ws + " " + ws + ") (embed-at " + std::to_string(w - 8) +
                                 " 0) " + file_clause(s.name, col, 0) + bitmap_clauses(c) + ")");
            ++col;
        }
        b.sheets.push_back(s);
    }
    for (int w : {8, 16}) {
        sheet s("materials-" + size_name(w, w) + ".gif", 2, 1, w, w);
        int col = 0;
        for (const picture_def &m : materials) {
            s.put(col, 0, shaped(m.draw, w));
            std::string ws = std::to_string(w);
            b.clause(m.name, "((" + ws + " " + ws + ") " + file_clause(s.name, col, 0) + ")");
            ++col;
        }
        b.sheets.push_back(s);
    }
}

void add_emblems(library_builder &b)
{
    const std::string file = "std-emblems.imf";
    for (const emblem_def &e : emblems)
        b.family(file, e.name);
    for (int w : {8, 16, 32}) {
        sheet s("emblems-" + size_name(w, w) + ".gif", (int)(sizeof emblems / sizeof emblems[0]),
                1, w, w);
        int col = 0;
        for (const emblem_def &e : emblems) {
            canvas c = shaped([&e](canvas &k) { draw_flag(k, e); }, w);
            s.put(col, 0, c);
            std::string ws = std::to_string(w);
            b.clause(e.name, "((" + ws + " " + ws + ") " + file_clause(s.name, col, 0) +
                                 bitmap_clauses(c) + ")");
            ++col;
        }
        b.sheets.push_back(s);
    }
}

void add_interface(library_builder &b)
{
    const std::string file = "std-ui.imf";
    for (const picture_def &k : cursors)
        b.family(file, k.name);
    b.family(file, "hexagon-w1");
    b.family(file, "hexagon-w2");
    b.family(file, "transition");
    for (const picture_def &k : blasts)
        b.family(file, k.name);

    sheet cur("cursors-32x32.gif", (int)(sizeof cursors / sizeof cursors[0]), 1, 32, 32);
    int col = 0;
    for (const picture_def &k : cursors) {
        canvas c(32, 32);
        k.draw(c);
        c.outline({0, 0, 0});
        cur.put(col, 0, c);
        b.clause(k.name, "((32 32) " + file_clause(cur.name, col, 0) + ")");
        ++col;
    }
    b.sheets.push_back(cur);

    for (int p = 4; p <= 6; ++p) {
        int w = hws[p], h = hhs[p];
        sheet s("transition-" + size_name(w, h) + ".gif", 4, 4, w, h);
        for (int i = 0; i < 16; ++i)
            s.put(i % 4, i / 4, transition_piece(p, i));
        b.clause("transition", "((" + std::to_string(w) + " " + std::to_string(h) +
                                   " transition) " + file_clause(s.name, 0, 0) + ")");
        b.sheets.push_back(s);
    }

    for (int w : {16, 32}) {
        sheet s("blasts-" + size_name(w, w) + ".gif", (int)(sizeof blasts / sizeof blasts[0]), 1,
                w, w);
        col = 0;
        for (const picture_def &k : blasts) {
            s.put(col, 0, shaped(k.draw, w));
            std::string ws = std::to_string(w);
            b.clause(k.name, "((" + ws + " " + ws + ") " + file_clause(s.name, col, 0) + ")");
            ++col;
        }
        b.sheets.push_back(s);
    }
}

}  // namespace

std::vector<library_file> library()
{
    library_builder b;
    add_terrain(b);
    add_iso_terrain(b);
    add_aux_terrain(b);
    add_units(b);
    add_emblems(b);
    add_interface(b);

    std::vector<library_file> out;
    std::string dir = "ImageFamilyName FileName\n";
    for (const auto &[file, families] : b.files) {
        std::string text = "; Image families of the library, drawn by tools/mkimages; "
                           "regenerate, do not edit.\n";
        for (const std::string &name : families) {
            dir += name + " " + file + "\n";
            text += "\n(imf \"" + name + "\"";
            for (const std::string &clause : b.clauses[name])
                text += "\n  " + clause;
            text += ")\n";
        }
        out.push_back({"lib/" + file, text});
    }
    dir += ". .\n";
    out.insert(out.begin(), {"lib/imf.dir", dir});
    out.push_back({"lib/font.bmp", font_bmp()});
    for (const sheet &s : b.sheets)
        out.push_back({"images/" + s.name, gif_bytes(s)});
    return out;
}

int write_library(const std::string &root) { return write_library(root, library()); }

int write_library(const std::string &root, const std::vector<library_file> &files)
{
    for (const library_file &f : files) {
        std::string path = root + "/" + f.path;
        FILE *fp = fopen(path.c_str(), "wb");
        if (fp == nullptr) {
            fprintf(stderr, "mkimages: cannot write %s\n", path.c_str());
            return 1;
        }
        size_t done = fwrite(f.bytes.data(), 1, f.bytes.size(), fp);
        if (fclose(fp) != 0 || done != f.bytes.size()) {
            fprintf(stderr, "mkimages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace mkimages
