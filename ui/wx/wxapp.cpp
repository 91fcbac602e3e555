// The wxWidgets application of the window program: it hands the command line to the
// application object, runs its initialisation (project check, batch driver, main window) and
// looks for work while the window waits.
#include "common/log.h"
#include "ui/ui.h"
#include "ui/wx/wxhost.h"

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
// How often the window looks for work to do while it waits (naming the water-quality items
// once the control file has been read), ms.
constexpr int IDLE_INTERVAL = 200;
// How often the text view shows the state of a running calculation, ms.
constexpr int REPORT_INTERVAL = 1000;

void showending(const std::string& text) {
    wxMessageBox(wxString::FromUTF8(text.c_str()), "flowapp", wxOK | wxICON_ERROR);
}

// A program started from a desktop has no terminal: the reason it ends (a control file with an
// error, a grid file that cannot be read) is shown in a message box before the process ends
// with its code. Windows belong to the window's thread: a calculation thread
// hands the message over and waits there, so that nothing it would do next happens.
void exitnotice(int code, const std::string& text) {
    if (wxTheApp == nullptr) {
        return;
    }
    if (wxThread::IsMain()) {
        showending(text);
        return;
    }
    wxTheApp->CallAfter([code, text] {
        showending(text);
        ::_exit(code);
    });
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
} // namespace

bool NorukApp::OnInit() {
    setuihost(&wxhost());
    // Print > Copy to clipboard offers the bitmap as PNG: the reader's request is answered by
    // encoding it, which needs the PNG handler.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    set_exit_notice(exitnotice);
    for (int n = 1; n < argc; n++) {
        theApp.arguments.push_back(argv[n].ToStdString());
    }
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "noruk: the main window could not be opened\n");
        noruk_exit(ExitStatus::input);
    }
    idle.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!theApp.OnIdle(0)) {
            idle.Stop();
        }
    });
    idle.Start(IDLE_INTERVAL);
    report.Bind(wxEVT_TIMER, [](wxTimerEvent&) { theApp.reportprogress(); });
    report.Start(REPORT_INTERVAL);
    return true;
}

int NorukApp::OnRun() {
    const int code = wxApp::OnRun();
    // Without the event loop no message box can be answered.
    set_exit_notice(nullptr);
    return code;
}

int NorukApp::OnExit() {
    noruk_exit(ExitStatus::done);
}
