// noruk: the window program. It checks the project in the current directory (asking for a
// first channel when control or koordina is missing), starts the batch driver and opens the
// main window in the text view; the menus start calculations, switch views and write files.
//
// The program ends through File > Exit, Ctrl+Shift+X or the step letter A, always through the
// one process-end helper, so that running calculation threads never meet the destruction of
// the program's objects. Before anything else it settles how the threads of its parallel
// regions wait (common/teamwait.h), which may start it once more.
#include "common/teamwait.h"
#include "ui/wx/wxhost.h"

wxIMPLEMENT_APP_NO_MAIN(NorukApp);

int main(int argc, char** argv) {
    settle_team_waiting(argv);
    return wxEntry(argc, argv);
}
