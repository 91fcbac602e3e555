// The contour values of the pictures and the colour of their lines: Scale > ContourLineValues
// opens a dialog of seven values (typed, filled evenly between the first and the seventh, or
// automatic again), View > Black lines switches between coloured and black lines. Both are
// commands of the view and redraw it at once. The values live in memory only (the control
// file's data set L gives their start).
#include "ui/ui.h"

#include "common/control.h"
#include "common/uistate.h"

namespace {
// The fields of the dialog by contour value 1..7.
constexpr int VALUE_FIELDS[7] = {IDC_CONTOUR_1, IDC_CONTOUR_2, IDC_CONTOUR_3, IDC_CONTOUR_4,
                                 IDC_CONTOUR_5, IDC_CONTOUR_6, IDC_CONTOUR_7};
constexpr int DIALOG_VALUES = 7;
// The step of the even filling: a sixth of the span, as the program has always rounded it.
constexpr double SIXTH = 0.16666666667;
} // namespace

// The fields show what stands in the table: the user's values or the automatic values of the
// last picture.
con_val::con_val(CWnd* parent)
    : CDialog(IDD_CONTOURVALUES, parent), automatic(contourmode < 0 ? 1 : 0), interpolate(0) {
    for (int n = 0; n < DIALOG_VALUES; n++) {
        value[n] = contourvalue[n];
    }
}

void con_val::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_CONTOUR_AUTOMATIC, automatic);
    DDX_Text(pDX, VALUE_FIELDS[6], value[6]);
    for (int n = 0; n < DIALOG_VALUES - 1; n++) {
        DDX_Text(pDX, VALUE_FIELDS[n], value[n]);
    }
    DDX_Check(pDX, IDC_CONTOUR_INTERPOLATE, interpolate);
}

// OK leaves seven user values or automatic values; Cancel changes nothing. The view is
// redrawn either way.
void CFlowappView::OnContourValues() {
    con_val dialog;
    if (dialog.DoModal() == IDOK) {
        if (dialog.automatic != 0) {
            contourmode = -1;
        } else if (dialog.interpolate != 0) {
            const double first = dialog.value[0];
            const double step = (dialog.value[6] - first) * SIXTH;
            contourvalue[0] = first;
            contourvalue[1] = first + step;
            contourvalue[2] = (first + step) + step;
            for (int n = 3; n < DIALOG_VALUES - 1; n++) {
                contourvalue[n] = n * step + first;
            }
            contourvalue[6] = dialog.value[6];
            contourmode = DIALOG_VALUES;
        } else {
            for (int n = 0; n < DIALOG_VALUES; n++) {
                contourvalue[n] = dialog.value[n];
            }
            contourmode = DIALOG_VALUES;
        }
    }
    RedrawWindow();
}

void CFlowappView::OnBlackLines() {
    blacklines = blacklines == 0 ? 1 : 0;
    RedrawWindow();
}
