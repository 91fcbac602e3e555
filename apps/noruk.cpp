// noruk: the window program. It checks the project in the current directory (asking for a
// first channel when control or koordina is missing), starts the batch driver and opens the
// main window in the text view; the menus start calculations, switch views and write files.
//
// The program ends through File > Exit, Ctrl+Shift+X or the step letter A, always through the
// one process-end helper, so that running calculation threads never meet the destruction of
// the program's objects.
#include "common/log.h"
#include "ui/ui.h"
#include "ui/wx/wxhost.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <cstdio>

namespace {
// How often the window looks for work to do while it waits (naming the water-quality items
// once the control file has been read), ms.
constexpr int IDLE_INTERVAL = 200;

class NorukApp : public wxApp {
  public:
    bool OnInit() override {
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

    int OnExit() override { noruk_exit(0); }

  private:
    wxTimer idle;
};
} // namespace

wxIMPLEMENT_APP(NorukApp);
