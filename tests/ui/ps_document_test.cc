// PostScript documents of small games (tests/ui/lib/ps-hex.g, a hexagonal
// area smaller than a page, and ps-wrap.g, a wrapping one of four A4
// pages): the prolog, page headers, bodies and trailers as written, the
// pages skipped and numbered, what the side has seen, feature names, unit
// legends, names that could break the document, and dithered patterns with
// their draws.  Every document is handed to Ghostscript, which must accept
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "text/nlang.h"
#include "ui/ps.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/view.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Noon of 15 June 2026, UTC.
int64_t fixed_clock() { return 1781524800; }

bool have_gs()
{
    static const bool have = std::system("command -v gs >/dev/null 2>&1") == 0;
    return have;
}

// Ghostscript reads the whole document and must end with status 0.
void expect_gs_accepts(const std::string &path)
{
    if (!have_gs())
        GTEST_SKIP() << "Ghostscript (gs) is not installed; the document is not checked";
    std::string log = path + ".gs.log";
    std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -q '" + path + "' >'" +
                      log + "' 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << "gs refused " << path << ":\n" << pelko_test::read_file(log);
}

int count_of(const std::vector<std::string> &lines, const std::string &prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    }));
}

bool has_line(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the first one equal to from up to (without) the next one
// starting with to.
std::vector<std::string> section(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to)
{
    auto begin = std::find(lines.begin(), lines.end(), from);
    auto end = std::find_if(begin == lines.end() ? begin : begin + 1, lines.end(),
                            [&](const std::string &l) { return l.compare(0, to.size(), to) == 0; });
    return std::vector<std::string>(begin, end);
}

// The hex text of the procedure defined on the line that starts with
// prefix, between "{<" and ">}".
std::string proc_hex(const std::vector<std::string> &lines, const std::string &prefix)
{
    for (const std::string &l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) {
            size_t a = l.find("{<"), b = l.find(">}");
            if (a != std::string::npos && b != std::string::npos)
                return l.substr(a + 2, b - a - 2);
        }
    return "";
}

int popcount_hex(const std::string &hex)
{
    int n = 0;
    for (char c : hex)
        n += __builtin_popcount(static_cast<unsigned>(std::stoi(std::string(1, c), nullptr, 16)));
    return n;
}

class PsDocumentTest : public movetest::RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        const char *tz = std::getenv("TZ");
        old_tz = tz != nullptr ? tz : "";
        had_tz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void load_game(const char *module)
    {
        load(module);
        wall_clock = fixed_clock;
        ones = side_n(1);
        twos = side_n(2);
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            headless::set_active(side, true);
        headless::clear();
    }
    // Writes the side's view with the parameters (null: as they are), has
    // Ghostscript read it and answers its lines.
    std::vector<std::string> dump(a_side *side, a_print_parameters *params = nullptr)
    {
        std::string path = dir.file("view.ps");
        dump_ps_view(side, params, path.c_str());
        std::string text = pelko_test::read_file(path);
        expect_gs_accepts(path);
        std::vector<std::string> lines = pelko_test::lines_of(text);
        // The trailer counts the pages written.
        EXPECT_TRUE(has_line(lines, "%%Pages: " + std::to_string(count_of(lines, "%%Page: "))));
        return lines;
    }
    static a_print_parameters defaults()
    {
        a_print_parameters p{};
        init_ps_print(&p);
        return p;
    }
    // The side sees exactly the cells given (and every unit on them).
    void sees_only(a_side *side, const std::vector<std::pair<int, int>> &cells)
    {
        side->show_all = 0;
        side->designer = 0;
        if (side->terrain_view == nullptr)
            init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
        ASSERT_NE(side->coverage, nullptr);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y)) {
                    side->terrain_view[cell_index(x, y)] = 0;
                    side->coverage[cell_index(x, y)] = 0;
                }
        for (auto [x, y] : cells) {
            side->terrain_view[cell_index(x, y)] = static_cast<uint8_t>(terrain_at(x, y) + 1);
            side->coverage[cell_index(x, y)] = 1;
        }
    }

    a_side *ones = nullptr, *twos = nullptr;
    pelko_test::TempDir dir;
    std::string old_tz;
    bool had_tz = false;
};

// The defaults: A4 with 0.5 cm cells, lengths in points.
TEST_F(PsDocumentTest, DefaultsOfThePrintParameters)
{
    EXPECT_EQ(pp, nullptr);
    a_print_parameters mine{};
    init_ps_print(&mine);
    ASSERT_NE(pp, nullptr);
    const double cm = 72.0 / 2.54;
    EXPECT_EQ(mine.corner_coordinates, 1);
    EXPECT_EQ(mine.dither_terrain, 0);
    EXPECT_EQ(mine.double_pattern, 1);
    EXPECT_EQ(mine.feature_names, 1);
    EXPECT_EQ(mine.occupant_counts, 1);
    EXPECT_EQ(mine.metric, 1);
    EXPECT_EQ(mine.unit_names, 1);
    const std::pair<double, double> lengths[] = {
        {mine.cell_size, 0.5},      {mine.outline_width, 0.005}, {mine.border_width, 0.05},
        {mine.connection_width, 0.025}, {mine.page_width, 21.0}, {mine.page_height, 29.7},
        {mine.top_margin, 3.0},     {mine.bottom_margin, 2.0},   {mine.left_margin, 2.0},
        {mine.right_margin, 2.0}};
    for (auto [got, want] : lengths)
        EXPECT_DOUBLE_EQ(got, want * cm);
    EXPECT_DOUBLE_EQ(mine.shade, 0.5);
    EXPECT_DOUBLE_EQ(mine.shade2, 0.5);
    // A second call hands out the same global parameters.
    pp->unit_names = 2;
    a_print_parameters again{};
    init_ps_print(&again);
    EXPECT_EQ(again.unit_names, 2);
}

// A hexagonal area smaller than a page: the prolog, the one page's header,
// body and the trailer.
TEST_F(PsDocumentTest, OnePageOfAHexagonalArea)
{
    load_game("ps-hex");
    ones->show_all = 1;
    std::vector<std::string> lines = dump(nullptr);
    ASSERT_GT(lines.size(), 60u);
    const std::vector<std::string> head = {
        "%!PS-Adobe-2.0",
        "%%BoundingBox: 56 56 538 756",
        std::string("%%Creator: Pelko version ") + version_string(),
        "%%DocumentFonts: Helvetica Helvetica-Narrow Helvetica-Bold Times-Bold",
        "%%Pages: (atend)",
        "%%EndComments",
        "/nl { 0 -24 translate } bind def",
        "/bs { -32 0 translate } bind def",
        "/sp { 32 0 translate } bind def",
        "/msp { 32 mul 0 translate } bind def",
        "/hs { 16 0 translate } bind def",
        "/rshow { show } bind def",
        "/cshow { dup stringwidth pop -0.5 mul 0 rmoveto show } bind def",
        "/lshow { dup stringwidth pop neg 0 rmoveto show } bind def",
        "/hex { currentgray 0 setgray 0 -8 moveto 16 0 lineto 32 -8 lineto 32 -24 lineto "
        "16 -32 lineto 0 -24 lineto 0 -8 lineto stroke setgray } bind def",
        "/li { moveto lineto stroke } bind def",
        "/n { 16 -31 moveto sbc } bind def",
        "/nlu { 0 -16 moveto sbl } bind def",
        "/nld { 0 -28 moveto sbl } bind def",
        "/nru { 32 -16 moveto sbr } bind def",
        "/nrd { 32 -28 moveto sbr } bind def",
        "/sbc { dup stringwidth gsave 0 -0.5 rmoveto pop dup 0.5 add 7 scale -0.5 0 rmoveto "
        "1 0 rlineto 0 1 rlineto -1 0 rlineto 0 -1 rlineto 1 setgray fill "
        "grestore -0.5 mul 0.5 rmoveto show } bind def",
        "/sbl { dup stringwidth gsave 0 -0.5 rmoveto pop 0.5 add 7 scale "
        "1 0 rlineto 0 1 rlineto -1 0 rlineto 0 -1 rlineto 1 setgray fill "
        "grestore 0 0.5 rmoveto show } bind def",
        "/sbr { dup stringwidth gsave 0 -0.5 rmoveto pop dup 0.5 add 7 scale -1 0 rmoveto "
        "1 0 rlineto 0 1 rlineto -1 0 rlineto 0 -1 rlineto 1 setgray fill "
        "grestore neg 0.5 rmoveto show } bind def",
        // The soldier's middle image, the widest with a mask.
        "% unit type soldier",
        "/u0 { gsave 8 -11 translate 1 setgray 16 16 true [ 1 0 0 -1 0 0 ] {<" +
            std::string(64, 'f') + ">} imagemask 0 setgray 16 16 true [ 1 0 0 -1 0 0 ] {<0000" +
            "7ffe" + [] { std::string s; for (int i = 0; i < 12; ++i) s += "4002"; return s; }() +
            "7ffe0000>} imagemask grestore } def",
        "% icon for unit type ship not found",
        "/u1 { } def",
        "% icon for unit type town not found",
        "/u2 { } def",
        "% terrain type sea"};
    ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // The sea's tile as a pattern over the hexagon of one cell: its top row
    // is the single point of the hexagon, its middle rows the whole tile.
    std::string sea = proc_hex(lines, "/t0 {");
    ASSERT_EQ(sea.size(), 256u);
    EXPECT_EQ(sea.substr(0, 8), "00008000");
    EXPECT_EQ(sea.substr(8 * 15, 16), "55555555aaaaaaaa");
    EXPECT_EQ(count_of(lines, "/t0 { 32 32 true [ 1 0 0 -1 0 0 ] {<"), 1);
    // The plains' first image is a colour swatch, so plains are outlined
    // hexes; hills have no family at all.
    for (const char *l : {"% icon for terrain type plains not found", "/t1 { hex sp } def",
                          "% icon for terrain type hills not found", "/t2 { hex sp } def",
                          "% icon for side Independents not found", "/s0 { } def",
                          "% side Ones",
                          "/s1 { gsave 12 -4.6188 translate 1 setgray 8 8 true [ 1 0 0 -1 0 0 ] "
                          "{<ffffffffffffffff>} imagemask 0 setgray 8 8 true [ 1 0 0 -1 0 0 ] "
                          "{<183c7effff7e3c18>} imagemask grestore } def",
                          "% icon for side Twos not found", "/s2 { } def", "%%EndProlog"})
        EXPECT_TRUE(has_line(lines, l)) << l;

    const std::vector<std::string> page = {
        "%%Page: 1 1",
        "56.6929 756.85 translate 0.442913 0.442913 scale",
        "/Times-Bold findfont 16 scalefont setfont",
        "54.4 20 moveto (15 Jun 2026) rshow",
        std::string("544 20 moveto (Pelko:  Print \\(test\\)  \\(") +
            absolute_date_string(g_turn()) + "\\)) cshow",
        "1033.6 20 moveto (Page 1) lshow",
        "/Helvetica findfont 12 scalefont setfont",
        // The corners, moved into the rows of the hexagon.
        "48 0 moveto (0,7) lshow",
        "368 0 moveto (8,7) rshow",
        "48 -252.879 moveto (4,0) lshow",
        "336 -252.879 moveto (11,0) rshow",
        "0.32 setlinewidth gsave 1 1.1547 scale 0.5 setgray",
        // Rows from the top; cells outside the hexagon are skipped.
        "gsave 2 msp t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave hs sp t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave sp t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave hs t1 t1 t1 t0 t0 t0 t0 t2 t2 t2 t2 t2 grestore nl",
        "gsave sp t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave hs sp t1 t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave 2 msp t1 t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "gsave hs 2 msp t1 t1 t1 t1 t1 t1 t1 t1 grestore nl",
        "grestore",
        "gsave 3.2 setlinewidth 1 setlinecap",
        "grestore",
        "gsave 1.6 setlinewidth 1 setlinecap",
        "grestore"};
    auto at = std::find(lines.begin(), lines.end(), "%%Page: 1 1");
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, static_cast<long>(page.size()));
    EXPECT_EQ(std::vector<std::string>(at, at + page.size()), page);
    // Every unit the side sees, with its side's emblem.
    EXPECT_TRUE(has_line(lines, "gsave 144 -138.564 translate u2 s1 grestore"));
    EXPECT_EQ(count_of(lines, "gsave 288 -55.4256 translate u0 s2 grestore"), 1);
    const std::vector<std::string> tail = {"showpage", "%%Trailer", "%%Pages: 1", "%%EOF"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
    EXPECT_EQ(count_of(lines, "%%Page: "), 1);
}

// An icon far larger than 96 by 96 pixels prints whole, its bitmap decoded
// at its own size.
TEST_F(PsDocumentTest, LargeIconPrintsWhole)
{
    load_game("ps-hex");
    ones->show_all = 1;
    std::string rows;
    for (int y = 0; y < 128; ++y)
        rows += y % 2 == 0 ? std::string(32, 'f') : "8" + std::string(30, '0') + "1";
    std::string form = "(imf \"town\" ((128 128) (mono \"" + rows + "\")))";
    ASSERT_NE(interp_imf(read_form_from_string(form.c_str(), nullptr, nullptr,
                                               static_cast<const char **>(nullptr))),
              nullptr);
    std::vector<std::string> lines = dump(ones);
    EXPECT_EQ(proc_hex(lines, "/u2 {"), rows);
    EXPECT_EQ(count_of(lines, "/u2 { gsave 8 -11 translate 0 setgray 128 128 true [ 8 0 0 -8 0 0 ] "
                              "{<"),
              1);
}

// A side that has seen nothing gets a prolog and no page.
TEST_F(PsDocumentTest, NothingSeenWritesNoPage)
{
    load_game("ps-hex");
    sees_only(twos, {});
    std::vector<std::string> lines = dump(twos);
    EXPECT_EQ(count_of(lines, "%%Page: "), 0);
    EXPECT_TRUE(has_line(lines, "%%EndProlog"));
    const std::vector<std::string> tail = {"%%Trailer", "%%Pages: 0", "%%EOF"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), tail);
}

// Unseen cells before a seen one are skipped by a count, a single one by
// "sp"; unseen cells at the end of a row are not written at all.
TEST_F(PsDocumentTest, UnseenCellsAreSkipped)
{
    load_game("ps-hex");
    sees_only(ones, {{0, 4}, {4, 4}, {6, 4}, {10, 4}});
    std::vector<std::string> lines = dump(ones);
    EXPECT_TRUE(has_line(lines, "gsave hs t1 3 msp t0 sp t0 3 msp t2 grestore nl"));
    EXPECT_EQ(count_of(lines, "gsave grestore nl") + count_of(lines, "gsave hs grestore nl"), 7);
    EXPECT_EQ(count_of(lines, "%%Page: "), 1);
}

// With small pages the map is cut into page rows from the top and page
// columns from the left; pages with nothing seen are skipped and the rest
// numbered in the order written.
TEST_F(PsDocumentTest, PagesWithNothingSeenAreSkipped)
{
    load_game("ps-hex");
    sees_only(ones, {{0, 4}, {11, 3}});
    a_print_parameters p = defaults();
    const double cm = 72.0 / 2.54;
    p.page_width = p.left_margin + p.right_margin + 2.6 * cm;      // 5 columns
    p.page_height = p.top_margin + p.bottom_margin + 1.4 * cm;     // 3 rows
    std::vector<std::string> lines = dump(ones, &p);
    std::vector<std::string> pages;
    for (const std::string &l : lines)
        if (l.rfind("%%Page: ", 0) == 0 ||
            (l.rfind("gsave ", 0) == 0 && l.find("grestore nl") != std::string::npos))
            pages.push_back(l);
    // Rows 4 to 2 of page columns 0-4 and 10-11; the rows of the others and
    // those above and below are not written.
    const std::vector<std::string> want = {
        "%%Page: 1 1",
        "gsave hs t1 grestore nl",
        "gsave grestore nl",
        "gsave hs grestore nl",
        "%%Page: 2 2",
        "gsave hs grestore nl",
        "gsave sp t1 grestore nl",
        "gsave hs grestore nl"};
    EXPECT_EQ(pages, want);
    EXPECT_TRUE(has_line(lines, "152 20 moveto (Page 2) lshow"));
    EXPECT_TRUE(has_line(lines, "%%Pages: 2"));
}

// The A4 defaults give pages of 34 columns and 57 rows: a wrapping area of
// 35 by 58 cells takes four.
TEST_F(PsDocumentTest, FourA4PagesOfAWrappingArea)
{
    load_game("ps-wrap");
    ASSERT_EQ(area.xwrap, 1);
    std::vector<std::string> lines = dump(ones);
    std::vector<int> rows, cells;
    for (const std::string &l : lines) {
        if (l.rfind("%%Page: ", 0) == 0) {
            rows.push_back(0);
            cells.push_back(0);
        } else if (l.rfind("gsave ", 0) == 0 && l.find("grestore nl") != std::string::npos) {
            ASSERT_FALSE(rows.empty());
            ++rows.back();
            size_t at = 0;
            int n = 0;
            while ((at = l.find(" t1 ", at)) != std::string::npos) {
                ++n;
                ++at;
            }
            if (rows.back() == 1)
                cells.back() = n;
        }
    }
    EXPECT_EQ(rows, (std::vector<int>{57, 57, 1, 1}));
    EXPECT_EQ(cells, (std::vector<int>{34, 1, 34, 1}));
    EXPECT_TRUE(has_line(lines, "%%Page: 4 4"));
    EXPECT_TRUE(has_line(lines, "%%Pages: 4"));
    // On a wrapping area the corners are the page's own columns, reduced.
    EXPECT_TRUE(has_line(lines, "-16 0 moveto (6,57) lshow"));
    EXPECT_TRUE(has_line(lines, "1104 0 moveto (4,57) rshow"));
    EXPECT_TRUE(has_line(lines, "54.4 20 moveto (15 Jun 2026) rshow"));
    EXPECT_TRUE(has_line(lines, "1033.6 20 moveto (Page 4) lshow"));
}

// A border is drawn where the side has seen both cells of the edge, a
// connection from every cell whose terrain it has seen; "see-all" shows
// both everywhere.
TEST_F(PsDocumentTest, BordersAndConnectionsAsSeen)
{
    load_game("ps-hex");
    auto find_ttype = [](const char *name) {
        for (int t = 0; t < numttypes; ++t)
            if (std::strcmp(t_type_name(t), name) == 0)
                return t;
        return -1;
    };
    int river = find_ttype("river"), road = find_ttype("road");
    ASSERT_GE(river, 0);
    ASSERT_GE(road, 0);
    set_border_at(4, 4, 1, river, 1);
    set_connection_at(4, 4, 1, road, 1);
    auto lines_between = [](const std::vector<std::string> &lines, const char *from) {
        std::vector<std::string> out;
        for (const std::string &l : section(lines, from, "grestore"))
            if (l.find(" li") != std::string::npos)
                out.push_back(l);
        return out;
    };
    const char *borders = "gsave 3.2 setlinewidth 1 setlinecap";
    const char *connections = "gsave 1.6 setlinewidth 1 setlinecap";
    struct Case {
        std::vector<std::pair<int, int>> seen;
        bool see_all;
        std::vector<std::string> borders, connections;
    };
    // The cell (4, 4) is at page column 4 of row 3 from the top, its
    // eastern neighbour beside it.
    const Case cases[] = {
        {{{4, 4}}, false, {}, {"160 -101.614 192 -101.614 li"}},
        {{{5, 4}}, false, {}, {"192 -101.614 160 -101.614 li"}},
        {{{4, 4}, {5, 4}},
         false,
         {"176 -92.376 176 -110.851 li", "176 -110.851 176 -92.376 li"},
         {"160 -101.614 192 -101.614 li", "192 -101.614 160 -101.614 li"}},
        {{{4, 4}},
         true,
         {"176 -92.376 176 -110.851 li", "176 -110.851 176 -92.376 li"},
         {"160 -101.614 192 -101.614 li", "192 -101.614 160 -101.614 li"}},
    };
    for (const Case &c : cases) {
        set_g_see_all(c.see_all ? 1 : 0);
        sees_only(ones, c.seen);
        std::vector<std::string> lines = dump(ones);
        EXPECT_EQ(lines_between(lines, borders), c.borders) << c.seen.size() << c.see_all;
        EXPECT_EQ(lines_between(lines, connections), c.connections) << c.seen.size() << c.see_all;
    }
    set_g_see_all(0);
}

// A long name in a short run is set small in the narrow font; a short name
// in a long run is set large with its letters spread.
TEST_F(PsDocumentTest, FeatureNamesFitTheirRuns)
{
    load_game("ps-hex");
    ones->show_all = 1;
    std::vector<std::string> lines = dump(ones);
    EXPECT_TRUE(has_line(lines, "newpath 0 0 moveto 0 -230.94 lineto 400 -230.94 lineto 400 0 "
                                "lineto 0 0 lineto closepath clip"));
    EXPECT_TRUE(has_line(lines, "% f = 1, ox = 6, oy = 1, dx = 1, dy = 0, angle = 0, dist = 1"));
    EXPECT_TRUE(has_line(lines, "/Helvetica-Narrow findfont 1 scalefont setfont 192 -184.752 "
                                "moveto gsave 0 rotate 8 8 scale 0 -0.3645 rmoveto (Very Long "
                                "Named Mountain Range) cshow grestore"));
    EXPECT_TRUE(has_line(lines, "% f = 2, ox = 0, oy = 4, dx = 11, dy = 0, angle = 0, dist = 11"));
    std::string spread;
    for (const std::string &l : lines)
        if (l.rfind("/Helvetica-Bold findfont 1 scalefont setfont 208 -101.614 moveto", 0) == 0)
            spread = l;
    ASSERT_FALSE(spread.empty());
    std::string blanks(19, ' ');
    EXPECT_NE(spread.find("(B" + blanks + "a" + blanks + "y) cshow"), std::string::npos) << spread;
    // The spread name is set smaller than the plain one would be.
    EXPECT_NE(spread.find(" 27.8755 27.8755 scale "), std::string::npos) << spread;

    // Without feature names nothing of them is written.
    a_print_parameters p = defaults();
    p.feature_names = 0;
    lines = dump(ones, &p);
    EXPECT_EQ(count_of(lines, "% f = "), 0);
    EXPECT_EQ(count_of(lines, "newpath"), 0);
}

// A unit with a name and occupants beside a free eastern neighbour: the
// name in the neighbour's upper slot, the counts below it.  A unit with no
// free neighbour gets its name centred on its own cell.
TEST_F(PsDocumentTest, UnitLegendsBesideAndCentred)
{
    load_game("ps-hex");
    ones->show_all = 1;
    std::vector<std::string> lines = dump(ones);
    const std::vector<std::string> legends = {
        "% found pos for Capital in (5,2) at (6,2), E",
        "gsave",
        "/Helvetica findfont 8 scalefont setfont",
        "% calling print_unit_legends(fp, \"Capital\", \"\\(+ 1 s, 1 S\\)\", \\x10, E)",
        "gsave 172 -136.255 translate (Capital) nlu grestore",
        "gsave 172 -139.719 translate (\\(+ 1 s, 1 S\\)) nld grestore",
        "grestore",
        "gsave",
        "/Helvetica findfont 8 scalefont setfont",
        "gsave 288 -55.4256 translate (Middle) n grestore",
        "grestore"};
    auto at = std::find(lines.begin(), lines.end(), legends[0]);
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, static_cast<long>(legends.size()));
    EXPECT_EQ(std::vector<std::string>(at, at + legends.size()), legends);

    // Without names the counts alone take the lower slot.
    a_print_parameters p = defaults();
    p.unit_names = 0;
    lines = dump(ones, &p);
    EXPECT_TRUE(has_line(lines, "gsave 172 -138.564 translate (\\(+ 1 s, 1 S\\)) nld grestore"));
    EXPECT_EQ(count_of(lines, "gsave 288 -55.4256 translate (Middle)"), 0);
    // Nor without counts.
    p.occupant_counts = 0;
    lines = dump(ones, &p);
    EXPECT_EQ(count_of(lines, "% found pos"), 0);
    EXPECT_EQ(count_of(lines, "% calling"), 0);
}

// Names from players cannot break the document: control characters in
// comments become '?', parentheses are escaped, and a long name is cut
// without leaving a lone backslash.
TEST_F(PsDocumentTest, NamesThatCouldBreakTheDocument)
{
    load_game("ps-hex");
    ones->show_all = 1;
    a_unit *capital = unit_at(5, 2), *middle = unit_at(8, 5), *ring = unit_at(9, 5);
    ASSERT_NE(capital, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(ring, nullptr);
    copy_unit_name(capital, "Bad\nname (x)\r\x7f");
    copy_unit_name(middle, std::string(200, '(').c_str());
    copy_unit_name(ring, ("x" + std::string(200, ')')).c_str());
    std::vector<std::string> lines = dump(ones);
    EXPECT_TRUE(has_line(lines, "% found pos for Bad?name \\(x\\)?? in (5,2) at (6,2), E"));
    EXPECT_TRUE(has_line(lines, "% calling print_unit_legends(fp, \"Bad?name \\(x\\)??\", "
                                "\"\\(+ 1 s, 1 S\\)\", \\x10, E)"));
    std::string cut;
    for (int i = 0; i < 126; ++i)
        cut += "\\(";
    EXPECT_TRUE(has_line(lines, "gsave 288 -55.4256 translate (" + cut + ") n grestore"));
    std::string odd = "x";
    for (int i = 0; i < 125; ++i)
        odd += "\\)";
    int found = 0;
    for (const std::string &l : lines)
        if (l.find("(" + odd + ") n") != std::string::npos)
            ++found;
    EXPECT_EQ(found, 1);
}

// Dithering keeps each bit of a pattern when xrandom(16) reaches the level:
// one draw for every set bit inside the hexagon, at every level.
TEST_F(PsDocumentTest, DitheredPatternsAndTheirDraws)
{
    load_game("ps-hex");
    ones->show_all = 1;
    a_print_parameters p = defaults();

    uint64_t before = random_draws;
    std::vector<std::string> lines = dump(ones, &p);
    uint64_t plain_draws = random_draws - before;
    std::string plain = proc_hex(lines, "/t0 {");
    ASSERT_EQ(plain.size(), 256u);
    // Level 0 keeps every bit.
    EXPECT_EQ(plain_draws, static_cast<uint64_t>(popcount_hex(plain)));
    EXPECT_TRUE(has_line(lines, "0.32 setlinewidth gsave 1 1.1547 scale 0.5 setgray"));

    // At level 16 (shade 1) nothing stays, at the same number of draws.
    p.dither_terrain = 1;
    p.shade = 1.0;
    before = random_draws;
    lines = dump(ones, &p);
    EXPECT_EQ(random_draws - before, plain_draws);
    std::string blank = proc_hex(lines, "/t0 {");
    EXPECT_EQ(blank, std::string(256, '0'));
    EXPECT_TRUE(has_line(lines, "0.32 setlinewidth gsave 1 1.1547 scale 0 setgray"));

    // At level 8 the pattern is drawn at twice the size, about half of its
    // bits kept; the same seed gives the same pattern.
    p.shade = 0.5;
    init_xrandom(77);
    before = random_draws;
    lines = dump(ones, &p);
    uint64_t draws = random_draws - before;
    std::string half = proc_hex(lines, "/t0 {");
    ASSERT_EQ(half.size(), 1024u);
    EXPECT_EQ(count_of(lines, "/t0 { 64 64 true [ 2 0 0 -2 0 0 ] {<"), 1);
    int kept = popcount_hex(half);
    EXPECT_GT(draws, 3 * plain_draws);
    EXPECT_GT(kept, static_cast<int>(draws) / 3);
    EXPECT_LT(kept, static_cast<int>(draws) * 2 / 3);
    init_xrandom(77);
    lines = dump(ones, &p);
    EXPECT_EQ(proc_hex(lines, "/t0 {"), half);
    // Without doubling it stays at the cell's size.
    p.double_pattern = 0;
    lines = dump(ones, &p);
    EXPECT_EQ(proc_hex(lines, "/t0 {").size(), 256u);
}

// The side null stands for the first side after the independents; a file
// that cannot be made is told to the side.
TEST_F(PsDocumentTest, DefaultSideAndUnwritableFile)
{
    load_game("ps-hex");
    sees_only(ones, {{4, 4}});
    sees_only(twos, {});
    std::vector<std::string> lines = dump(nullptr);
    EXPECT_EQ(count_of(lines, "%%Page: "), 1);
    headless::clear();
    std::string bad = dir.file("no/such/dir/view.ps");
    dump_ps_view(ones, nullptr, bad.c_str());
    EXPECT_EQ(pelko_test::undated_notice_texts_of(ones),
              std::vector<std::string>{"Cannot open \"" + bad + "\", dump skipped"});
}

// A pattern past the writer's limit is refused, told to the side printed.
TEST_F(PsDocumentTest, PatternPastTheLimit)
{
    load_game("ps-hex");
    sees_only(twos, {});
    dump(twos);
    headless::clear();
    uint64_t before = random_draws;
    EXPECT_EQ(make_ps_pattern("ffffffffffffffff", 8, 8, 1, 0, 3), "00");
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(pelko_test::undated_notice_texts_of(twos),
              std::vector<std::string>{"Buffer size is 1148, too small to load 96x96 image"});
}

}  // namespace
