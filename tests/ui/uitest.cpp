#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/uistate.h"
#include "setup/setup.h"
#include "support/calllog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

std::intptr_t ScriptedHost::runmodal(CDialog& dialog) {
    dialogs.push_back(dialog.GetWindowText());
    dialog.OnInitDialog();
    if (user) {
        user(dialog);
    }
    return dialog.ended() ? dialog.result() : DIALOG_LEFT_OPEN;
}

namespace {
// Run whole, this program makes one window after another in one process, where ctest runs each
// test in a process of its own; the program itself makes one window a process. Each test
// starts from the state of a new process: the window state at zero until the view gives it its
// start values, no project, and the control values that the window shows (title, residuals,
// plot choices) as no control file has set them: their defaults, which a new process holds.
class FreshWindowState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        clear_window_state();
        clear_project_state();
        clearpointers();
        std::fill(std::begin(title), std::end(title), '\0');
        commandrefusal.clear();
        commandreport.clear();
        control_defaults();
    }
};

const bool freshwindows = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshWindowState);
    return true;
}();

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
