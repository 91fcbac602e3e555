// The grid-definition commands of the grid editor's Define menu, which act on the grid point
// last picked with the mouse (hiti, hitj): its plan position and bed level typed in, and the
// attraction functions of the elliptic grid generator (data set W 7).
//
// An attraction function pulls the neighbouring grid lines towards a cross-section, a
// longitudinal line or a grid point; its record holds the indices, the type and two
// coefficients: the strength c1 and the decay c2 with the index distance. One record per key
// (the point and type; the cross-section i and type; the line j and type) is kept up to date:
// defining a function again for the same key replaces its coefficients.
//
// Each command ends with the picture redrawn, whatever the dialog's answer.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <cstdio>

namespace {
// Longest point label of the coordinates dialog, characters.
constexpr int POINT_LABEL_CHARS = 15;
// Coefficients of a new attraction function.
constexpr double NEW_COEFFICIENT = 1.0;

std::string numbertext(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "No. %2d", count);
    return text;
}

bool keymatches(const AttractRecord& record, int type, int i, int j) {
    if (record.type != type) {
        return false;
    }
    switch (type) {
    case 0:
    case 1:
        return record.i == i && record.j == j;
    case 2:
        return record.i == i;
    case 3:
        return record.j == j;
    default:
        return false;
    }
}
} // namespace

int attractionrecord(int type, int i, int j) {
    int found = 0;
    for (int n = 1; n <= nattract && n <= ATTRACT_RECORDS; n++) {
        if (keymatches(Attract[n], type, i, j)) {
            found = n;
        }
    }
    return found;
}

// ---- Give coordinates ----

CCoordinate::CCoordinate(CWnd* parent) : CDialog(IDD_COORDINATE, parent), x(0.0), y(0.0), z(0.0) {
    if (hiti > 0) {
        x = xc[hiti][hitj];
        y = yc[hiti][hitj];
        z = zc[hiti][hitj][1];
        char label[64];
        std::snprintf(label, sizeof label, "point (%d,%d)", hiti, hitj);
        point = label;
    }
}

void CCoordinate::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_COORDINATE_X, x);
    DDX_Text(pDX, IDC_COORDINATE_Y, y);
    DDX_Text(pDX, IDC_COORDINATE_Z, z);
    DDX_Text(pDX, IDC_COORDINATE_POINT, point);
    DDV_MaxChars(pDX, point, POINT_LABEL_CHARS);
}

// Only the point moves: the other levels of its column and the metric stay until the grid is
// implemented.
void CFlowappView::OnGiveCoordinates() {
    if (!fieldcommandmayrun("Give coordinates")) {
        return;
    }
    CCoordinate dialog;
    if (dialog.DoModal() == IDOK && hiti > 0) {
        xc[hiti][hitj] = dialog.x;
        yc[hiti][hitj] = dialog.y;
        zc[hiti][hitj][1] = dialog.z;
    }
    RedrawWindow();
}

// ---- Attraction functions ----

CAttract::CAttract(CWnd* parent)
    : CDialog(IDD_ATTRACT, parent), section(hiti), line(hitj), c1(NEW_COEFFICIENT),
      c2(NEW_COEFFICIENT) {
    const int found = attractionrecord(attracttype, hiti, hitj);
    if (found > 0) {
        c1 = Attract[found].c1;
        c2 = Attract[found].c2;
        number = numbertext(nattract);
    } else {
        number = numbertext(nattract + 1);
    }
    sectionlabel = attracttype == 3 ? " " : "Cross-section no.";
    linelabel = attracttype == 2 ? " " : "Long. section no.";
}

void CAttract::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ATTRACT_SECTION, section);
    DDX_Text(pDX, IDC_ATTRACT_LINE, line);
    DDX_Text(pDX, IDC_ATTRACT_NUMBER, number);
    DDX_Text(pDX, IDC_ATTRACT_C1, c1);
    DDX_Text(pDX, IDC_ATTRACT_C2, c2);
    DDX_Text(pDX, IDC_ATTRACT_SECTIONLABEL, sectionlabel);
    DDX_Text(pDX, IDC_ATTRACT_LINELABEL, linelabel);
}

// The record of the numbers as typed is written, a new one appended when none has their key.
// The list holds at most ATTRACT_RECORDS functions: a new one beyond is refused with the
// message of the control-file reader for too many W 7 data sets.
void CFlowappView::attractionfunction(int type) {
    if (!projectcommandmayrun("Attraction function")) {
        return;
    }
    attracttype = type;
    CAttract dialog;
    if (dialog.DoModal() == IDOK && hiti >= 1) {
        int record = attractionrecord(attracttype, dialog.section, dialog.line);
        if (record == 0 && nattract >= ATTRACT_RECORDS) {
            set_statustext("Error, too many W 7 data sets");
            Cwarning warning;
            warning.DoModal();
        } else {
            if (record == 0) {
                nattract++;
                record = nattract;
            }
            Attract[record] = {dialog.section, dialog.line, attracttype, dialog.c1, dialog.c2};
        }
    }
    RedrawWindow();
}

void CFlowappView::OnAttractCrossSection() {
    attractionfunction(2);
}
void CFlowappView::OnAttractLongProfile() {
    attractionfunction(3);
}
void CFlowappView::OnAttractPointStream() {
    attractionfunction(0);
}
void CFlowappView::OnAttractPointCrossStream() {
    attractionfunction(1);
}
