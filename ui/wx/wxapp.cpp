// The wxWidgets application of the window program: it hands the command line to the
// application object, runs its initialisation (project check, batch driver, main window) and
// looks for work while the window waits.
#include "common/log.h"
#include "ui/ui.h"
#include "ui/wx/wxhost.h"

#include <cstdio>

namespace {
// How often the window looks for work to do while it waits (naming the water-quality items
// once the control file has been read), ms.
constexpr int IDLE_INTERVAL = 200;
} // namespace

bool NorukApp::OnInit() {
    setuihost(&wxhost());
    for (int n = 1; n < argc; n++) {
        theApp.arguments.push_back(argv[n].ToStdString());
    }
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "noruk: the main window could not be opened\n");
        noruk_exit(1);
    }
    idle.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!theApp.OnIdle(0)) {
            idle.Stop();
        }
    });
    idle.Start(IDLE_INTERVAL);
    return true;
}

int NorukApp::OnExit() {
    noruk_exit(0);
}
