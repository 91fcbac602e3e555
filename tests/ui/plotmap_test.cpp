// The plan view and the cross-section of a small channel: the grid at its coordinates under
// the scales and pans of the plot state, open boundaries and walls, scale bars and labels,
// printing, and the contour pictures with their titles.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// Corners P0 = (i-1, j-1), P1 = (i-1, j), P2 = (i, j), P3 = (i, j-1) of plan cell (i, j).
std::vector<CPoint> plancell(const Channel& channel, int i, int j, double width = 800.0,
                             double height = 600.0) {
    return {planposition(channel, i - 1, j - 1, width, height),
            planposition(channel, i - 1, j, width, height),
            planposition(channel, i, j, width, height),
            planposition(channel, i, j - 1, width, height)};
}

const DrawElement* polygonat(const RecordingDC& dc, const std::vector<CPoint>& corners) {
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::polygon && e.points == corners) {
            return &e;
        }
    }
    return nullptr;
}

std::vector<std::string> textsat(const RecordingDC& dc, int x, int y) {
    std::vector<std::string> found;
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::textline && e.points[0] == CPoint{x, y}) {
            found.push_back(e.text);
        }
    }
    return found;
}

// Every point of the contour curves and polylines drawn.
std::vector<CPoint> contourpoints(const RecordingDC& dc) {
    std::vector<CPoint> points;
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::bezier || e.kind == DrawElement::polyline) {
            points.insert(points.end(), e.points.begin(), e.points.end());
        }
    }
    return points;
}
} // namespace

TEST(PlanView, GridAtTheGridCoordinatesScaledAndPanned) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'g';
    struct Case {
        double scalex, scaley, panx, pany;
    };
    const Case cases[] = {{1.0, 1.0, 0.0, 0.0}, {1.5, 0.5, 0.1, 0.2}, {2.0, 3.0, -0.25, 0.4}};
    for (const Case& c : cases) {
        mapscalex = c.scalex;
        mapscaley = c.scaley;
        xoffset[0] = c.panx;
        yoffset[0] = c.pany;
        const RecordingDC dc = paintmode(PLOT_MAP);
        EXPECT_EQ(dc.count(DrawElement::polygon), (xnumber - 1) * (ynumber - 1));
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const DrawElement* cell = polygonat(dc, plancell(channel, i, j));
                ASSERT_NE(cell, nullptr) << i << " " << j << " at scale " << c.scalex;
                EXPECT_EQ(cell->pen, (CPen{BLACK, 1}));
                EXPECT_EQ(cell->origin, (CPoint{0, -600}));
            }
        }
        EXPECT_EQ(textsat(dc, 10, -20), std::vector<std::string>{"Level 2"});
    }
    // The channel's length (8 m over the cross-sections 1..5) spans the picture's height.
    EXPECT_EQ(plotxmin, 0.0);
    EXPECT_EQ(plotymin, 0.0);
    EXPECT_NEAR(lengthscale, 600.0 / 8.0, 1e-3);
    EXPECT_EQ(plotwidth, 800.0);
    EXPECT_EQ(plotheight, 600.0);
}

// Open boundaries are blue, walls red: here walls along both banks and one inside the grid.
TEST(PlanView, OpenBoundariesAndWalls) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    const int L = plotlevel;
    plotvar = 'g';
    RecordingDC open = paintmode(PLOT_MAP);
    EXPECT_EQ(drawnwith(open, BLUE).size(), 2u * (xnumber - 1) + 2u * (ynumber - 1));
    EXPECT_TRUE(drawnwith(open, RED).empty());

    for (int i = 2; i <= xnumber; i++) {
        wallflagj[i][2][L] = 1;
        wallflagj[i][ynumber][L] = -1;
    }
    wallflagi[4][3][L] = 1;
    const RecordingDC dc = paintmode(PLOT_MAP);
    const std::vector<DrawElement> blue = drawnwith(dc, BLUE);
    const std::vector<DrawElement> red = drawnwith(dc, RED);
    EXPECT_EQ(blue.size(), 2u * (ynumber - 1));
    EXPECT_EQ(red.size(), 2u * (xnumber - 1) + 1u);
    auto at = [&](int i, int j) { return planposition(channel, i, j, 800.0, 600.0); };
    for (int j = 2; j <= ynumber; j++) {
        const DrawElement* inflow = dc.lineat(at(1, j - 1), at(1, j));
        ASSERT_NE(inflow, nullptr);
        EXPECT_EQ(inflow->pen.colour, BLUE);
        const DrawElement* outflow = dc.lineat(at(xnumber, j - 1), at(xnumber, j));
        ASSERT_NE(outflow, nullptr);
        EXPECT_EQ(outflow->pen.colour, BLUE);
    }
    for (int i = 2; i <= xnumber; i++) {
        const DrawElement* right = dc.lineat(at(i - 1, 1), at(i, 1));
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(right->pen.colour, RED);
        const DrawElement* left = dc.lineat(at(i - 1, ynumber), at(i, ynumber));
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->pen.colour, RED);
    }
    const DrawElement* inside = dc.lineat(at(3, 2), at(3, 3));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->pen.colour, RED);
}

// The scale bar spans a round length: the first digit of the length that 30 % of the
// picture's height stands for. A grid 1000 m across in a window 500 pixels high gives 300 m
// in 150 pixels (149 after the truncation of 149.99999985).
TEST(PlanView, ScaleBar) {
    Channel channel = straight_channel();
    channel.length = 1250.0; // the cross-sections 1..5 cover 1000 m
    ASSERT_TRUE(build_plotchannel(channel));
    setclient(800, 500);
    plotvar = 'g';
    struct Case {
        double scale;
        const char* label;
        double metres;
    };
    const Case cases[] = {{1.0, " 300.0 m", 300.0},
                          {2.0, " 100.0 m", 100.0},
                          {0.1, "3000.0 m", 3000.0},
                          {40.0, "   7.0 m", 7.0}};
    for (const Case& c : cases) {
        mapscalex = c.scale;
        const RecordingDC dc = paintmode(PLOT_MAP);
        EXPECT_EQ(textsat(dc, 20, -50), std::vector<std::string>{c.label});
        const int width = static_cast<int>(c.scale * (500.0 / (1000.0 + 1e-5)) * c.metres);
        EXPECT_NEAR(width, c.scale * 0.5 * c.metres, 1.0);
        EXPECT_NE(dc.lineat({10, -35}, {10, -30}), nullptr);
        const DrawElement* bar = dc.lineat({10, -30}, {10 + width, -30});
        ASSERT_NE(bar, nullptr) << c.scale;
        EXPECT_EQ(bar->pen.colour, BLACK);
        EXPECT_NE(dc.lineat({10 + width, -30}, {10 + width, -35}), nullptr);
    }
}

// While printing the picture is drawn on the page: printscale high, as many times wider as it
// is higher than the window, and with pens that grow with the page.
TEST(PlanView, Printing) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'g';
    struct Case {
        double page;
        int penwidth;
    };
    const Case cases[] = {{1800.0, 1}, {3600.0, 3}, {600.0, 1}};
    for (const Case& c : cases) {
        printscale = c.page;
        const RecordingDC dc = paintmode(PLOT_MAP);
        const double factor = std::floor(c.page / 600.0);
        EXPECT_EQ(plotheight, c.page);
        EXPECT_EQ(plotwidth, 800.0 * factor);
        const DrawElement* cell = polygonat(dc, plancell(channel, 3, 3, 800.0 * factor, c.page));
        ASSERT_NE(cell, nullptr) << c.page;
        EXPECT_EQ(cell->pen, (CPen{BLACK, c.penwidth}));
        EXPECT_EQ(cell->origin, (CPoint{0, -static_cast<int>(c.page)}));
    }
    printscale = 0.0;
}

// A level above the top grid level draws the grid at the top level, while the quantities are
// read at the level asked for (the ghost cells above the surface).
TEST(PlanView, LevelAboveTheTopGridLevel) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            xc3d[i][j][znumber] += 1.0; // the top grid level lies 1 m downstream
            for (int k = 2; k <= znumber + 1; k++) {
                xvel[i][j][k] = k == znumber + 1 ? 0.5 : 2.0;
            }
            // The ghost cells above the surface taken as active, so that their values make
            // the automatic range.
            celltype[i][j][znumber + 1] = 1;
        }
    }
    plotlevel = znumber + 1;
    plotvar = 'u';
    const RecordingDC dc = paintmode(PLOT_MAP);
    const double scale = 600.0 / (8.0 + 1e-5);
    const CPoint corner{static_cast<int>((channel_x(channel, 2, 1) + 1.0) * scale),
                        -static_cast<int>(channel_y(channel, 2, 1) * scale)};
    bool found = false;
    for (const DrawElement& e : drawnof(dc, DrawElement::line)) {
        found = found || (e.pen.colour == BLUE && (e.points[0] == corner || e.points[1] == corner));
    }
    EXPECT_TRUE(found) << "the grid of the top level";
    EXPECT_EQ(
        textsat(dc, 10, -20),
        std::vector<std::string>{"Horiz. velocity, level 6, min= 0.5000 m/s, max= 0.5000 m/s"});
}

TEST(PlanView, OtherModesDrawNothing) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    for (int mode : {5, -1, 7}) {
        const RecordingDC dc = paintmode(mode);
        EXPECT_TRUE(dc.elements.empty()) << mode;
    }
}

// A scalar linear along the channel: the contour lines cross it straight, where the node
// values (the mean of the cells around each grid point) give the contour value; the title
// names the range of the automatic values, the 5 % and 95 % values of the active cells.
TEST(PlanView, ContourLinesOfALinearField) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    // Speed 0 at cells i = 2 and 1 m/s at cells i = 5 (the last active ones), linear in x.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][2] = (i - 2) / 3.0;
        }
    }
    plotvar = 'u';
    showlegend = 1;
    const RecordingDC dc = paintmode(PLOT_MAP);
    const std::vector<std::string> title = textsat(dc, 10, -20);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0], "Horiz. velocity, level 2, min= 0.0500 m/s, max= 0.9500 m/s");
    EXPECT_EQ(dc.textat(10, -20)->textcolour, NAVY);
    EXPECT_NE(dc.textat(10, -240), nullptr) << "legend";
    EXPECT_EQ(ncontour, 7);
    // Grid line i lies at x = 2 (i - 1) m; its node value is the speed there, (i - 1.5) / 3.
    // The values 0.5 and 0.65 lie at x = 4 m and 4.9 m, on every point of their line.
    const double scale = 600.0 / (8.0 + 1e-5);
    for (int k : {3, 4}) {
        const std::vector<DrawElement> drawn = drawnwith(dc, CONTOUR_COLOURS[k]);
        const double x = 2.0 * (3.0 * contourvalue[k] + 0.5) * scale;
        int points = 0;
        for (const DrawElement& e : drawn) {
            if (e.kind != DrawElement::bezier && e.kind != DrawElement::polyline) {
                continue;
            }
            for (const CPoint& point : e.points) {
                EXPECT_NEAR(point.x, x, 1.0) << k;
                points++;
            }
        }
        EXPECT_GT(points, 0) << k;
    }
}

// A grid of two blocks: no line is traced, but values, title and legend are as always.
TEST(PlanView, MultiBlockGridHasNoContourLines) {
    ASSERT_TRUE(build_plotchannel(branched_channel(2)));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][2] = i;
        }
    }
    plotvar = 'p';
    showlegend = 1;
    const RecordingDC dc = paintmode(PLOT_MAP);
    EXPECT_TRUE(contourpoints(dc).empty());
    EXPECT_EQ(textsat(dc, 10, -20).size(), 1u);
    EXPECT_NE(dc.textat(10, -240), nullptr);
}

// The bed-composition numbers at the cell centres, and the contour pass of a zero field.
TEST(PlanView, BedCompositionNumbers) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedtype[i][j] = 10 * i + j;
        }
    }
    plotvar = 'S';
    const RecordingDC dc = paintmode(PLOT_MAP);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const std::vector<CPoint> corners = plancell(channel, i, j);
            const int x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4;
            const int y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4;
            const DrawElement* number = dc.textat(x, y);
            ASSERT_NE(number, nullptr) << i << " " << j;
            EXPECT_EQ(number->text, std::to_string(10 * i + j));
            EXPECT_EQ(number->pen.colour, GREEN);
        }
    }
    EXPECT_TRUE(textsat(dc, 10, -20).empty()) << "no title, no level";
    EXPECT_EQ(ncontour, 7);
    for (int k = 0; k < 7; k++) {
        EXPECT_EQ(contourvalue[k], 0.0);
    }
}

// ---- Cross-section ----

namespace {
// Where the cross-section s of the straight channel (2 m wide, flat bed at 0) puts grid point
// (j, k): the plan distance along the section and the level, in one length scale (the width
// spans the picture's height), times the section's scale factors, shifted by its pan.
CPoint sectionposition(const Channel& channel, int j, int k) {
    const double scale = 600.0 / (channel.width + 1e-5);
    int x = static_cast<int>(xoffset[1] * 800.0);
    const double spacing = channel.width / (channel.ynumber - 1);
    for (int n = 2; n <= j; n++) {
        x += static_cast<int>(csscaleh * scale * spacing);
    }
    const double level = channel.depth * zdistribution[k] / 100.0;
    return {x, -static_cast<int>(level * scale * csscalev + 600.0 * yoffset[1])};
}
} // namespace

TEST(CrossSection, GridOfTheSection) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'g';
    plotsection = 3;
    csscaleh = 1.2;
    csscalev = 3.0;
    xoffset[1] = 0.05;
    yoffset[1] = 0.1;
    const RecordingDC dc = paintmode(PLOT_CROSSSECTION);
    EXPECT_EQ(dc.count(DrawElement::polygon), (ynumber - 1) * (znumber - 1));
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const std::vector<CPoint> corners = {
                sectionposition(channel, j - 1, k - 1), sectionposition(channel, j - 1, k),
                sectionposition(channel, j, k), sectionposition(channel, j, k - 1)};
            const DrawElement* cell = polygonat(dc, corners);
            ASSERT_NE(cell, nullptr) << j << " " << k;
            EXPECT_EQ(cell->pen.colour, BLACK);
        }
    }
    EXPECT_EQ(textsat(dc, 10, -20), std::vector<std::string>{"Cross-section no. 3"});
    // Bed, surface and the two banks are open (no wall flags): blue all round.
    EXPECT_EQ(drawnwith(dc, BLUE).size(), 2u * (ynumber - 1) + 2u * (znumber - 1));
    // Scale bars: 0.5 m across (30 % of the height stands for 0.50 m at 1.2 times), 0.1 m up.
    EXPECT_EQ(textsat(dc, 20, -50), std::vector<std::string>{"   0.5 m"});
    EXPECT_EQ(textsat(dc, 20, -90), std::vector<std::string>{"  0.10 m"});
    const double scale = 600.0 / (2.0 + 1e-5);
    const int width = static_cast<int>(1.2 * scale * 0.5);
    const int height = static_cast<int>(3.0 * scale * 0.1);
    EXPECT_NE(dc.lineat({10, -30}, {10 + width, -30}), nullptr);
    EXPECT_NE(dc.lineat({10 + width, -30}, {10 + width, -35}), nullptr);
    EXPECT_NE(dc.lineat({10, -30}, {10, -30 - height}), nullptr);
    EXPECT_NE(dc.lineat({10, -30 - height}, {15, -30 - height}), nullptr);
}

TEST(CrossSection, WallsOfTheSection) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'g';
    plotsection = 4;
    for (int k = 2; k <= znumber; k++) {
        wallflagj[4][2][k] = 1;
        wallflagj[4][ynumber][k] = -1;
    }
    for (int j = 2; j <= ynumber; j++) {
        wallflagk[4][j][2] = 1;
    }
    const RecordingDC dc = paintmode(PLOT_CROSSSECTION);
    EXPECT_EQ(drawnwith(dc, BLUE).size(), static_cast<std::size_t>(ynumber - 1)); // surface
    EXPECT_EQ(drawnwith(dc, RED).size(), 2u * (znumber - 1) + (ynumber - 1));
    const DrawElement* bed =
        dc.lineat(sectionposition(channel, 1, 1), sectionposition(channel, 2, 1));
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->pen.colour, RED);
}

// Hydrostatic pressure, linear in the level: its contour lines in the section are level
// lines at the depth where the pressure has the contour value.
TEST(CrossSection, ContourLinesOfHydrostaticPressure) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotsection = 3;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double centre = 0.5 * (zc[3][j][k] + zc[3][j][k - 1]);
            pressure[3][j][k] = WATER_DENSITY * GRAVITY * (1.0 - centre);
        }
    }
    plotvar = 'p';
    contourmode = 2;
    const double levels[] = {0.4, 0.6};
    contourvalue[0] = WATER_DENSITY * GRAVITY * (1.0 - levels[0]);
    contourvalue[1] = WATER_DENSITY * GRAVITY * (1.0 - levels[1]);
    const RecordingDC dc = paintmode(PLOT_CROSSSECTION);
    const double scale = 600.0 / (2.0 + 1e-5);
    for (int k = 0; k < 2; k++) {
        int points = 0;
        for (const DrawElement& e : drawnwith(dc, CONTOUR_COLOURS[k])) {
            if (e.kind != DrawElement::bezier && e.kind != DrawElement::polyline) {
                continue; // the open boundaries are blue too
            }
            for (const CPoint& point : e.points) {
                EXPECT_NEAR(point.y, -levels[k] * scale, 1.0) << k;
                points++;
            }
        }
        EXPECT_GT(points, 0) << k;
    }
    const std::vector<std::string> title = textsat(dc, 10, -20);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0], "Pressure, level 3, min= 5.886e+03, max= 3.924e+03");
}

// The cross-section's titles name the section where the plan view names the level; with the
// legend on, the section's label and the title are both written at (10, -20).
TEST(CrossSection, TitleNamesTheSection) {
    Channel channel = straight_channel();
    channel.xnumber = 8;
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'p';
    plotsection = 7;
    plotlevel = 2;
    RecordingDC dc = paintmode(PLOT_CROSSSECTION);
    std::vector<std::string> texts = textsat(dc, 10, -20);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Pressure, level 7, min=", 0), 0u) << texts[0];

    showlegend = 1;
    dc = paintmode(PLOT_CROSSSECTION);
    texts = textsat(dc, 10, -20);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Cross-section no. 7");
    EXPECT_EQ(texts[1].rfind("Pressure, level 7, min=", 0), 0u) << texts[1];
    EXPECT_NE(dc.textat(10, -240), nullptr) << "legend";
}

// A letter that the cross-section does not show gives the frame, walls and scale bars only.
TEST(CrossSection, OtherLettersGiveTheFrameOnly) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    for (char letter : std::string("zFSx")) {
        plotvar = letter;
        const RecordingDC dc = paintmode(PLOT_CROSSSECTION);
        EXPECT_EQ(dc.count(DrawElement::polygon), 0) << letter;
        EXPECT_TRUE(contourpoints(dc).empty()) << letter;
        EXPECT_EQ(dc.texts(), (std::vector<std::string>{"   0.6 m", "  0.30 m"})) << letter;
    }
}

// A component, size, stress or vegetation field that the run does not have (data set P 4 can
// name any letter): the plan view and the cross-section show their frame only, no contour
// lines and no title.
TEST(PlanView, MissingDataGivesTheFrameOnly) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    struct Case {
        char letter;
        int size, component, stress;
    };
    const Case cases[] = {
        {'q', 1, 0, 0}, {'c', 2, 0, 0}, {'c', -1, 0, 0}, {'T', 1, 0, 4}, {'W', 1, 0, 0}};
    for (const Case& c : cases) {
        plotvar = c.letter;
        plotsize = c.size;
        plotwq = c.component;
        plotstress = c.stress;
        contourmode = 0;
        for (int mode : {PLOT_MAP, PLOT_CROSSSECTION}) {
            const RecordingDC dc = paintmode(mode);
            EXPECT_TRUE(contourpoints(dc).empty()) << c.letter << " mode " << mode;
            EXPECT_EQ(dc.textat(10, -20), nullptr) << c.letter << " mode " << mode;
            EXPECT_FALSE(drawnwith(dc, BLUE).empty()) << c.letter << " mode " << mode;
            EXPECT_NE(dc.textat(20, -50), nullptr) << c.letter << " mode " << mode;
        }
    }
    // With the size there, the concentration is drawn.
    plotvar = 'c';
    plotsize = 1;
    const RecordingDC dc = paintmode(PLOT_MAP);
    EXPECT_NE(dc.textat(10, -20), nullptr);
}
