// The document's File, Generate and Define commands that reach into the core from the
// window's thread: results and exchange files, control.new and the porosity file, the plan
// grid made the project's grid (Generate > Implementation), the bed levels interpolated from
// the terrain points, and the last entries of the grid-definition lists removed. A command
// asks for a repaint when it has changed what the picture shows; the file writers do not.
//
// Generate > Implementation turns the plan grid of the grid editor (xc, yc and the bed levels
// zc[i][j][1]) into the computational grid: it writes koordina, spreads the vertical grid lines
// of every column between bed and surface by the distribution of G 3, makes the grid lines
// vertical, lays a new initial flow (backwater surface of a river, or the conduit flow when
// the grid gives the surface) and sets up the boundaries again, as the batch driver does after
// reading the grid.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "setup/setup.h"

#include <cstdio>
#include <unistd.h>

std::string commandrefusal;
std::string commandreport;

namespace {
// The ending line that the user has seen and acted after, by the count of endings.
long dismissedending = 0;
} // namespace

void refusecommand(const char* command, const char* reason) {
    set_statustext("%s not done: %s", command, reason);
    // The status line is cut to its size; the refusal line keeps the whole cause.
    commandrefusal = std::string(command) + " not done: " + reason;
}

bool actsonproject(UINT id) {
    if (id == ID_QUICKEXIT) {
        return true;
    }
    static const CMenu bar = loadmenu(IDR_MAINFRAME);
    for (const char* menu : {"File", "Input Edit", "Calculations", "Generate", "Define"}) {
        const int position = bar.findpopup(menu);
        const CMenu* dropdown = position >= 0 ? bar.GetSubMenu(position) : nullptr;
        if (dropdown != nullptr && dropdown->find(id, MF_BYCOMMAND) != nullptr) {
            return true;
        }
    }
    return false;
}

void useracted() {
    commandrefusal.clear();
    commandreport.clear();
    // Only an ending that stands is dismissed: one that comes later, of a calculation that
    // runs now, is news.
    if (!get_endingtext().empty()) {
        dismissedending = calculation_endings();
    }
}

std::string endingline() {
    if (calculation_endings() == dismissedending) {
        return "";
    }
    return get_endingtext();
}

bool projectcommandmayrun(const char* command) {
    if (gridready == 0) {
        refusecommand(command, "the project is still being read");
        return false;
    }
    return true;
}

bool fieldcommandmayrun(const char* command) {
    if (!projectcommandmayrun(command)) {
        return false;
    }
    if (calculation_running()) {
        refusecommand(command, "a calculation is running");
        return false;
    }
    return true;
}

bool userfilesfit(const char* command, bool boundariesanew, bool writesresults) {
    std::string fault = boundariesanew ? boundary_files_fault() : std::string();
    if (fault.empty() && writesresults) {
        fault = interpol_fault();
    }
    if (fault.empty()) {
        return true;
    }
    refusecommand(command, fault.c_str());
    return false;
}

namespace {
// koordina from the plan grid, i outer and j inner, in the layout of K 2: five numbers a line
// (bed level only) when koordinaformat is 1, else six (bed and surface). The file appears
// complete or not at all; an existing koordina that the user has protected against writing is
// left alone. False when it could not be written.
bool writegridfile() {
    if (::access("koordina", F_OK) == 0 && ::access("koordina", W_OK) != 0) {
        return false;
    }
    AtomicFile koordina("koordina");
    if (!koordina.is_open()) {
        return false;
    }
    write_koordina_points(koordina.get());
    return koordina.commit();
}

// The grid lines of every column: the intermediate levels at their percentage of the depth
// above the bed (G 3), level 0 the bed again, and every point of the column at the plan
// position of its grid line. The bed is the one koordina now holds: a point that the last
// initial flow lowered to the minimum depth gets its bed back, and the new initial flow lowers
// it again as it would on a grid read from the file.
void verticalgridlines() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double bed = laid_bed(i, j);
            zc[i][j][1] = bed;
            const double surface = zc[i][j][znumber];
            for (int k = 2; k <= znumber - 1; k++) {
                const double share = 0.01 * zdistribution[k];
                zc[i][j][k] = (1.0 - share) * bed + share * surface;
            }
            zc[i][j][0] = bed;
            for (int k = 0; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
}
} // namespace

bool implementgrid() {
    if (!writegridfile()) {
        set_statustext("Can not open koordina file");
        Cwarning warning;
        warning.DoModal();
        return false;
    }
    verticalgridlines();
    // The boundary fluxes of the next flow computation are laid anew on the new grid.
    fluxinit = 0;
    if (koordinaformat != 0) {
        calcroutines.initial_velocity();
    } else {
        calcroutines.initial_tunnel();
    }
    flowroutines.multiblock_setup();
    flowroutines.sinit();
    gridready = 1;
    return true;
}

// ---- File ----

// A run that continues from result (batch step R) cannot go on without it, nor with a file of
// another grid or with values no field can hold, and the reader ends the process then. In the
// window the user has only asked for a file that is not there or does not fit: the command is
// refused on the refusal line with the cause, and the window, the fields and a calculation the
// user may start next stay as they are.
void CFlowappDoc::OnReadResult() {
    if (!fieldcommandmayrun("Read RESULT")) {
        return;
    }
    const std::string fault = result_file_fault();
    if (!fault.empty()) {
        refusecommand("Read RESULT", fault.c_str());
        return;
    }
    calcroutines.readres();
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnWriteControlNew() {
    if (projectcommandmayrun("Write CONTROL.NEW")) {
        writecontrol();
    }
}

void CFlowappDoc::OnMakePorosity() {
    if (!fieldcommandmayrun("Make POROSITY file")) {
        return;
    }
    if (makeporosity() == 0) {
        set_statustext_done("Porosity file written");
    } else {
        set_statustext("Error in files");
    }
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnWriteParaview() {
    if (fieldcommandmayrun("Write ParaView.vtk file")) {
        writeparaview();
    }
}

void CFlowappDoc::OnWriteTecplot3D() {
    if (fieldcommandmayrun("Write TECPLOT 3D file")) {
        writetecplot3();
    }
}

void CFlowappDoc::OnWriteTecplot2D() {
    if (fieldcommandmayrun("Write TECPLOT 2D file")) {
        writetecplot2();
    }
}

void CFlowappDoc::OnWriteTecplot2Dxyz() {
    if (fieldcommandmayrun("Write TECPLOT 2Dxyz file")) {
        writetecplot4();
    }
}

void CFlowappDoc::OnWriteOpenFoam() {
    if (fieldcommandmayrun("Write OpenFOAM mesh")) {
        writeblockmesh();
    }
}

// The habitat table also leaves the depth-averaged velocities in the fields.
void CFlowappDoc::OnWriteHabitat() {
    if (fieldcommandmayrun("Write HABITAT file")) {
        writehabitat();
    }
}

// ---- Generate ----

// A warning that stops the command asks for no repaint: nothing has changed.
void CFlowappDoc::OnImplementation() {
    if (fieldcommandmayrun("Implementation") && userfilesfit("Implementation", true, false) &&
        implementgrid()) {
        UpdateAllViews(nullptr);
    }
}

namespace {
void interpolatebed(CFlowappDoc& document, int method, const char* command) {
    if (interpolatebedlevels(method, command)) {
        document.UpdateAllViews(nullptr);
    }
}
} // namespace

bool terrainpointsread(const char* command) {
    if (ngeodata != 0) {
        return true;
    }
    const std::string fault = geodata_fault();
    if (!fault.empty()) {
        refusecommand(command, fault.c_str());
        return false;
    }
    readgeodata();
    return true;
}

bool interpolatebedlevels(int method, const char* command) {
    if (!fieldcommandmayrun(command) || !terrainpointsread(command)) {
        return false;
    }
    // Without terrain points every grid point would lie outside them: the bed is left as it is.
    if (ngeodata <= 0) {
        refusecommand(command, "no terrain points (geodata is missing or holds no E record)");
        return false;
    }
    bedinterp = method;
    const BedInterpolation done = bedinterpol();
    // "Bed interpolations > Default: 85 of 91 grid points levelled from 792 terrain points, 8
    // outside them, 6 set to 0" (a line that fits the window's width)
    char report[300];
    int length = std::snprintf(report, sizeof report,
                               "%s: %ld of %ld grid points levelled from %d terrain points",
                               command, done.points - done.withoutlevel, done.points, ngeodata);
    if (done.outside > 0) {
        length += std::snprintf(report + length, sizeof report - length, ", %ld outside them",
                                done.outside);
    }
    if (done.withoutlevel > 0) {
        std::snprintf(report + length, sizeof report - length, ", %ld %s", done.withoutlevel,
                      method == 1 ? "kept their level" : "set to 0");
    }
    commandreport = report;
    return true;
}

void CFlowappDoc::OnBedInterpDefault() {
    interpolatebed(*this, 0, "Bed interpolations > Default");
}

void CFlowappDoc::OnBedInterpMinimum() {
    interpolatebed(*this, 1, "Bed interpolations > Minimum");
}

void CFlowappDoc::OnBedInterpCrossSections1() {
    interpolatebed(*this, 2, "Bed interpolations > Cross-sections1");
}

void CFlowappDoc::OnBedInterpCrossSections2() {
    interpolatebed(*this, 3, "Bed interpolations > Cross-sections2");
}

// ---- Define ----

void CFlowappDoc::OnDeleteLastAttraction() {
    if (!projectcommandmayrun("Delete last attraction")) {
        return;
    }
    if (nattract > 0) {
        nattract--;
    }
    UpdateAllViews(nullptr);
}

void CFlowappDoc::OnDeleteLastNoMovePoint() {
    if (!projectcommandmayrun("Delete last NoMovePoint")) {
        return;
    }
    if (nnomove > 0) {
        nnomove--;
    }
    UpdateAllViews(nullptr);
}
