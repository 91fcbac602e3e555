/*
 * Holds the process-wide state of the plot window: view mode, scales and offsets per plot slot,
 * profile maxima, verification profiles, mouse hit state and the found flags of the input files.
 * plotstate_start lays the start values of a view, and clear_window_state returns every value to
 * zero, as at process start. plotslot maps a plot mode to the slot whose offsets it uses, and
 * zoompan scales those offsets about the centre of the view.
 */
#include "common/uistate.h"

#include "common/runstate.h"

// Every value starts at zero with the process; the view gives the start values when the
// window is created, the control-file reader its defaults when it runs.
int plotmode = 0;
int lastplotmode = 0;
int plotwq = 0;
int plotstress = 0;
double sievefraction = 0.0;
double mapscalex = 0.0;
double mapscaley = 0.0;
double csscaleh = 0.0;
double csscalev = 0.0;
double lpscaleh = 0.0;
double lpscalev = 0.0;
double gridscale = 0.0;
double vectorscale = 0.0;
// One scale per profile and one x/y offset pair per plot slot, zero until plotstate_start sets the
// scales to 1 and the offsets to 0.
double lpvectorscale[PROFILE_SCALES] = {};
double xoffset[PLOT_SLOTS] = {};
double yoffset[PLOT_SLOTS] = {};
int blacklines = 0;
int showlegend = 0;
int geointerval = 0;
double printscale = 0.0;
int verifystate = 0;
int verifyproj = 0;
int clipboardcopy = 0;

double plotwidth = 0.0;
double plotheight = 0.0;
double plotxmin = 0.0;
double plotymin = 0.0;
double lengthscale = 0.0;
double velocityscale = 0.0;
int ncontour = 0;
double maxvelocity = 0.0;
double maxpressure = 0.0;
double maxeddyvisc = 0.0;
double maxvertvelocity = 0.0;
double maxepsilon = 0.0;
double maxkinen = 0.0;
double maxconc = 0.0;
char plotlabel[PLOTLABEL_SIZE] = {};

int nverify = 0;
int verifypoints[VERIFY_PROFILES] = {};
double verifypos[VERIFY_PROFILES][2] = {};
double verifydata[VERIFY_PROFILES][VERIFY_POINTS][3] = {};

int nomovemode = 0;
int hitflag = 0;
int hiti = 0;
int hitj = 0;
int linenumbers = 0;
int showgeodata = 0;
int downx = 0;
int downy = 0;
int attracttype = 0;

double waterparroughness = 0.0;

int controlfound = 0;
int koordinafound = 0;
int geodatafound = 0;

void plotstate_start() {
    plotmode = PLOT_TEXT;
    // Not the text view's own mode: the first paint rebuilds the menu bar as on leaving the
    // grid editor.
    lastplotmode = PLOT_GRIDEDITOR;
    mapscalex = mapscaley = 1.0;
    csscaleh = csscalev = 1.0;
    lpscaleh = lpscalev = 1.0;
    gridscale = 1.0;
    vectorscale = 1.0;
    for (double& scale : lpvectorscale) {
        scale = 1.0;
    }
    for (int slot = 0; slot < PLOT_SLOTS; slot++) {
        xoffset[slot] = 0.0;
        yoffset[slot] = 0.0;
    }
    blacklines = 0;
    showlegend = 0;
    geointerval = 1;
    printscale = 0.0;
    verifystate = 0;
    verifyproj = 0;
    clipboardcopy = 0;
    velocityscale = 0.0;
    ncontour = 6;
    // The profile maxima until a profile view has been painted; maxvelocity keeps its value.
    maxpressure = maxeddyvisc = maxvertvelocity = maxepsilon = maxkinen = maxconc = 0.0;
}

// Unlike plotstate_start, this also zeroes maxvelocity, the plot size and origin, the verification
// profiles, the hit state and the found flags, and empties plotlabel, so nothing of an earlier
// window survives.
void clear_window_state() {
    plotmode = lastplotmode = plotwq = plotstress = 0;
    sievefraction = 0.0;
    mapscalex = mapscaley = csscaleh = csscalev = lpscaleh = lpscalev = 0.0;
    gridscale = vectorscale = 0.0;
    for (double& scale : lpvectorscale) {
        scale = 0.0;
    }
    for (int slot = 0; slot < PLOT_SLOTS; slot++) {
        xoffset[slot] = yoffset[slot] = 0.0;
    }
    blacklines = showlegend = geointerval = 0;
    printscale = 0.0;
    verifystate = verifyproj = clipboardcopy = 0;

    plotwidth = plotheight = plotxmin = plotymin = lengthscale = velocityscale = 0.0;
    ncontour = 0;
    maxvelocity = maxpressure = maxeddyvisc = maxvertvelocity = maxepsilon = maxkinen = maxconc =
        0.0;
    plotlabel[0] = '\0';

    nverify = 0;
    for (int n = 0; n < VERIFY_PROFILES; n++) {
        verifypoints[n] = 0;
        verifypos[n][0] = verifypos[n][1] = 0.0;
        for (auto& point : verifydata[n]) {
            point[0] = point[1] = point[2] = 0.0;
        }
    }

    nomovemode = hitflag = hiti = hitj = linenumbers = showgeodata = downx = downy = 0;
    attracttype = 0;
    waterparroughness = 0.0;
    controlfound = koordinafound = geodatafound = 0;
}

// PLOT_LONGITUDINAL and PLOT_VERIFY return the same slot 2, so they share one pair of offsets and
// zoom together. Every other mode gets PLOT_NOSLOT.
int plotslot(int mode) {
    switch (mode) {
    case PLOT_MAP:
        return 0;
    case PLOT_CROSSSECTION:
        return 1;
    case PLOT_LONGITUDINAL:
    case PLOT_VERIFY:
        return 2;
    case PLOT_GRIDEDITOR:
        return 3;
    default:
        return PLOT_NOSLOT;
    }
}

void zoompan(int slot, double factor) {
    // A slot outside 0..PLOT_SLOTS-1 leaves every offset untouched, so any mode without a slot can
    // be passed straight from plotslot.
    if (slot < 0 || slot >= PLOT_SLOTS) {
        return;
    }
    // The offset's distance from the centre 0.5 is scaled by factor, so the centre stays fixed:
    // with factor 2, an offset of 0.3 becomes 0.5 - 2 * 0.2 = 0.1, and factor 1 leaves it as it
    // is.
    xoffset[slot] = 0.5 - factor * (0.5 - xoffset[slot]);
    yoffset[slot] = 0.5 - factor * (0.5 - yoffset[slot]);
}

// Reads gridready from the run state, so the grid views count as ready whenever it is nonzero.
bool gridviewsready() {
    return gridready != 0;
}
