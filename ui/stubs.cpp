// Stand-ins for the painters and commands of the window that are not built yet. Each records
// its call (common/calllog.h), so that the dispatch of paints and commands can be checked.
#include "ui/ui.h"

#include "common/calllog.h"

#include <string>

namespace {
void recordcommand(const char* owner, UINT id) {
    calllog_record((std::string(owner) + " command " + std::to_string(id)).c_str());
}
} // namespace

void CFlowappView::plotlongitudinal(CDC* pDC) { calllog_record("plotlongitudinal"); }
void CFlowappView::plotverify(CDC* pDC) { calllog_record("plotverify"); }

void CFlowappView::OnPendingCommand(UINT id) { recordcommand("view", id); }
void CFlowappDoc::OnPendingCommand(UINT id) { recordcommand("document", id); }

// The verify-file command reads verify (or switches its profiles) and repaints.
void CFlowappDoc::OnVerifyFile() {
    calllog_record("verifyfile");
    UpdateAllViews(nullptr);
}

void CWinApp::OnFilePrintSetup() { calllog_record("printsetup"); }
