// The text view: the window's report on a running calculation. It shows the project title, how
// far the calculation is against its end (the progress line: iterations or time steps against
// K 1, simulated time, wall time taken and left), the normalised residuals of the last
// iteration of each flow equation, the step and status texts of the calculation threads, the
// range of the chosen plot variable (the span of the contour values that the plan view last
// used), the refusal of the last command and how the last calculation ended, a colour legend of
// the seven contour classes and a scale legend for the velocity arrows and the profile curves.
// It reads the shared state as it stands at the repaint; nothing in a calculation asks for one
// (the window looks now and then).
#include "ui/ui.h"

#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <cstdio>

namespace {
// Length of the legend's reference arrow or bar, pixels.
constexpr int LEGEND_LENGTH = 60;
// Below these a scale has not been set by a painter yet.
constexpr double VELOCITYSCALE_UNSET = 1e-10;
constexpr double PROFILESCALE_UNSET = 1e-15;
// The refused command's line and the line of the last calculation's ending, between the
// variable line and the legends.
constexpr int REFUSAL_LINE_Y = 255;
// The progress line, between the title and the residuals.
constexpr int PROGRESS_LINE_Y = 32;
constexpr int ENDING_LINE_Y = 272;

enum class Extra { none, level, levelsize, percent, name };
struct VariableLine {
    char letter;
    const char* format;
    Extra extra;
};

constexpr VariableLine variablelines[] = {
    {'D', "Depth-averaged velocity, min=%7.4lf m/s, max=%7.4lf m/s", Extra::none},
    {'F', "Froude number, min=%6.3lf , max=%6.3lf ", Extra::none},
    {'I', "Vertical diffusivity, level %d, min=%10.3e, max=%10.3e ", Extra::level},
    {'P', "Porosity, min=%5.3lf , max=%5.3lf ", Extra::none},
    {'W', "Vegetation parameter, min=%9.4le , max=%9.4le ", Extra::none},
    {'b', "Bed form height, min=%8.5lf m, max=%8.5lf m", Extra::none},
    {'c', "Concentration, level %d, size %d, min=%10.3e, max=%10.3e", Extra::levelsize},
    {'d', "Horizontal diffusivity, level %d, min=%10.3e, max=%10.3e ", Extra::level},
    {'f', "Active layer bed sediment fraction, min=%8.4lf %c, max=%8.4lf %c", Extra::percent},
    {'h', "Bed level changes, min=%7.4lf m, max=%7.4lf m ", Extra::none},
    {'s', "Bed level changes, min=%7.4lf m, max=%7.4lf m ", Extra::none},
    {'j', "Inactive layer bed sediment fraction, min=%8.4lf %c, max=%8.4lf %c", Extra::percent},
    {'k', "Turb. kin. en., level %d, min=%10.3e, max=%10.3e ", Extra::level},
    {'m', "Bed shear stress, min=%7.2lf N/m2, max=%7.2lf N/m2", Extra::none},
    {'p', "Pressure, level %d, min=%10.3e, max=%10.3e", Extra::level},
    {'q', "%30s, min=%12e, max=%12e", Extra::name},
    {'r', "Roughness, min=%8.5lf m, max=%8.5lf m", Extra::none},
    {'t', "Bed sediment thickness, min=%8.3lf m, max=%8.3lf m", Extra::none},
    {'u', "Horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s ", Extra::level},
    {'v', "Water levels, min=%7.2lf m, max=%7.2lf m", Extra::none},
    {'w', "Vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", Extra::level},
    {'y', "Depth, min=%7.2lf m, max=%7.2lf m", Extra::none},
    {'z', "Bed levels, min=%7.2lf m, max=%7.2lf m", Extra::none},
};

// The profile letters: which entry of lpvectorscale scales their curves, the maximum that the
// profile painters left, and the format of the value that the legend's 60 pixels stand for.
struct ProfileLegend {
    char letter;
    int scale;
    const double* maximum;
    const char* format;
};

const ProfileLegend profilelegends[] = {
    {'e', 0, &maxepsilon, "%7.4lf m2/s"}, {'I', 1, &maxeddyvisc, "%7.2lf "},
    {'d', 1, &maxeddyvisc, "%7.2lf "},    {'p', 2, &maxpressure, "%7.2lf Pa"},
    {'k', 3, &maxkinen, "%7.2lf m2/s"},   {'q', 4, &maxconc, "%9.7lf"},
    {'c', 5, &maxconc, "%9.7lf"},
};

template <class... Values> std::string format(const char* pattern, Values... values) {
    char text[256];
    printnumbers(text, sizeof text, pattern, values...);
    return text;
}

// The range shown: the first contour value and value number ncontour of the last contour
// picture. A count outside the table (no contour picture yet, or a broken count) is held to it.
void contourrange(double& minimum, double& maximum) {
    int last = ncontour - 1;
    if (last < 0) {
        last = 0;
    }
    if (last >= CONTOUR_VALUES) {
        last = CONTOUR_VALUES - 1;
    }
    minimum = contourvalue[0];
    maximum = contourvalue[last];
}

void bar(CDC* pDC) {
    pDC->MoveTo(210, 300);
    pDC->LineTo(270, 300);
    pDC->MoveTo(210, 290);
    pDC->LineTo(210, 310);
    pDC->MoveTo(270, 310);
    pDC->LineTo(270, 290);
}

void arrow(CDC* pDC) {
    pDC->MoveTo(210, 300);
    pDC->LineTo(270, 300);
    pDC->LineTo(250, 290);
    pDC->MoveTo(250, 310);
    pDC->LineTo(270, 300);
}

// The seven contour classes from the highest value down.
void colourlegend(CDC* pDC) {
    int y = 300;
    for (int n = CONTOUR_CLASSES - 1; n >= 0; n--) {
        pDC->SelectPen(CPen{CONTOUR_COLOURS[n], 1});
        pDC->MoveTo(10, y);
        pDC->LineTo(50, y);
        y += 10;
    }
    pDC->SetTextColor(DARKRED);
    pDC->TextOut(55, 290, "Max.");
    pDC->SetTextColor(NAVY);
    pDC->TextOut(55, 350, "Min.");
}

// The speed (arrows) or value (profiles) that the legend's 60 pixels stand for, black.
void scalelegend(CDC* pDC) {
    pDC->SelectPen(CPen{BLACK, 1});
    pDC->SetTextColor(BLACK);
    if (plotvar == 'U' || plotvar == 'V' || plotvar == 'u' || plotvar == 'w') {
        if (!(velocityscale > VELOCITYSCALE_UNSET)) {
            return;
        }
        if (plotvar == 'U' || plotvar == 'V') {
            arrow(pDC);
        } else {
            bar(pDC);
        }
        // The small addition keeps a zero vector factor from dividing by zero.
        double speed = LEGEND_LENGTH / (vectorscale * velocityscale + 1e-15);
        pDC->TextOut(210, 320, format("%7.4lf m/s", speed));
        return;
    }
    for (const ProfileLegend& legend : profilelegends) {
        if (legend.letter != plotvar) {
            continue;
        }
        double scale = lpvectorscale[legend.scale];
        if (!(scale > PROFILESCALE_UNSET)) {
            return;
        }
        bar(pDC);
        pDC->TextOut(210, 320, format(legend.format, LEGEND_LENGTH * *legend.maximum / scale));
        return;
    }
}
} // namespace

std::string variableline(char letter) {
    if (letter == 'V') {
        return "Velocity vector plot";
    }
    if (letter == 'g') {
        return "Plotting grid";
    }
    double minimum = 0.0;
    double maximum = 0.0;
    contourrange(minimum, maximum);
    if (letter == 'e') {
        const char* pattern = komega_model() ? "Omega, level %d, min=%10.3e, max=%10.3e"
                                             : "Epsilon, level %d, min=%10.3e, max=%10.3e";
        return format(pattern, plotlevel, minimum, maximum);
    }
    for (const VariableLine& line : variablelines) {
        if (line.letter != letter) {
            continue;
        }
        switch (line.extra) {
        case Extra::none:
            return format(line.format, minimum, maximum);
        case Extra::level:
            return format(line.format, plotlevel, minimum, maximum);
        case Extra::levelsize:
            return format(line.format, plotlevel, plotsize, minimum, maximum);
        case Extra::percent:
            return format(line.format, 100.0 * minimum, '%', 100.0 * maximum, '%');
        case Extra::name: {
            const int component = plotwq >= 0 && plotwq < WQ_NAMES ? plotwq : 0;
            return format(line.format, wqname[component], minimum, maximum);
        }
        }
    }
    return "";
}

void CFlowappView::plottext(CDC* pDC) {
    SetWindowText(TEXTVIEW_WINDOWTEXT);
    CPen previouspen = pDC->SelectPen(CPen{BLACK, 1});
    COLORREF previoustext = pDC->SetTextColor(BLACK);

    pDC->TextOut(10, 15, title + 1);
    // How far the calculation is against its end, and the time it took and still needs.
    if (const std::string progress = progress_line(); !progress.empty()) {
        pDC->TextOut(10, PROGRESS_LINE_Y, progress);
    }
    pDC->SetTextColor(BLUE);
    pDC->TextOut(10, 50, format("Residual x-velocity: %le", residual[EQ_U]));
    pDC->TextOut(10, 70, format("Residual y-velocity: %le", residual[EQ_V]));
    pDC->TextOut(10, 90, format("Residual z-velocity: %le", residual[EQ_W]));
    pDC->TextOut(10, 110, format("Residual continuity: %le", residual[EQ_PCORR]));
    pDC->TextOut(10, 130, format("Residual turb. k: %le", residual[EQ_KINEN]));
    pDC->TextOut(10, 150,
                 format(komega_model() ? "Residual omega: %le" : "Residual epsilon: %le",
                        residual[EQ_EPSILON]));
    pDC->SetTextColor(GREEN);
    pDC->TextOut(10, 180, get_steptext());
    pDC->TextOut(10, 200, get_statustext());
    std::string line = variableline(plotvar);
    if (!line.empty()) {
        pDC->SetTextColor(CYAN);
        pDC->TextOut(10, 230, line);
    }
    if (!commandrefusal.empty()) {
        pDC->SetTextColor(RED);
        pDC->TextOut(10, REFUSAL_LINE_Y, commandrefusal);
    } else if (!commandreport.empty()) {
        pDC->SetTextColor(BLACK);
        pDC->TextOut(10, REFUSAL_LINE_Y, commandreport);
    }
    // The status line of a finished run shows its last word only ("Solution converged"), and
    // what a run said on standard error nobody sees who started the window from a desktop.
    if (const std::string ending = endingline(); !ending.empty()) {
        pDC->SetTextColor(BLACK);
        pDC->TextOut(10, ENDING_LINE_Y, ending);
    }

    colourlegend(pDC);
    scalelegend(pDC);

    pDC->SelectPen(previouspen);
    pDC->SetTextColor(previoustext);
}
