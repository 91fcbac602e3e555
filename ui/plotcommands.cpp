// Pan, zoom, stretch, vector length and the level, cross-section and profile shown: document
// commands that change only the plot state of the current view mode and then ask for a
// repaint, also when they changed nothing. None waits for the grid.
//
// Each view mode has its slot of pans and scales: the plan view, the cross-section, the two
// profile views together (a pan made in the longitudinal profile is seen in the verify view)
// and the grid editor; the text view has none. A pan is a fraction of the client area. A zoom
// of the plan view and the grid editor keeps the point in the middle of the window where it is;
// in the vertical pictures it keeps the pans.
#include "ui/ui.h"

#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <cstring>

namespace {
struct Pan {
    UINT id;
    double dx, dy; // fractions of the client area's width and height
};
constexpr Pan PANS[] = {
    {ID_MOVE_LEFT, -0.2, 0.0},   {ID_MOVE_RIGHT, 0.2, 0.0},      {ID_MOVE_UP, 0.0, 0.2},
    {ID_MOVE_DOWN, 0.0, -0.2},   {ID_MOVE_FINELEFT, -0.02, 0.0}, {ID_MOVE_FINERIGHT, 0.02, 0.0},
    {ID_MOVE_FINEUP, 0.0, 0.02}, {ID_MOVE_FINEDOWN, 0.0, -0.02},
};

struct Factor {
    UINT id;
    double factor;
};
constexpr Factor ZOOMS[] = {{ID_SCALE_ENLARGE, 1.3},
                            {ID_SCALE_SHRINK, 0.7},
                            {ID_SCALE_FINEENLARGE, 1.05},
                            {ID_SCALE_FINESHRINK, 0.95}};
// Enlarge and shrink of the vectors are not inverse: 1.3 x 0.6 = 0.78.
constexpr Factor VECTORS[] = {{ID_SCALE_VECTORENLARGE, 1.3}, {ID_SCALE_VECTORSHRINK, 0.6}};

struct Stretch {
    UINT id;
    double horizontal, vertical;
};
constexpr Stretch STRETCHES[] = {{ID_SCALE_THIN, 0.7, 1.0},
                                 {ID_SCALE_THICK, 1.3, 1.0},
                                 {ID_SCALE_HIGH, 1.0, 1.3},
                                 {ID_SCALE_LOW, 1.0, 0.7}};

// The numbers of the Level/Section jumps, from ID_LEVEL_JUMP_FIRST and ID_LEVEL_JUMP200_FIRST.
constexpr int JUMPS[] = {1, 2, 3, 5, 10, 15, 20, 30, 40, 50, 70, 100};
constexpr int JUMPS200[] = {200, 300, 400, 500, 600, 700, 800, 900, 1000};

template <class Entry, std::size_t N> const Entry* entryof(const Entry (&table)[N], UINT id) {
    for (const Entry& entry : table) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The profile curve of the verify view that a letter draws, or -1 when it draws none.
int profilecurve(char letter) {
    const char* letters = "edpkqc"; // the order of lpvectorscale
    const char* found = letter != '\0' ? std::strchr(letters, letter) : nullptr;
    return found != nullptr ? static_cast<int>(found - letters) : -1;
}
} // namespace

void CFlowappDoc::OnPan(UINT id) {
    const Pan* pan = entryof(PANS, id);
    const int slot = plotslot(plotmode);
    if (pan != nullptr && slot != PLOT_NOSLOT) {
        xoffset[slot] += pan->dx;
        yoffset[slot] += pan->dy;
    }
    UpdateAllViews(nullptr);
}

// The grid editor keeps its pan: Move > Back returns only the pictures of the flow to their
// place.
void CFlowappDoc::OnMoveBack() {
    const int slot = plotslot(plotmode);
    if (slot != PLOT_NOSLOT && plotmode != PLOT_GRIDEDITOR) {
        xoffset[slot] = 0.0;
        yoffset[slot] = 0.0;
    }
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnZoom(UINT id) {
    const Factor* zoom = entryof(ZOOMS, id);
    const double f = zoom != nullptr ? zoom->factor : 1.0;
    switch (plotmode) {
    case PLOT_MAP:
        mapscalex *= f;
        mapscaley *= f;
        zoompan(0, f);
        break;
    case PLOT_CROSSSECTION:
        csscaleh *= f;
        csscalev *= f;
        break;
    case PLOT_LONGITUDINAL:
    case PLOT_VERIFY:
        lpscaleh *= f;
        lpscalev *= f;
        break;
    case PLOT_GRIDEDITOR:
        gridscale *= f;
        zoompan(3, f);
        break;
    default:
        break;
    }
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnStretch(UINT id) {
    const Stretch* stretch = entryof(STRETCHES, id);
    if (stretch != nullptr) {
        if (plotmode == PLOT_CROSSSECTION) {
            csscaleh *= stretch->horizontal;
            csscalev *= stretch->vertical;
        } else if (plotmode == PLOT_LONGITUDINAL || plotmode == PLOT_VERIFY) {
            lpscaleh *= stretch->horizontal;
            lpscalev *= stretch->vertical;
        }
    }
    UpdateAllViews(nullptr);
}

// The scales of the current view back to 1; the vectors in every view; pans and the profile
// curves stay.
void CFlowappDoc::OnScaleBack() {
    switch (plotmode) {
    case PLOT_MAP:
        mapscalex = mapscaley = 1.0;
        break;
    case PLOT_CROSSSECTION:
        csscaleh = csscalev = 1.0;
        break;
    case PLOT_LONGITUDINAL:
    case PLOT_VERIFY:
        lpscaleh = lpscalev = 1.0;
        break;
    case PLOT_GRIDEDITOR:
        gridscale = 1.0;
        break;
    default:
        break;
    }
    vectorscale = 1.0;
    UpdateAllViews(nullptr);
}

// The plan view fits the grid into the window; the cross-section and the profiles fit their own
// extent at scale 1 without a pan; the grid editor and the text view keep theirs.
void CFlowappDoc::OnScaleFit() {
    switch (plotmode) {
    case PLOT_MAP:
        fitplanview();
        break;
    case PLOT_CROSSSECTION:
        csscaleh = csscalev = 1.0;
        xoffset[1] = yoffset[1] = 0.0;
        break;
    case PLOT_LONGITUDINAL:
    case PLOT_VERIFY:
        lpscaleh = lpscalev = 1.0;
        xoffset[2] = yoffset[2] = 0.0;
        break;
    default:
        break;
    }
    UpdateAllViews(nullptr);
}

// In the profile views a scalar letter lengthens or shortens its own profile curve; everywhere
// else the velocity arrows.
void CFlowappDoc::OnVectorScale(UINT id) {
    const Factor* vector = entryof(VECTORS, id);
    const double f = vector != nullptr ? vector->factor : 1.0;
    const int curve = profilecurve(plotvar);
    if ((plotmode == PLOT_LONGITUDINAL || plotmode == PLOT_VERIFY) && curve >= 0) {
        lpvectorscale[curve] *= f;
    } else {
        vectorscale *= f;
    }
    UpdateAllViews(nullptr);
}

// One step moves every index at and below the current view's own: in the plan view the level,
// the cross-section and the profile together, in the cross-section the section and the
// profile, in the longitudinal profile the profile.
void CFlowappDoc::OnLevelIncrease() {
    if (plotmode == PLOT_MAP && plotlevel < znumber) {
        plotlevel++;
    }
    if ((plotmode == PLOT_MAP || plotmode == PLOT_CROSSSECTION) && plotsection < xnumber) {
        plotsection++;
    }
    if (plotmode <= PLOT_LONGITUDINAL && plotmode >= PLOT_MAP && plotprofile < ynumber) {
        plotprofile++;
    }
    UpdateAllViews(nullptr);
}

// The level may go down to 0 (the bed grid level), the section and the profile to 1.
void CFlowappDoc::OnLevelDecrease() {
    if (plotmode == PLOT_MAP && plotlevel > 0) {
        plotlevel--;
    }
    if ((plotmode == PLOT_MAP || plotmode == PLOT_CROSSSECTION) && plotsection > 1) {
        plotsection--;
    }
    if (plotmode <= PLOT_LONGITUDINAL && plotmode >= PLOT_MAP && plotprofile > 1) {
        plotprofile--;
    }
    UpdateAllViews(nullptr);
}

// A jump sets only the current view's own index, at most the last of the grid.
void CFlowappDoc::OnLevelJump(UINT id) {
    int number = 0;
    if (id >= ID_LEVEL_JUMP_FIRST && id <= ID_LEVEL_JUMP_LAST) {
        number = JUMPS[id - ID_LEVEL_JUMP_FIRST];
    } else if (id >= ID_LEVEL_JUMP200_FIRST && id <= ID_LEVEL_JUMP200_LAST) {
        number = JUMPS200[id - ID_LEVEL_JUMP200_FIRST];
    }
    if (number > 0) {
        if (plotmode == PLOT_MAP) {
            plotlevel = std::min(znumber, number);
        } else if (plotmode == PLOT_CROSSSECTION) {
            plotsection = std::min(xnumber, number);
        } else if (plotmode == PLOT_LONGITUDINAL) {
            plotprofile = std::min(ynumber, number);
        }
    }
    UpdateAllViews(nullptr);
}
