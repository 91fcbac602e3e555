// noruk: the window program. It checks the project in the current directory (asking for a
// first channel when control or koordina is missing), starts the batch driver and opens the
// main window in the text view; the menus start calculations, switch views and write files.
//
// The program ends through File > Exit, Ctrl+Shift+X or the step letter A, always through the
// one process-end helper, so that running calculation threads never meet the destruction of
// the program's objects.
#include "ui/wx/wxhost.h"

wxIMPLEMENT_APP(NorukApp);
