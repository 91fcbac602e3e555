// Surface grid files: koosurf keeps every plan grid line with its bed and water-surface level,
// xcyc the main solver settings, an estimated inflow turbulence profile and the coordinates of
// every grid point, so that a later run starts from a grid whose surface and bed have moved.
// readxcyc reads both back; it takes the numbers one by one, so line breaks carry no meaning.
//
// Inflow estimate of the xcyc profile (first cross-section, i = 1), from the mean velocity U
// and hydraulic radius R of the section and its Manning-Strickler number M:
//   bed shear        tau = rho g U^2 / (R^(1/3) M^2)                       (N/m2, rho g = 9810)
//   largest eddy viscosity  nu_max = 0.11 u* R F9, u* = sqrt(tau / rho)     (m2/s)
//   k at the bed     k_b = sqrt(F9) tau / (rho sqrt(c_mu))                  (m2/s2)
//   eps at the bed   eps_b = u*^3 / (kappa h_b), kappa = 0.4, h_b half the bed-cell height
// k falls linearly to k_b / 2 at the surface; the eddy viscosity grows linearly from
// c_mu k_b^2 / eps_b to nu_max at 0.3 of the depth and stays there; eps = c_mu k^2 / nu.
// F9 is the inflow turbulence factor of F 9.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {
// 0.4 * 1000^1.5: eps_b = tau^1.5 / (EPSILON_BED_DIVISOR h_b) is u*^3 / (kappa h_b).
constexpr double EPSILON_BED_DIVISOR = 12649.12;
// rho g of water, N/m3, in the Manning-Strickler bed shear.
constexpr double RHO_G = 9810.0;

// The profile is only informative (readxcyc discards it), but it must stay a list of numbers:
// still water (U = 0) gives 0/0 in the viscosity at the bed, and a grid without an initial flow
// field has R = 0. Such an estimate is written as 0.
double finite_or_zero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// Estimated u, v, k and epsilon of the inflow cells (1, j, k), j = 2..ynumber, k = 2..znumber.
void write_inflow_profile(FILE* out, WrittenValues& written) {
    double velocity = sectionvelocity[1];
    double radius = hydraulicradius[1];
    double strickler = manning[0];
    double tau = RHO_G * velocity * velocity / (std::pow(radius, 0.3333) * strickler * strickler);
    double numax = 0.11 * std::sqrt(tau / 1000.0) * radius * inflowturbfactor;
    double kinenbed = std::sqrt(inflowturbfactor) * equilibrium_kinen(tau);

    for (int j = 2; j <= ynumber; j++) {
        // Half the height of the bed cell and the depth, as means of the two grid lines of
        // the cell's side.
        double halfbed = 0.25 * ((zc[1][j][2] - zc[1][j][1]) + (zc[1][j - 1][2] - zc[1][j - 1][1]));
        double depth =
            0.5 * ((zc[1][j][znumber] - zc[1][j][1]) + (zc[1][j - 1][znumber] - zc[1][j - 1][1]));
        double epsbed = std::pow(tau, 1.5) / (EPSILON_BED_DIVISOR * halfbed);
        double nubed = cmu * kinenbed * kinenbed / epsbed;
        double below = 0.0; // sum of the half heights of the cells below
        for (int k = 2; k <= znumber; k++) {
            double half =
                0.25 * ((zc[1][j][k] - zc[1][j][k - 1]) + (zc[1][j - 1][k] - zc[1][j - 1][k - 1]));
            double height = half + 2.0 * below; // cell centre above the bed
            below += half;
            double abovebedcell = height - halfbed;
            double kinenest = kinenbed - (abovebedcell / (depth - halfbed)) * kinenbed * 0.5;
            double nu =
                std::min(numax, nubed + abovebedcell * (numax - nubed) / (0.3 * depth - halfbed));
            double epsest = cmu * kinenest * kinenest / nu;
            written.check(xvel[1][j][k], "u", 1, j, k);
            written.check(yvel[1][j][k], "v", 1, j, k);
            std::fprintf(out, " %6.4lf   %6.4lf   %lf   %10.8lf\n", xvel[1][j][k], yvel[1][j][k],
                         finite_or_zero(kinenest), finite_or_zero(epsest));
        }
    }
}

// One row of znumber values of field at grid line (i, j): a line break after the 8th, 16th
// and 24th value and at the end of the row.
template <class Value>
void write_row(FILE* out, WrittenValues& written, const char* field, int i, int j, int width,
               int precision, Value value) {
    char line[2048];
    char* end = line;
    for (int k = 1; k <= znumber; k++) {
        written.check(value(k), field, i, j, k);
        *end++ = ' ';
        end = put_real(end, value(k), width, precision, std::chars_format::fixed);
        if (k == 8 || k == 16 || k == 24) {
            *end++ = '\n';
        }
        if (end - line > static_cast<long>(sizeof line) - 420) {
            std::fwrite(line, 1, static_cast<std::size_t>(end - line), out);
            end = line;
        }
    }
    *end++ = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), out);
}
} // namespace

bool writekoosurf(const char* number) {
    const std::string name = grid_file(std::string("koosurf") + number);
    AtomicFile file(name.c_str());
    WrittenValues written(name.c_str());
    if (file.is_open()) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                written.check(xc[i][j], "x", i, j);
                written.check(yc[i][j], "y", i, j);
                written.check(zc[i][j][0], "bed level", i, j);
                written.check(zc[i][j][znumber], "surface level", i, j);
                std::fprintf(file.get(), "%d %d %lf %lf %lf %lf\n", i, j, xc[i][j], yc[i][j],
                             zc[i][j][0], zc[i][j][znumber]);
            }
        }
        if (file.commit()) {
            return true;
        }
    }
    output_failure(" cannot open file koosurf", errno);
    return false;
}

void writexcyc() {
    BusyWrite busy;
    if (xc == nullptr || zc == nullptr || xvel == nullptr) {
        boogie_printf("writexcyc: the grid is not allocated yet, nothing written\n");
        return;
    }
    if (!writekoosurf()) {
        return;
    }
    set_steptext(" In writexcyc             ");
    const std::string name = grid_file("xcyc");
    AtomicFile file(name.c_str());
    if (!file.is_open()) {
        output_failure(" cannot open file xcyc", errno);
        noruk_exit(ExitStatus::file_access);
    }
    FILE* out = file.get();
    WrittenValues written(name.c_str());

    // Sizes and solver settings (K 1 to K 6), then fixed fields that the reader skips.
    std::fprintf(out, " %3d %3d %3d\n", xnumber, ynumber, znumber);
    std::fprintf(out, " %6ld %6ld\n", MaxIter, surfaceinterval);
    std::fprintf(out, " %2d %2d\n", K2first, koordinaformat);
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        std::fprintf(out, " %4.2lf ", relax[eq]);
    }
    std::fputs("\n", out);
    for (const int* setting : {nsweeps, blockcorr, scheme}) {
        for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
            std::fprintf(out, " %2d", setting[eq]);
        }
        std::fputs("\n", out);
    }
    std::fputs(" 0 0 0 0 0 0\n", out);
    std::fputs("   0\n", out);
    std::fputs("   2\n", out);
    std::fputs("   0\n", out);
    std::fprintf(out, " %7.4lf %8.6lf %8.6lf %8.6lf\n", 0.0, ksbed, ksbed, ksbed);
    write_inflow_profile(out, written);

    // Coordinates of every grid point: x and y of the vertical line, then the levels.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            write_row(out, written, "x", i, j, 8, 4, [&](int) { return xc[i][j]; });
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            write_row(out, written, "y", i, j, 8, 4, [&](int) { return yc[i][j]; });
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            write_row(out, written, "z", i, j, 8, 5, [&](int k) { return zc[i][j][k]; });
        }
    }
    if (!file.commit()) {
        output_failure(" cannot open file xcyc", errno);
        noruk_exit(ExitStatus::file_access);
    }
    if (written.clean()) {
        set_statustext_done(" Have written griddata ");
    }
}
