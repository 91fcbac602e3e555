// The negative coefficients of the second-order schemes deferred to the right-hand side: the
// implicit part keeps only positive coefficients, the equation of a field is unchanged, and
// point sweeps on the deferred equation converge to the solution of the scheme's own equation.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace schemetest;

namespace {

struct SecondOrderScheme {
    const char* name;
    void (*assemble)();
};

const SecondOrderScheme SECOND_ORDER[] = {{"SecondOrderUpwind", coeffe_sou},
                                          {"Quick", coeffe_quick}};

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

// Defect of the 13-point row of cell (i, j, k) as the relaxation (factor 1) completes it, with
// the centre coefficient wap (the implicit sources) plus the neighbour coefficients:
// sum a_nb (phi_nb - phi) + source - wap phi.
double row_defect(int i, int j, int k, double*** phi) {
    const int offsets[NEIGHBOUR_ARRAYS][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0},
                                              {0, 0, -1}, {0, 0, 1}, {-2, 0, 0}, {2, 0, 0},
                                              {0, -2, 0}, {0, 2, 0}, {0, 0, -2}, {0, 0, 2}};
    double sum = source[i][j][k] - wap[i][j][k] * phi[i][j][k];
    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
        sum += neighbour_array(n)[i][j][k] *
               (phi[i + offsets[n][0]][j + offsets[n][1]][k + offsets[n][2]] - phi[i][j][k]);
    }
    return sum;
}

// A smooth positive field over every element, ghosts included.
void lay_field(double*** phi, double offset) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                phi[i][j][k] = offset + std::sin(0.7 * i) * std::cos(0.5 * j) + 0.3 * k;
            }
        }
    }
}

// Convection four times the diffusion of an i-face, in both directions of each axis, so that
// both schemes have negative second neighbours and QUICK negative downstream neighbours.
void strong_convection(double sign) {
    set_uniform_diffusivity(0.5);
    set_uniform_flux(sign * 2.0, -sign * 1.0, sign * 0.5);
}

} // namespace

// For both signs of the deferred quantity and both schemes: after the deferral no neighbour
// coefficient is negative, and the defect of every row on the field of the last iteration is
// the one of the scheme's own row, so a field that satisfies one equation satisfies the other.
// A positive quantity receives its deferred part as a larger centre coefficient and a larger
// source, never a smaller one.
TEST(DeferredCoefficients, NoNegativeCoefficientAndTheSameRow) {
    for (const SecondOrderScheme& s : SECOND_ORDER) {
        for (const Sign sign : {Sign::any, Sign::positive}) {
            for (const double direction : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << s.name << " positive "
                                                << (sign == Sign::positive) << " " << direction);
                ProjectDir project;
                ASSERT_TRUE(build_for_assembly(box_channel(10, 8, 8), true));
                strong_convection(direction);
                s.assemble();
                double*** phi = xvel;
                lay_field(phi, sign == Sign::positive ? 2.5 : 0.0);
                int negatives = 0;
                each_interior_cell([&](int i, int j, int k) {
                    wap[i][j][k] = 0.1 * (i + j); // implicit sources
                    source[i][j][k] = std::cos(1.0 * i + k);
                    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
                        negatives += neighbour_array(n)[i][j][k] < 0.0 ? 1 : 0;
                    }
                });
                ASSERT_GT(negatives, 0);
                std::vector<double> defects, centres, sources;
                each_interior_cell([&](int i, int j, int k) {
                    defects.push_back(row_defect(i, j, k, phi));
                    centres.push_back(wap[i][j][k]);
                    sources.push_back(source[i][j][k]);
                });
                defer_negative_coefficients(2, xnumber, phi, sign);
                std::size_t n = 0;
                each_interior_cell([&](int i, int j, int k) {
                    for (int a = 0; a < NEIGHBOUR_ARRAYS; a++) {
                        EXPECT_GE(neighbour_array(a)[i][j][k], 0.0) << neighbour_name(a);
                    }
                    // Round-off of sums of terms of order one.
                    EXPECT_NEAR(row_defect(i, j, k, phi), defects[n], 1e-10)
                        << i << " " << j << " " << k;
                    if (sign == Sign::positive) {
                        EXPECT_GE(wap[i][j][k], centres[n]);
                        EXPECT_GE(source[i][j][k], sources[n]);
                    }
                    n++;
                });
            }
        }
    }
}

// A line of cells with convection ten times the diffusion of a face: the scheme's equation
// with a source made for a known field phi*, relaxed with the factor 1 after the deferral and
// swept by the 13-point point solver, iteration after iteration from phi = 1 inside, reaches
// phi* (the ghost cells hold phi* as boundary values). The deferral changes the path of the
// iteration, not its end.
TEST(DeferredCoefficients, SweepsReachTheSolutionOfTheSchemesEquation) {
    for (const SecondOrderScheme& s : SECOND_ORDER) {
        for (const Sign sign : {Sign::any, Sign::positive}) {
            SCOPED_TRACE(testing::Message() << s.name << " positive " << (sign == Sign::positive));
            ProjectDir project;
            ASSERT_TRUE(build_for_assembly(box_channel(24, 3, 3), true));
            gssweeps = 3;
            set_uniform_diffusivity(0.2);
            set_uniform_flux(2.0, 0.0, 0.0);
            double*** phi = xvel;
            auto exact = [](int i) { return 2.0 + std::sin(0.4 * i); };
            for (int i = 0; i <= xnumber + 2; i++) {
                for (int j = 0; j <= ynumber + 2; j++) {
                    for (int k = 0; k <= znumber + 2; k++) {
                        phi[i][j][k] = exact(i);
                    }
                }
            }
            // The source that makes phi* the solution of (c + sum a_nb) phi = sum a_nb phi_nb + b,
            // with a weak implicit sink c of its own.
            constexpr double SINK = 0.05; // kg/s
            s.assemble();
            std::vector<double> made;
            each_interior_cell([&](int i, int j, int k) {
                wap[i][j][k] = SINK;
                source[i][j][k] = 0.0;
                made.push_back(-row_defect(i, j, k, phi));
            });
            each_interior_cell([&](int i, int j, int k) { phi[i][j][k] = 1.0; });
            f = phi;
            for (int iteration = 0; iteration < 400; iteration++) {
                s.assemble();
                std::size_t n = 0;
                each_interior_cell([&](int i, int j, int k) {
                    wap[i][j][k] = SINK;
                    source[i][j][k] = made[n++];
                });
                defer_negative_coefficients(2, xnumber, phi, sign);
                underrelax13(2, xnumber, phi, 1.0, NeighbourSum::onto_centre,
                             {flow1, flow2, flow3});
                WaterGaussSOU();
            }
            each_interior_cell([&](int i, int j, int k) {
                EXPECT_NEAR(phi[i][j][k], exact(i), 1e-9) << i << " " << j << " " << k;
            });
        }
    }
}
