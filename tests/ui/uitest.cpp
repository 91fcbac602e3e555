#include "uitest.h"

#include "support/calllog.h"

#include <gtest/gtest.h>

std::intptr_t ScriptedHost::runmodal(CDialog& dialog) {
    dialogs.push_back(dialog.GetWindowText());
    dialog.OnInitDialog();
    if (user) {
        user(dialog);
    }
    return dialog.ended() ? dialog.result() : DIALOG_LEFT_OPEN;
}

namespace {
CFrameWnd& openedframe() {
    EXPECT_TRUE(theApp.openmainwindow());
    return *theApp.m_pMainWnd;
}
} // namespace

MainWindow::MainWindow()
    : frame(openedframe()), view(static_cast<CFlowappView&>(*frame.activeview)),
      document(static_cast<CFlowappDoc&>(*frame.activedocument)) {}

RecordingDC MainWindow::paint() {
    RecordingDC dc;
    view.OnDraw(&dc);
    return dc;
}

std::string MainWindow::entry(int position) const {
    return frame.menubar.GetMenuString(position, MF_BYPOSITION);
}

bool MainWindow::entryenabled(int position) const {
    return (frame.menubar.GetMenuState(position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::vector<std::string> recorded() {
    std::vector<std::string> names;
    for (const CallRecord& call : calllog_snapshot()) {
        names.push_back(call.name);
    }
    return names;
}
