// Printing and the clipboard: the painters draw the picture of the current view mode on a
// printer page or into the clipboard picture, through the same dispatch as on the screen.
//
// A page is drawn at printscale, half the height of the page's drawing rectangle (device
// units): the painters scale the picture's height to it, its width by the whole number of times
// that it exceeds the window's height, and their pens with it. Every screen paint and the end
// of a job set printscale back to 0. The clipboard picture is drawn at the window's own size
// with printscale 0 and clipboardcopy 1, which draws contour lines as straight segments.
#include "ui/ui.h"

#include "common/uistate.h"

#include <cstdlib>

bool CFlowappView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CFlowappView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {}

void CFlowappView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    printscale = 0.5 * std::abs(pInfo->m_rectDraw.top - pInfo->m_rectDraw.bottom);
    paintmode(pDC);
}

void CFlowappView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
    printscale = 0.0;
}

void CFlowappView::OnCopyClipboard() {
    CRect client;
    GetClientRect(&client);
    clipboardcopy = 1;
    uihost().copypicture(client, [this](CDC& dc) { paintmode(&dc); });
    clipboardcopy = 0;
}
