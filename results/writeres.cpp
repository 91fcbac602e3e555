// Results writer: the one routine through which the calculations, the batch driver and the
// File menu write the computed state. One call writes, in this order, the surface grid of a
// finished run (koosurf, and spillmid in free-surface mode 1), the files of the output mode of
// F 48 (the results file `result` in modes 0 and 5), the tail of modes 5, 19 and 20, and at
// most one extra output of F 212.
//
// The results file holds the flow field of one moment at every node i = 1..xnumber+1,
// j = 1..ynumber+1, k = 0..znumber+1 (interior cells and one layer of boundary cells): the
// velocity components (m/s), k (m2/s2), epsilon (m2/s3, or omega), the effective diffusivity
// of the u equation (kg/(m s)), the three face mass fluxes (kg/s) and the pressure (N/m2),
// nine significant digits each. The reader is readres.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Numbered names run up to this count; the last one tried is then replaced.
constexpr long NUMBERED_LIMIT = 999999;

// k and epsilon far below any physical value (and negative ones, left by an unconverged
// iteration) are written as zero, so that a run continued from the file starts from
// non-negative turbulence.
double turbulence_value(double value) {
    return value < 1.0e-30 ? 0.0 : value;
}

bool fields_allocated() {
    return xvel != nullptr && pressure != nullptr && eddyvisc != nullptr;
}

// Output modes of F 48 that write no file of their own (the control file accepts 0 to 40): the
// run computes, but neither result nor an exchange file appears, which a user who mistyped the
// mode would otherwise find out only when looking for the files.
bool mode_writes_no_file(int mode) {
    return mode == 6 || (mode >= 13 && mode <= 18) || mode >= 21;
}

// The mode of F 48 last said to write no file; -1 when none has been said in this project.
std::atomic<int> noticed{-1};

// Says once per run that the mode of F 48 writes no file; a mode changed since (the window's
// dialogs) is said again.
void notice_mode_without_file() {
    const int mode = resultformat;
    if (!mode_writes_no_file(mode) || noticed.exchange(mode) == mode) {
        return;
    }
    notice("F 48 %d is an output mode that writes no file of its own: no result, interres, "
           "Tecplot, VTK, habitat or sumforce file (F 48 0 writes result; modes 6, 13 to 18 and "
           "21 to 40 write none)",
           mode);
}
} // namespace

void clear_results_state() {
    noticed = -1;
    // The interres positions are read from this project's interpol at its first time series;
    // kept, it went on at the positions of the project before and never began its own series.
    ninterpol = 0;
}

// A file that could not be written completely: its status line, and a log line that gives the
// reason.
void output_failure(const char* statusline, int error) {
    set_statustext("%s", statusline);
    std::size_t length = std::strlen(statusline);
    while (length > 0 && statusline[length - 1] == ' ') {
        length--;
    }
    boogie_printf("%.*s (%s)\n", static_cast<int>(length), statusline, std::strerror(error));
}

void exchange_failure(const char* statusline, int error) {
    output_failure(statusline, error);
    noruk_exit(ExitStatus::file_access);
}

void WrittenValues::report(double value, const char* field, int i, int j, int k, int size) {
    reported = true;
    set_statustext("Non-finite %s in %s", field, file);
    char node[64];
    if (k >= 0) {
        std::snprintf(node, sizeof node, "%d, %d, %d", i, j, k);
    } else {
        std::snprintf(node, sizeof node, "%d, %d", i, j);
    }
    char which[16] = "";
    if (size >= 0) {
        std::snprintf(which, sizeof which, " %d", size);
    }
    calculation_failed("Error: non-finite value %g of %s%s at node (%s) written to '%s'\n", value,
                       field, which, node, file);
}

void check_flow_fields(WrittenValues& written) {
    if (xc == nullptr || zc == nullptr || xvel == nullptr || pressure == nullptr) {
        return;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            written.check(xc[i][j], "x", i, j);
            written.check(yc[i][j], "y", i, j);
            for (int k = 0; k <= znumber + 1; k++) {
                written.check(zc[i][j][k], "z", i, j, k);
                written.check(xvel[i][j][k], "u", i, j, k);
                written.check(yvel[i][j][k], "v", i, j, k);
                written.check(zvel[i][j][k], "w", i, j, k);
                written.check(kinen[i][j][k], "k", i, j, k);
                written.check(epsilon[i][j][k], "epsilon", i, j, k);
                written.check(pressure[i][j][k], "p", i, j, k);
                if (eddyvisc != nullptr) {
                    written.check(eddyvisc[i][j][k], "eddy-visc", i, j, k);
                }
            }
        }
    }
}

ExchangeFile::ExchangeFile(const char* name, const char* failure)
    : file(name), failure(failure), name(name), written(this->name.c_str()) {
    if (!file.is_open()) {
        exchange_failure(failure, errno);
    }
}

void ExchangeFile::finish(const char* done) {
    if (!file.commit()) {
        exchange_failure(failure, errno);
    }
    check_flow_fields(written);
    if (written.clean() && done != nullptr) {
        set_statustext("%s", done);
    }
}

std::string numbered_name(NumberedFamily family, long number) {
    const char* stem = "result.";
    const char* extension = "";
    switch (family) {
    case NumberedFamily::result:
        break;
    case NumberedFamily::tecplot3:
        stem = "tec3_";
        extension = ".dat";
        break;
    case NumberedFamily::tecplot2:
        stem = "tec2_";
        extension = ".dat";
        break;
    case NumberedFamily::paraview3:
        stem = "pav3_";
        extension = ".vtk";
        break;
    case NumberedFamily::paraview2:
        stem = "pav2_";
        extension = ".vtk";
        break;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s%05ld%s", stem, number, extension);
    return name;
}

std::string next_numbered_name(NumberedFamily family) {
    // The search starts from 0 at every call, so a number freed by deleting its file is used
    // again. Any existing entry counts as taken, also one that cannot be read.
    std::string name;
    for (long number = 0; number < NUMBERED_LIMIT; number++) {
        name = numbered_name(family, number);
        if (::access(name.c_str(), F_OK) != 0) {
            break;
        }
    }
    return name;
}

std::string last_numbered_name(NumberedFamily family) {
    for (long number = 0; number < NUMBERED_LIMIT; number++) {
        if (::access(numbered_name(family, number).c_str(), F_OK) != 0) {
            return number == 0 ? std::string() : numbered_name(family, number - 1);
        }
    }
    return numbered_name(family, NUMBERED_LIMIT - 1);
}

void writeres_result(const char* name) {
    AtomicFile file(name);
    if (!file.is_open()) {
        int error = errno;
        output_failure("cannot open file 'result' ", error);
        noruk_exit(ExitStatus::file_access);
    }
    FILE* out = file.get();
    std::fprintf(out, "%s%ld\n", RESULT_FIRST_LINE, IterCount.load());
    std::fprintf(out, "Residuals: %lf %lf %lf %lf %lf %lf\n", residual[EQ_U], residual[EQ_V],
                 residual[EQ_W], residual[EQ_PCORR], residual[EQ_KINEN], residual[EQ_EPSILON]);
    std::fprintf(out, "Roughness : %lf\n", ksbed);
    std::fprintf(out, "C %d %d %d\n", xnumber, ynumber, znumber);
    std::fputs("   i  j  k        u              v              w              k           "
               "epsilon        eddy-visc         f1             f2             f3              p\n",
               out);

    // One G record per node, i outermost, k innermost.
    static const char* const FIELDS[10] = {"u",         "v",  "w",  "k",  "epsilon",
                                           "eddy-visc", "f1", "f2", "f3", "p"};
    WrittenValues written(name);
    char line[512];
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                char* end = line;
                *end++ = 'G';
                *end++ = ' ';
                end = put_int(end, i, 2);
                *end++ = ' ';
                end = put_int(end, j, 2);
                *end++ = ' ';
                end = put_int(end, k, 2);
                const double values[10] = {xvel[i][j][k],
                                           yvel[i][j][k],
                                           zvel[i][j][k],
                                           turbulence_value(kinen[i][j][k]),
                                           turbulence_value(epsilon[i][j][k]),
                                           eddyvisc[i][j][k],
                                           flow1[i][j][k],
                                           flow2[i][j][k],
                                           flow3[i][j][k],
                                           pressure[i][j][k]};
                for (int n = 0; n < 10; n++) {
                    written.check(values[n], FIELDS[n], i, j, k);
                    *end++ = ' ';
                    end = put_real(end, values[n], 14, 8, std::chars_format::scientific);
                }
                *end++ = '\n';
                std::fwrite(line, 1, static_cast<std::size_t>(end - line), out);
            }
        }
    }
    if (!file.commit()) {
        int error = errno;
        output_failure("cannot open file 'result' ", error);
        noruk_exit(ExitStatus::file_access);
    }
    if (written.clean()) {
        set_statustext_done("have written result file  ");
    }
}

void writeres_plain_result() {
    if (resultnumbering == 0 || !(resultformat == 0 || resultformat == 5) || !fields_allocated() ||
        fields_failed()) {
        return;
    }
    BusyWrite busy;
    writeres_result("result");
}

void writeres() {
    BusyWrite busy;
    equation = EQ_U;
    if (!fields_allocated()) {
        // File > Write RESULT before the batch driver has built the grid: nothing to write.
        boogie_printf("writeres: the flow field is not allocated yet, nothing written\n");
        return;
    }
    notice_mode_without_file();
    // The diffusivity of the u equation is the eddy-viscosity column of the results file and
    // of the Tecplot and VTK files.
    diffusivity();

    // The grid of a finished run. A koosurf that cannot be written is reported; the output
    // mode is still written, so a full disk or a locked koosurf never costs the results.
    if ((surface_free() || SedMethod > 0) && IterCount.load() == MaxIter) {
        writekoosurf();
        writeres_plain_result();
        if (surface_by_continuity() && !writeres_spillmid()) {
            return;
        }
    }

    // The state of a failed calculation goes to files of its own under one plain name each,
    // never numbered: a numbered file would pass for one more good moment of the run.
    const bool failed = fields_failed();
    auto name_of = [failed](NumberedFamily family, const char* plain) {
        if (failed) {
            return output_name(plain, true,
                               resultnumbering != 0 ? last_numbered_name(family) : plain);
        }
        return resultnumbering != 0 ? next_numbered_name(family) : std::string(plain);
    };

    if (resultformat == 0 || resultformat == 5) {
        const std::string name = name_of(NumberedFamily::result, "result");
        writeres_result(name.c_str());
        // The levels of a moving surface under the same number: the water a numbered results
        // file's face fluxes brought into the reach shows only against the surface of the
        // same moment (the water balance of a time step, the stage at any grid point).
        if (!failed && resultnumbering != 0 && surface_moves()) {
            writekoosurf(name.substr(name.find('.')).c_str());
        }
    }

    switch (resultformat) {
    case 1:
    case 2:
    case 3:
    case 4:
        writeres_interres();
        break;
    case 7:
        writeres_tecplot();
        break;
    case 8:
    case 12: {
        writeres_tecplot3(name_of(NumberedFamily::tecplot3, "tecplot3.dat").c_str());
        break;
    }
    case 9: {
        writeres_tecplot2(name_of(NumberedFamily::tecplot2, "tecplot2.dat").c_str());
        break;
    }
    case 10: {
        writeres_paraview3(name_of(NumberedFamily::paraview3, "ParaView3.vtk").c_str());
        break;
    }
    case 11: {
        writeres_paraview2(name_of(NumberedFamily::paraview2, "ParaView2.vtk").c_str());
        break;
    }
    default:
        break;
    }

    // Common tail: the second file of mode 5, the time series of mode 19, the force summary of
    // mode 20; a branch that fails ends the call before the extra output.
    bool goon = true;
    if (resultformat == 5) {
        goon = writeres_habitat();
    } else if (resultformat == 19) {
        goon = writeres_interrestime();
    } else if (resultformat == 20) {
        writeres_sumforce();
    }
    if (!goon) {
        return;
    }

    switch (extraoutput) {
    case 1:
        writeres_bedvelocity();
        break;
    case 2:
        writeres_meanvalues();
        break;
    case 3:
        writeres_innflowt();
        break;
    case 4:
        writeres_koordinain();
        break;
    case 8:
        writeres_slopefraction();
        break;
    default:
        break;
    }
}
