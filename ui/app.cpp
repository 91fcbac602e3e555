// The application object: start-up of the program (project check, batch driver, main window),
// the Calculations and file commands that call the core, and the About box.
//
// The calculations run in threads of their own and share the field arrays and the coefficient
// set without a lock, so two of them must never run at once: a Calculations command is refused
// while any calculation (water flow, sediments, water quality, of the window or of the batch
// driver) runs and before the batch driver has built the grid and the initial flow, whose
// arrays every calculation needs. Each command tests and raises its busy flag in one step
// (claim_calculation) before the thread starts, so that a second command right after the first,
// or a step of the batch driver, is refused too; the threads clear the flags when they end.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "results/results.h"
#include "sediment/sediment.h"
#include "setup/setup.h"

CFlowappApp theApp;

CFlowappApp::CFlowappApp() = default;
CFlowappApp::~CFlowappApp() = default;

bool CFlowappApp::InitInstance() {
    xc = nullptr;
    yc = nullptr;
    zc = nullptr;
    ellipticP = nullptr;
    ellipticQ = nullptr;

    // A project must exist before the batch driver reads it.
    startupcheck();
    // From here on the batch driver reads the project while the window is built.
    startproject();

    // The framework's profile keeps a recent-file list (never shown: the menu has no such
    // item) and the print-preview page count; nothing else is stored.
    SetRegistryKey("NORUK");
    LoadStdProfileSettings(4);

    if (!openmainwindow()) {
        return false;
    }
    // The first paint: the view opens in the text mode.
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    // The water-quality items take the names that the control file gives; the batch driver
    // reads it concurrently, so the naming waits until the grid is ready, which the driver
    // signals only after the control-file reader has finished.
    wqitemspending = true;
    OnIdle(0);
    return true;
}

bool CFlowappApp::openmainwindow() {
    AddDocTemplate(new CSingleDocTemplate(
        IDR_MAINFRAME, [] { return new CFlowappDoc; }, [] { return new CMainFrame; },
        [] { return new CFlowappView; }));
    CCommandLineInfo commandline;
    ParseCommandLine(commandline);
    return ProcessShellCommand(commandline);
}

bool CFlowappApp::OnIdle(long count) {
    if (wqitemspending && gridready != 0) {
        namewqitems();
        wqitemspending = false;
    }
    return wqitemspending;
}

// A calculation can start and end between two calls (a short run, a fast machine), so the
// running state seen at the calls misses it: the counts of the calculations claimed and of the
// endings written, and the state of the batch driver, tell that one ran in between.
//
// A refused command does nothing, not even a repaint, and a command that acts on the project
// need not repaint either (the file writers): the refusal and the ending line that they set or
// take away are shown here.
void CFlowappApp::reportprogress() {
    const bool running = calculation_running() || batch_end() == BatchEnd::running;
    const long claims = claimed_calculations();
    const long endings = calculation_endings();
    const int batchend = static_cast<int>(batch_end());
    const bool ended = (reportedrunning && !running) || claims != reportedclaims ||
                       endings != reportedendings || batchend != reportedbatchend;
    std::string lines = commandrefusal + '\n' + commandreport + '\n' + endingline();
    const bool newlines = lines != reportedlines;
    reportedrunning = running;
    reportedclaims = claims;
    reportedendings = endings;
    reportedbatchend = batchend;
    reportedlines = std::move(lines);
    if (m_pMainWnd != nullptr && m_pMainWnd->activeview != nullptr &&
        (ended || newlines || (running && plotmode == PLOT_TEXT))) {
        m_pMainWnd->activeview->Invalidate(true);
    }
    refreshes++;
}

void CFlowappApp::namewqitems() {
    if (m_pMainWnd == nullptr) {
        return;
    }
    CMenu* menu = m_pMainWnd->GetMenu();
    const int components = nwq < WQ_NAMES ? nwq : WQ_NAMES;
    for (int k = 0; k < components; k++) {
        menu->ModifyMenu(ID_WQ_FIRST + k, MF_BYCOMMAND | MF_STRING, ID_WQ_FIRST + k, wqname[k]);
    }
    // Components that do not exist show a blank: the items stay selectable once the drop-down
    // opens (their command has a handler) but the command finds no component.
    for (int k = components; k <= static_cast<int>(ID_WQ_LAST - ID_WQ_FIRST); k++) {
        menu->ModifyMenu(ID_WQ_FIRST + k, MF_BYCOMMAND | MF_GRAYED, ID_WQ_FIRST + k, " ");
    }
}

namespace {
// A calculation lays the boundaries on its first call on the grid (no face fluxes yet) and
// writes results: the files it would read then are checked before it starts. While another
// calculation runs the command is refused by its claim, and the files are left to that.
bool calculationmaystart(const char* command) {
    return gridready != 0 && (calculation_running() || userfilesfit(command, fluxinit == 0, true));
}
} // namespace

void CFlowappApp::OnCalcWater3D() {
    if (calculationmaystart("Waterflow-3D")) {
        calcwater3d();
    }
}

void CFlowappApp::OnCalcWater2D() {
    if (calculationmaystart("Waterflow-2D")) {
        calcwater2d();
    }
}

// A refusal for a size without a grain diameter also stays on the refusal line until the user
// acts again on the project.
void CFlowappApp::OnCalcSediments() {
    if (!calculationmaystart("Sediments")) {
        return;
    }
    const bool diametersgiven = size_without_diameter() == 0;
    calcsediments();
    if (!diametersgiven) {
        commandrefusal = get_statustext();
    }
}

void CFlowappApp::OnCalcWaterQuality() {
    if (calculationmaystart("Water quality")) {
        calcwaterquality();
    }
}

// The file commands run in the window's thread. Before the batch driver has built the grid
// there is nothing to read into or write from, and while a calculation runs it reads and
// writes the fields and the grid: a command is refused then, with a status line that says why.
// The picture shows the new state at the next repaint.
namespace {
template <class Result> void whenfieldsfree(const char* command, Result (*routine)()) {
    if (fieldcommandmayrun(command)) {
        routine();
    }
}
} // namespace

void CFlowappApp::OnWriteXcyc() {
    whenfieldsfree("Write XCYC", writexcyc);
}
// A start-value file that cannot be read whole ends a batch run; in the window the command is
// refused with the file, line and value, and the fields stay as they were.
void CFlowappApp::OnReadConres() {
    if (!fieldcommandmayrun("Read CONRES/COMPRES")) {
        return;
    }
    const std::string fault = start_files_fault();
    if (!fault.empty()) {
        refusecommand("Read CONRES/COMPRES", fault.c_str());
        return;
    }
    readconres();
}
void CFlowappApp::OnWriteConres() {
    whenfieldsfree("Write CONRES/COMPRES", writeconres);
}
// The results writer reads interpol at its first writing of interres.
void CFlowappApp::OnWriteResult() {
    if (fieldcommandmayrun("Write RESULT") && userfilesfit("Write RESULT", false, true)) {
        writeres();
    }
}
void CFlowappApp::OnWriteKoordina() {
    whenfieldsfree("Write KOORDINA", writekoordina);
}
// A koosurf or xcyc that does not fit the grid ends a batch run (step X); in the window the
// user has only picked a file that does not fit: the command is refused with the cause, and
// the grid and the window stay as they are.
void CFlowappApp::OnReadXcyc() {
    if (!fieldcommandmayrun("Read XCYC")) {
        return;
    }
    const std::string fault = grid_files_fault();
    if (!fault.empty()) {
        refusecommand("Read XCYC", fault.c_str());
        return;
    }
    readxcyc();
}

void CFlowappApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
