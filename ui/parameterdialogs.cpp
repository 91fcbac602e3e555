// The parameter dialogs of Input Edit: the numerical settings of the water-flow computation and
// the grain sizes, fall velocities and inflow concentrations of the first seven sediment sizes.
//
// Each dialog shows the control parameters as they stand and, on OK only, writes the edited
// values straight back into them, one after the other; Cancel changes nothing. A calculation
// that runs meanwhile reads each value at its next use, so it may see some new and some old
// values. The files are not touched: File > Write CONTROL.NEW writes the parameters out.
#include "ui/ui.h"

#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>

namespace {
// Relaxation factors (K 3: RELAX_EDIT_LOW..RELAX_EDIT_HIGH of common/control.h, which says why
// the file and the boundary set-up take other ranges), the time step (s), the outer iterations,
// the roughness field and the Rhie-Chow relaxation (F 21) are accepted within these ranges.
constexpr double TIMESTEP_LOW = 0.0;
constexpr double TIMESTEP_HIGH = 1e9;
constexpr unsigned int TOTAL_LOW = 1;
constexpr unsigned int TOTAL_HIGH = 100000000;
constexpr double ROUGHNESS_LOW = -1.1;
constexpr double ROUGHNESS_HIGH = 100.0;
constexpr double RHIECHOW_LOW = 0.0;
constexpr double RHIECHOW_HIGH = 1.0;

// The equations in the order in which the exchange takes their block-correction boxes, sweeps
// and scheme boxes.
constexpr int EXCHANGE_ORDER[] = {EQ_EPSILON, EQ_KINEN, EQ_PCORR, EQ_U, EQ_V, EQ_W};

// A check box shows a setting as ticked only when it is 1: block correction and scheme know
// other values, which OK then turns into 0.
int ticked(int setting) {
    return setting == 1 ? 1 : 0;
}

// The sediment rows that stand for existing sizes.
int sedimentrows() {
    return std::clamp(nsizes, 0, SEDIDATA_ROWS);
}

// A grain without size has no settling, no critical shear and no transport stage: the sediment
// formulas divide by the diameter and the fall velocity. The rows of existing sizes therefore
// take only positive values; the empty rows keep their 0.
constexpr const char* PROMPT_POSITIVE_NUMBER = "Please enter a number greater than 0.";

void positive_for_size(CDataExchange* pDX, int row, double value) {
    if (row <= sedimentrows() && pDX->m_bSaveAndValidate && !pDX->failed() && !(value > 0.0)) {
        pDX->Fail(PROMPT_POSITIVE_NUMBER);
    }
}
} // namespace

// ---- Water flow parameters ----

Cwaterpar::Cwaterpar(CWnd* parent)
    : CDialog(IDD_WATERPAR, parent), relaxation{}, sweeps{}, blockcorrection{}, sou{}, step(0.0),
      inner(0), total(0), roughness(0.0), outflowcorrection(0), rhiechow(0.0) {
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        blockcorrection[e] = ticked(blockcorr[e]);
        if (e != EQ_PCORR) {
            sou[e] = ticked(scheme[e]);
        }
        relaxation[e] = relax[e];
        sweeps[e] = static_cast<unsigned int>(nsweeps[e]);
    }
    outflowcorrection = ticked(optionE);
    step = timestep;
    inner = static_cast<unsigned int>(InnerIter);
    total = static_cast<unsigned int>(MaxIter);
    rhiechow = rhiechowrelax;
    roughness = waterparroughness;
}

// The order of the exchange decides which field a refused OK reports: the first that fails.
void Cwaterpar::DoDataExchange(CDataExchange* pDX) {
    for (int e : EXCHANGE_ORDER) {
        DDX_Check(pDX, IDC_WATERPAR_BLOCK[e], blockcorrection[e]);
    }
    DDX_Check(pDX, IDC_WATERPAR_OUTFLOW, outflowcorrection);
    DDX_Text(pDX, IDC_WATERPAR_INNER, inner);
    for (int e : EXCHANGE_ORDER) {
        DDX_Text(pDX, IDC_WATERPAR_SWEEPS[e], sweeps[e]);
    }
    for (int e : {EQ_KINEN, EQ_EPSILON, EQ_PCORR}) {
        DDX_Text(pDX, IDC_WATERPAR_RELAX[e], relaxation[e]);
        DDV_MinMaxDouble(pDX, relaxation[e], RELAX_EDIT_LOW, RELAX_EDIT_HIGH);
    }
    DDX_Text(pDX, IDC_WATERPAR_RHIECHOW, rhiechow);
    DDV_MinMaxDouble(pDX, rhiechow, RHIECHOW_LOW, RHIECHOW_HIGH);
    for (int e : {EQ_U, EQ_V, EQ_W}) {
        DDX_Text(pDX, IDC_WATERPAR_RELAX[e], relaxation[e]);
        DDV_MinMaxDouble(pDX, relaxation[e], RELAX_EDIT_LOW, RELAX_EDIT_HIGH);
    }
    DDX_Text(pDX, IDC_WATERPAR_ROUGHNESS, roughness);
    DDV_MinMaxDouble(pDX, roughness, ROUGHNESS_LOW, ROUGHNESS_HIGH);
    for (int e : EXCHANGE_ORDER) {
        if (e != EQ_PCORR) {
            DDX_Check(pDX, IDC_WATERPAR_SOU[e], sou[e]);
        }
    }
    DDX_Text(pDX, IDC_WATERPAR_TIMESTEP, step);
    DDV_MinMaxDouble(pDX, step, TIMESTEP_LOW, TIMESTEP_HIGH);
    DDX_Text(pDX, IDC_WATERPAR_TOTAL, total);
    DDV_MinMaxUInt(pDX, total, TOTAL_LOW, TOTAL_HIGH);
}

// After OK the running water-flow computation is asked, last of all, to allocate the arrays
// that the new settings need (the second-order neighbours, the transient time levels).
void CFlowappView::OnWaterpar() {
    if (!projectcommandmayrun("Water flow parameters")) {
        return;
    }
    Cwaterpar dialog;
    if (dialog.DoModal() != IDOK) {
        return;
    }
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        blockcorr[e] = dialog.blockcorrection[e];
        if (e != EQ_PCORR) {
            scheme[e] = dialog.sou[e];
        }
        relax[e] = dialog.relaxation[e];
        nsweeps[e] = static_cast<int>(dialog.sweeps[e]);
    }
    timestep = dialog.step;
    InnerIter = static_cast<int>(dialog.inner);
    MaxIter = static_cast<long>(dialog.total);
    rhiechowrelax = dialog.rhiechow;
    optionE = dialog.outflowcorrection;
    waterparroughness = dialog.roughness;
    initarraysflag = 1;
}

// ---- Sediment data ----

CSedidata::CSedidata(CWnd* parent) : CDialog(IDD_SEDIDATA, parent), size{}, fall{}, inflow{} {
    for (int row = 1; row <= sedimentrows(); row++) {
        size[row] = diameter[row];
        fall[row] = fallvelocity[row];
        inflow[row] = inflowconc[row];
    }
}

void CSedidata::DoDataExchange(CDataExchange* pDX) {
    for (int row = 1; row <= SEDIDATA_ROWS; row++) {
        DDX_Text(pDX, IDC_SEDIDATA_FALL[row], fall[row]);
        positive_for_size(pDX, row, fall[row]);
    }
    for (int row = 1; row <= SEDIDATA_ROWS; row++) {
        DDX_Text(pDX, IDC_SEDIDATA_INFLOW[row], inflow[row]);
    }
    for (int row = 1; row <= SEDIDATA_ROWS; row++) {
        DDX_Text(pDX, IDC_SEDIDATA_SIZE[row], size[row]);
        positive_for_size(pDX, row, size[row]);
    }
}

// Rows of sizes that do not exist are shown empty (0) and never stored.
void CFlowappView::OnSedimentPar() {
    if (!projectcommandmayrun("Sediment parameters")) {
        return;
    }
    CSedidata dialog;
    if (dialog.DoModal() != IDOK) {
        return;
    }
    for (int row = 1; row <= sedimentrows(); row++) {
        diameter[row] = dialog.size[row];
        fallvelocity[row] = dialog.fall[row];
        inflowconc[row] = dialog.inflow[row];
    }
}
