// The view and the frame: every paint first fits the menu bar to the view mode, then hands the
// device context to the painter of the mode. The frame carries the menu bar and has no close
// box once the view has painted: File > Exit is the way out.
#include "ui/ui.h"

#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"

namespace {
// Positions of the top-level entries of the menu bar that the rebuild addresses.
constexpr UINT BAR_INPUT = 2;
constexpr UINT BAR_CALCULATIONS = 3;
constexpr UINT BAR_VARIABLE = 4;
constexpr UINT BAR_LEVEL = 5;
constexpr UINT BAR_GENERATE = 9;
constexpr UINT BAR_DEFINE = 10;
constexpr UINT BAR_HELP = 11;

// The band at the top of a picture that holds a refusal, and the top of its text, pixels.
constexpr int REFUSAL_BAND = 24;
constexpr int REFUSAL_TOP = 4;

constexpr UINT stressitems[] = {ID_VAR_T11, ID_VAR_T12,     ID_VAR_T13,     ID_VAR_T21,
                                ID_VAR_T22, ID_VAR_T23,     ID_VAR_T31,     ID_VAR_T32,
                                ID_VAR_T33, ID_VAR_SOURCEX, ID_VAR_SOURCEY, ID_VAR_SOURCEZ};

void setentry(CMenu* bar, UINT position, const char* text, bool enabled) {
    bar->ModifyMenu(position, MF_BYPOSITION | (enabled ? MF_STRING : MF_GRAYED), 0, text);
}
} // namespace

CFlowappView::CFlowappView() {
    plotstate_start();
}

bool CFlowappView::PreCreateWindow(CREATESTRUCT& cs) {
    return CView::PreCreateWindow(cs);
}

void CFlowappView::OnDraw(CDC* pDC) {
    printscale = 0.0;
    rebuildmenubar();
    paintmode(pDC);
    refusaloverpicture(pDC);
}

// The pictures fill the window and keep no line free: a refusal (red) or else the report of the
// last command (black) is written over the top of the picture, on a white band so that lines
// beneath do not cross it. Only on the screen: a
// printed or copied picture is the picture alone. The text view has a line of its own for it.
void CFlowappView::refusaloverpicture(CDC* pDC) {
    const bool refused = !commandrefusal.empty();
    if (plotmode == PLOT_TEXT || (!refused && commandreport.empty())) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const CPoint origin = pDC->SetWindowOrg(0, 0);
    const CPen pen = pDC->SelectPen(CPen{WHITE, 1});
    const CBrush brush = pDC->SelectBrush(CBrush{WHITE});
    const CPoint band[] = {
        {0, 0}, {client.Width(), 0}, {client.Width(), REFUSAL_BAND}, {0, REFUSAL_BAND}};
    pDC->Polygon(band, 4);
    const COLORREF text = pDC->SetTextColor(refused ? RED : BLACK);
    pDC->TextOut(10, REFUSAL_TOP, refused ? commandrefusal : commandreport);
    pDC->SetTextColor(text);
    pDC->SelectBrush(brush);
    pDC->SelectPen(pen);
    pDC->SetWindowOrg(origin.x, origin.y);
}

void CFlowappView::rebuildmenubar() {
    if (frame == nullptr) {
        return;
    }
    CMenu* bar = frame->GetMenu();
    setentry(bar, BAR_HELP, "", false);
    if (plotmode < PLOT_TEXT) {
        if (plotmode != lastplotmode) {
            setentry(bar, BAR_LEVEL, plotmode == PLOT_MAP ? "Level" : "Profile", true);
        }
        bar->ModifyMenu(ID_VIEW_BLACKLINES, MF_BYCOMMAND | MF_STRING, ID_VIEW_BLACKLINES,
                        blacklines == 0 ? "Black lines" : "Colour lines");
    }
    if (plotmode == PLOT_GRIDEDITOR && lastplotmode != PLOT_GRIDEDITOR) {
        lastplotmode = PLOT_GRIDEDITOR;
        setentry(bar, BAR_GENERATE, "Generate", true);
        setentry(bar, BAR_DEFINE, "Define", true);
        for (UINT position : {BAR_INPUT, BAR_CALCULATIONS, BAR_VARIABLE, BAR_LEVEL}) {
            setentry(bar, position, "", false);
        }
    } else if (plotmode != PLOT_GRIDEDITOR && lastplotmode == PLOT_GRIDEDITOR) {
        lastplotmode = plotmode;
        setentry(bar, BAR_GENERATE, "", false);
        setentry(bar, BAR_DEFINE, "", false);
        setentry(bar, BAR_INPUT, "Input Edit", true);
        setentry(bar, BAR_CALCULATIONS, "Calculation", true);
        setentry(bar, BAR_VARIABLE, "Variable", true);
        setentry(bar, BAR_LEVEL, "Level/section", true);
    }
    // Without a stress model or an algebraic Reynolds-stress model there are no stresses to
    // show. The two values come from the control file, which the batch driver reads while the
    // window opens: the items are judged only once it has been read (the grid is ready), so
    // that an early paint does not take them away for good.
    if (gridready != 0 && stressmodel == 0 && earsmoption == 0) {
        for (UINT id : stressitems) {
            bar->ModifyMenu(id, MF_BYCOMMAND | MF_GRAYED, 0, "");
        }
    }
    frame->DrawMenuBar();
    if (frame->GetSystemMenu(false)->DeleteMenu(SC_CLOSE, MF_BYCOMMAND) && frame->peer != nullptr) {
        frame->peer->systemmenuchanged();
    }
}

void CFlowappView::paintmode(CDC* pDC) {
    switch (plotmode) {
    case PLOT_GRIDEDITOR:
        plotgrideditor(pDC);
        break;
    case PLOT_TEXT:
        plottext(pDC);
        break;
    case PLOT_LONGITUDINAL:
        plotlongitudinal(pDC);
        break;
    case PLOT_VERIFY:
        plotverify(pDC);
        break;
    default:
        plotmap(pDC);
        break;
    }
}

// The frame's title is the application's title alone, never a document name.
bool CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) {
        return false;
    }
    cs.style &= ~FWS_ADDTOTITLE;
    return true;
}

// A command that acts on the project takes away the refusal and the ending line, which the
// user has read; one that only looks at the project (a view, a variable, a pan) keeps them, so
// that they can be read in any view.
bool CMainFrame::OnCmdMsg(UINT id, bool execute) {
    if (execute && actsonproject(id)) {
        useracted();
    }
    return CFrameWnd::OnCmdMsg(id, execute);
}
