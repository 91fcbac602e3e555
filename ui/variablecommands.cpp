// The variable, the sediment size, the water-quality component, the stress component, the
// verify projection, the legend and the density of the terrain points: document commands that
// store a choice in the plot state and ask for a repaint. A choice that the run cannot show (a
// size or component it does not have, stresses without a stress model, vegetation without its
// arrays) is refused: nothing changes and nothing is repainted.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>

namespace {
// The letter each Variable item stores (the bed changes, the sieves and the vegetation choose
// theirs by the run, below).
struct Letter {
    UINT id;
    char letter;
};
constexpr Letter LETTERS[] = {
    {ID_VAR_VECTORS, 'V'},
    {ID_VAR_HORIZONTALVELOCITY, 'u'},
    {ID_VAR_VERTICALVELOCITY, 'w'},
    {ID_VAR_PRESSURE, 'p'},
    {ID_VAR_KINEN, 'k'},
    {ID_VAR_EPSILON, 'e'},
    {ID_VAR_HORIZONTALEDDY, 'd'},
    {ID_VAR_VERTICALEDDY, 'I'},
    {ID_VAR_GRID, 'g'},
    {ID_VAR_DEPTH, 'y'},
    {ID_VAR_BEDLEVELS, 'z'},
    {ID_VAR_WATERLEVELS, 'v'},
    {ID_VAR_FROUDE, 'F'},
    {ID_VAR_DEPTHAVERAGED, 'D'},
    {ID_VAR_ROUGHNESS, 'r'},
    {ID_VAR_BEDSHEAR, 'm'},
    {ID_VAR_BEDTHICKNESS, 't'},
    {ID_VAR_SECONDARYANGLE, 'C'},
    {ID_VAR_CONCENTRATION, 'c'},
    {ID_VAR_FRACTIONACTIVE, 'f'},
    {ID_VAR_FRACTIONINACTIVE, 'j'},
    {ID_VAR_BEDFORMHEIGHT, 'b'},
    {ID_VAR_SEDIMENTGROUP, 'S'},
    {ID_VAR_POROSITY, 'P'},
};

// Reynolds stresses T11..T33 are components 0..8, the extra sources 10..12.
struct Stress {
    UINT id;
    int component;
};
constexpr Stress STRESSES[] = {{ID_VAR_T11, 0},      {ID_VAR_T12, 1},      {ID_VAR_T13, 2},
                               {ID_VAR_T21, 3},      {ID_VAR_T22, 4},      {ID_VAR_T23, 5},
                               {ID_VAR_T31, 6},      {ID_VAR_T32, 7},      {ID_VAR_T33, 8},
                               {ID_VAR_SOURCEX, 10}, {ID_VAR_SOURCEY, 11}, {ID_VAR_SOURCEZ, 12}};

// Bed changes of the bed-change loop that updates the bed fractions its own way (F 68 = 2) are
// kept in BedMove; the others are read from the levels.
constexpr int F68_BEDMOVE = 2;
// Bed-shear methods above 1 store the d90 of the active layer themselves.
constexpr int SHEAR_STORES_D90 = 1;
// The sieve fractions: D90 and d50.
constexpr double D90 = 0.9;
constexpr double D50 = 0.5;
// The largest size that the items 20 .. 50 choose.
constexpr int LARGE_SIZE = 20;
} // namespace

void CFlowappDoc::OnVariable(UINT id) {
    for (const Letter& item : LETTERS) {
        if (item.id == id) {
            plotvar = item.letter;
            UpdateAllViews(nullptr);
            return;
        }
    }
}

void CFlowappDoc::OnVariableBedChanges() {
    plotvar = F68mode == F68_BEDMOVE ? 'h' : 's';
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnSieve(UINT id) {
    switch (id) {
    case ID_SIEVE_D90:
        sievefraction = D90;
        plotvar = shearoption > SHEAR_STORES_D90 ? 'A' : 'a';
        break;
    case ID_SIEVE_D50:
        sievefraction = D50;
        plotvar = 'a';
        break;
    case ID_SIEVE_INACTIVE_D50:
        sievefraction = D50;
        plotvar = 'J';
        break;
    default:
        return;
    }
    UpdateAllViews(nullptr);
}

// Vegetation exists only when the run reads it (F 115), the vegetation and porosity files have
// been read and its arrays are allocated.
void CFlowappDoc::OnVariableVegetation() {
    if (vegoption < 1 || porosityread < 1 || vegvalue == nullptr) {
        return;
    }
    plotvar = 'W';
    UpdateAllViews(nullptr);
}

// The stresses of the stress plug-in or of the algebraic Reynolds-stress model; the extra
// source terms only of the stress plug-in.
void CFlowappDoc::OnStress(UINT id) {
    for (const Stress& item : STRESSES) {
        if (item.id != id) {
            continue;
        }
        const bool exists = item.component >= FIRST_MOMENTUM_SOURCE
                                ? stressmodel != 0
                                : stressmodel != 0 || earsmoption != 0;
        if (!exists) {
            return;
        }
        plotvar = 'T';
        plotstress = item.component;
        UpdateAllViews(nullptr);
        return;
    }
}

// Sum and sizes 1..10: the concentration of the size, or the bed fraction of the size while
// that is shown.
void CFlowappDoc::OnSedimentSize(UINT id) {
    const int size = static_cast<int>(id - ID_SIZE_SUM);
    if (size >= 2 && nsizes < size) {
        return;
    }
    plotsize = size;
    if (plotvar != 'f') {
        plotvar = 'c';
    }
    UpdateAllViews(nullptr);
}

// The items 20, 30, 40 and 50 choose size 20, or the finest size of a run with fewer; the
// variable stays.
void CFlowappDoc::OnSedimentSizeLarge(UINT id) {
    plotsize = std::min(nsizes, LARGE_SIZE);
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnSedimentSizeIncrease() {
    if (plotsize < nsizes) {
        plotsize++;
    }
    UpdateAllViews(nullptr);
}

// Down to 0, the sum of the sizes.
void CFlowappDoc::OnSedimentSizeDecrease() {
    if (plotsize > 0) {
        plotsize--;
    }
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnWaterQuality(UINT id) {
    const int component = static_cast<int>(id - ID_WQ_FIRST);
    if (nwq < component + 1) {
        return;
    }
    plotvar = 'q';
    plotwq = component;
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnVerifyProjection(UINT id) {
    verifyproj = static_cast<int>(id - ID_VERIFYPROJ_FIRST);
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnVerifyVectors() {
    readverify();
}

void CFlowappDoc::OnViewLegend() {
    showlegend = showlegend == 0 ? 1 : 0;
    UpdateAllViews(nullptr);
}

// Every 1st, 10th, .. 1000000th terrain point.
void CFlowappDoc::OnGeodataInterval(UINT id) {
    int interval = 1;
    for (UINT n = ID_VIEW_GEOINTERVAL_FIRST; n < id; n++) {
        interval *= 10;
    }
    geointerval = interval;
    UpdateAllViews(nullptr);
}
