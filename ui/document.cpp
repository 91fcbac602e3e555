// The document: it holds no data (the project is the working directory and the global state);
// its commands change the plot state and ask the view to repaint. The view modes that draw the
// grid wait until the batch driver has built it: before that such a command does nothing at
// all, not even a repaint. The text view is always there.
#include "ui/ui.h"

#include "common/uistate.h"

bool CFlowappDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

void CFlowappDoc::OnViewUpdate() {
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnViewText() {
    plotmode = PLOT_TEXT;
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnViewMap() {
    if (!gridviewsready()) {
        return;
    }
    plotmode = PLOT_MAP;
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnViewCrossSection() {
    if (!gridviewsready()) {
        return;
    }
    plotmode = PLOT_CROSSSECTION;
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnViewLongitudinal() {
    if (!gridviewsready()) {
        return;
    }
    plotmode = PLOT_LONGITUDINAL;
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnViewGridEditor() {
    if (!gridviewsready()) {
        return;
    }
    plotmode = PLOT_GRIDEDITOR;
    UpdateAllViews(nullptr);
}

// The verify view shows the measured profiles of the file verify: the verify command reads it
// (or switches the profiles on and off) and repaints.
void CFlowappDoc::OnViewVerifyProfile() {
    if (!gridviewsready()) {
        return;
    }
    plotmode = PLOT_VERIFY;
    readverify();
}

void CFlowappDoc::OnFileExit() {
    CEndDialog dialog;
    dialog.DoModal();
}

void CFlowappDoc::OnQuickExit() {
    CEndDialog::OnQuit();
}
