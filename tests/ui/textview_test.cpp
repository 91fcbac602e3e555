// The text view: title, residuals, status texts, the variable line and the two legends, as
// drawn into a recording device context.
#include "uitest.h"

#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The view whose text painter is drawn; made once, since making a view gives the plot state
// its start values.
CFlowappView& textview() {
    static CFlowappView view;
    return view;
}

RecordingDC painttext() {
    RecordingDC dc;
    textview().plottext(&dc);
    return dc;
}

void expecttext(const RecordingDC& dc, int x, int y, const std::string& text, COLORREF colour) {
    const DrawElement* drawn = dc.textat(x, y);
    ASSERT_NE(drawn, nullptr) << "no text at " << x << ", " << y;
    EXPECT_EQ(drawn->text, text);
    EXPECT_EQ(drawn->textcolour, colour) << text;
}

// The contour values of the last plan-view picture: 0.05 up to 0.3 over six values.
void setcontours() {
    textview();
    plotstate_start();
    const double values[] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3};
    for (int n = 0; n < 6; n++) {
        contourvalue[n] = values[n];
    }
    ncontour = 6;
}
} // namespace

TEST(TextView, KnownState) {
    std::strcpy(title, " Weir channel");
    residual[EQ_U] = 1.5e-3;
    residual[EQ_V] = 2.0e-4;
    residual[EQ_W] = 0.0;
    residual[EQ_PCORR] = 3.25e-6;
    residual[EQ_KINEN] = 1.0;
    residual[EQ_EPSILON] = 12.5;
    TurbulenceModel = 0;
    set_steptext("Iteration 12");
    set_statustext("Solution converged");
    plotvar = 'g';

    RecordingDC dc = painttext();
    expecttext(dc, 10, 15, "Weir channel", BLACK);
    expecttext(dc, 10, 50, "Residual x-velocity: 1.500000e-03", BLUE);
    expecttext(dc, 10, 70, "Residual y-velocity: 2.000000e-04", BLUE);
    expecttext(dc, 10, 90, "Residual z-velocity: 0.000000e+00", BLUE);
    expecttext(dc, 10, 110, "Residual continuity: 3.250000e-06", BLUE);
    expecttext(dc, 10, 130, "Residual turb. k: 1.000000e+00", BLUE);
    expecttext(dc, 10, 150, "Residual epsilon: 1.250000e+01", BLUE);
    expecttext(dc, 10, 180, "Iteration 12", GREEN);
    expecttext(dc, 10, 200, "Solution converged", GREEN);
    expecttext(dc, 10, 230, "Plotting grid", CYAN);

    // The colour legend: the seven contour classes from the highest down, then Max. and Min.
    const COLORREF classes[] = {RGB(128, 0, 0), RGB(255, 0, 0),   RGB(255, 128, 128),
                                RGB(0, 255, 0), RGB(0, 255, 255), RGB(0, 0, 255),
                                RGB(0, 0, 128)};
    for (int n = 0; n < 7; n++) {
        const int y = 300 + 10 * n;
        const DrawElement* line = dc.lineat({10, y}, {50, y});
        ASSERT_NE(line, nullptr) << y;
        EXPECT_EQ(line->pen, (CPen{classes[n], 1})) << y;
    }
    expecttext(dc, 55, 290, "Max.", RGB(128, 0, 0));
    expecttext(dc, 55, 350, "Min.", RGB(0, 0, 128));
    // 'g' has no scale legend: the seven legend lines are all the lines.
    EXPECT_EQ(dc.count(DrawElement::line), 7);
    EXPECT_EQ(dc.texts().size(), 12u);
}

// Right after the start nothing has been computed: zero residuals, an empty title and empty
// status lines, at their places.
TEST(TextView, BeforeTheFirstIteration) {
    RecordingDC dc = painttext();
    expecttext(dc, 10, 15, "", BLACK);
    expecttext(dc, 10, 50, "Residual x-velocity: 0.000000e+00", BLUE);
    expecttext(dc, 10, 180, "", GREEN);
    expecttext(dc, 10, 200, "", GREEN);
    EXPECT_EQ(dc.textat(10, 32), nullptr); // no progress line before a calculation
}

// Under the title, how far the calculation is: the iterations made of K 1 and the wall time;
// nothing before the first calculation (above).
TEST(TextView, ProgressLine) {
    ProgressScope progress(50, false);
    progress.step(3);
    RecordingDC dc = painttext();
    const DrawElement* drawn = dc.textat(10, 32);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->text.rfind("Iteration 3 of 50 (K 1), ", 0), 0u) << drawn->text;
    EXPECT_NE(drawn->text.find(" elapsed, at most "), std::string::npos) << drawn->text;
    EXPECT_EQ(drawn->textcolour, BLACK);
}

TEST(TextView, OmegaForTheKOmegaModels) {
    for (int model : {0, 1, 8, 14, 15, 16}) {
        setcontours();
        TurbulenceModel = model;
        plotvar = 'e';
        plotlevel = 4;
        residual[EQ_EPSILON] = 2.0;
        RecordingDC dc = painttext();
        const bool omega = model == 15 || model == 16;
        EXPECT_EQ(dc.textat(10, 150)->text,
                  omega ? "Residual omega: 2.000000e+00" : "Residual epsilon: 2.000000e+00");
        EXPECT_EQ(dc.textat(10, 230)->text, std::string(omega ? "Omega" : "Epsilon") +
                                                ", level 4, min= 5.000e-02, max= 3.000e-01");
    }
}

// The variable line shows the span of the contour values: the first and value ncontour.
TEST(TextView, VariableLines) {
    setcontours();
    plotlevel = 3;
    plotsize = 2;
    plotwq = 1;
    std::strcpy(wqname[1], "Oxygen");
    struct Line {
        char letter;
        const char* text;
    };
    const std::string oxygen = std::string(24, ' ') + "Oxygen, min=5.000000e-02, max=3.000000e-01";
    const Line lines[] = {
        {'V', "Velocity vector plot"},
        {'g', "Plotting grid"},
        {'D', "Depth-averaged velocity, min= 0.0500 m/s, max= 0.3000 m/s"},
        {'F', "Froude number, min= 0.050 , max= 0.300 "},
        {'I', "Vertical diffusivity, level 3, min= 5.000e-02, max= 3.000e-01 "},
        {'P', "Porosity, min=0.050 , max=0.300 "},
        {'W', "Vegetation parameter, min=5.0000e-02 , max=3.0000e-01 "},
        {'b', "Bed form height, min= 0.05000 m, max= 0.30000 m"},
        {'c', "Concentration, level 3, size 2, min= 5.000e-02, max= 3.000e-01"},
        {'d', "Horizontal diffusivity, level 3, min= 5.000e-02, max= 3.000e-01 "},
        {'f', "Active layer bed sediment fraction, min=  5.0000 %, max= 30.0000 %"},
        {'h', "Bed level changes, min= 0.0500 m, max= 0.3000 m "},
        {'s', "Bed level changes, min= 0.0500 m, max= 0.3000 m "},
        {'j', "Inactive layer bed sediment fraction, min=  5.0000 %, max= 30.0000 %"},
        {'k', "Turb. kin. en., level 3, min= 5.000e-02, max= 3.000e-01 "},
        {'m', "Bed shear stress, min=   0.05 N/m2, max=   0.30 N/m2"},
        {'p', "Pressure, level 3, min= 5.000e-02, max= 3.000e-01"},
        {'q', oxygen.c_str()},
        {'r', "Roughness, min= 0.05000 m, max= 0.30000 m"},
        {'t', "Bed sediment thickness, min=   0.050 m, max=   0.300 m"},
        {'u', "Horiz. velocity, level 3, min= 0.0500 m/s, max= 0.3000 m/s "},
        {'v', "Water levels, min=   0.05 m, max=   0.30 m"},
        {'w', "Vert. velocity, level 3, min= 0.0500 m/s, max= 0.3000 m/s"},
        {'y', "Depth, min=   0.05 m, max=   0.30 m"},
        {'z', "Bed levels, min=   0.05 m, max=   0.30 m"},
    };
    for (const Line& line : lines) {
        plotvar = line.letter;
        RecordingDC dc = painttext();
        const DrawElement* drawn = dc.textat(10, 230);
        ASSERT_NE(drawn, nullptr) << line.letter;
        EXPECT_EQ(drawn->text, line.text) << line.letter;
        EXPECT_EQ(drawn->textcolour, CYAN);
    }
    // Letters without a line draw none; the other lines keep their places.
    for (char letter : {'T', 'S', 'a', 'A', 'C', 'J', 'x'}) {
        plotvar = letter;
        RecordingDC dc = painttext();
        EXPECT_EQ(dc.textat(10, 230), nullptr) << letter;
        EXPECT_NE(dc.textat(10, 200), nullptr);
    }
}

// A contour count beyond the table (no picture yet, or a broken count) reads no value outside
// it.
TEST(TextView, ContourCountOutsideTheTable) {
    setcontours();
    contourvalue[CONTOUR_VALUES - 1] = 0.75;
    plotvar = 'y';
    for (int count : {0, -3}) {
        ncontour = count;
        EXPECT_EQ(variableline('y'), "Depth, min=   0.05 m, max=   0.05 m");
    }
    ncontour = CONTOUR_VALUES + 5;
    EXPECT_EQ(variableline('y'), "Depth, min=   0.05 m, max=   0.75 m");
}

// The arrow or bar of the velocity legend stands for 60 pixels: 60 / (vectorscale *
// velocityscale) m/s. With 40 pixels per m/s at a vector factor of 1.5, 60 pixels are 1 m/s.
TEST(TextView, VelocityLegend) {
    for (char letter : {'U', 'V', 'u', 'w'}) {
        setcontours();
        plotvar = letter;
        vectorscale = 1.5;
        velocityscale = 40.0;
        RecordingDC dc = painttext();
        expecttext(dc, 210, 320, " 1.0000 m/s", BLACK);
        const DrawElement* shaft = dc.lineat({210, 300}, {270, 300});
        ASSERT_NE(shaft, nullptr);
        EXPECT_EQ(shaft->pen, (CPen{BLACK, 1}));
        const bool arrow = letter == 'U' || letter == 'V';
        EXPECT_EQ(dc.lineat({270, 300}, {250, 290}) != nullptr, arrow) << letter;
        EXPECT_EQ(dc.lineat({250, 310}, {270, 300}) != nullptr, arrow) << letter;
        EXPECT_EQ(dc.lineat({210, 290}, {210, 310}) != nullptr, !arrow) << letter;
        EXPECT_EQ(dc.lineat({270, 310}, {270, 290}) != nullptr, !arrow) << letter;
        EXPECT_EQ(dc.count(DrawElement::line), 10);

        // Before a painter has set the scale the legend is left out; the colours stay.
        velocityscale = 0.0;
        dc = painttext();
        EXPECT_EQ(dc.textat(210, 320), nullptr);
        EXPECT_EQ(dc.count(DrawElement::line), 7);
    }
}

// The profile legend: the value that 60 pixels stand for, 60 * maximum / scale.
TEST(TextView, ProfileLegend) {
    struct Case {
        char letter;
        int scale;
        double* maximum;
        const char* text;
    };
    const Case cases[] = {
        {'e', 0, &maxepsilon, " 6.0000 m2/s"}, {'I', 1, &maxeddyvisc, "   6.00 "},
        {'d', 1, &maxeddyvisc, "   6.00 "},    {'p', 2, &maxpressure, "   6.00 Pa"},
        {'k', 3, &maxkinen, "   6.00 m2/s"},   {'q', 4, &maxconc, "6.0000000"},
        {'c', 5, &maxconc, "6.0000000"}};
    for (const Case& c : cases) {
        setcontours();
        plotvar = c.letter;
        *c.maximum = 0.2;
        lpvectorscale[c.scale] = 2.0;
        RecordingDC dc = painttext();
        expecttext(dc, 210, 320, c.text, BLACK);
        EXPECT_NE(dc.lineat({210, 290}, {210, 310}), nullptr);

        lpvectorscale[c.scale] = 0.0;
        dc = painttext();
        EXPECT_EQ(dc.textat(210, 320), nullptr) << c.letter;
    }
    // Before a profile has been painted its maximum is 0: the bar stands for 0.
    setcontours();
    plotvar = 'p';
    RecordingDC dc = painttext();
    expecttext(dc, 210, 320, "   0.00 Pa", BLACK);
}

TEST(TextView, LeavesTheContextAsItFoundIt) {
    CFlowappView view;
    RecordingDC dc;
    dc.SelectPen(CPen{RGB(1, 2, 3), 2});
    dc.SetTextColor(RGB(4, 5, 6));
    plotvar = 'u';
    velocityscale = 10.0;
    view.plottext(&dc);
    EXPECT_EQ(dc.currentpen(), (CPen{RGB(1, 2, 3), 2}));
    EXPECT_EQ(dc.textcolour(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetWindowOrg(), (CPoint{0, 0}));
    EXPECT_EQ(view.GetWindowText(), "NORUK for Windows 1.0");
}

// A refused command stands on a red line of its own, below the variable line, until the next
// command: the status line beside it goes on showing the running calculation.
TEST(TextView, RefusedCommandOnItsOwnLine) {
    set_statustext("Iteration 3 of the water flow");
    commandrefusal = "Write RESULT not done: a calculation is running";
    RecordingDC refused = painttext();
    expecttext(refused, 10, 200, "Iteration 3 of the water flow", GREEN);
    expecttext(refused, 10, 255, "Write RESULT not done: a calculation is running", RED);
    commandrefusal.clear();
    EXPECT_EQ(painttext().textat(10, 255), nullptr);
}
