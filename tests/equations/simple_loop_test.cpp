// A SIMPLE iteration built from the routines of the coupling, for a straight and a skewed box
// channel: power-law momentum equations with laminar viscosity and the pressure-gradient
// source, Rhie-Chow face fluxes, the pressure-correction equation with the outflow pressure
// held (p' = 0 in the last cross-section), and the flux, velocity and pressure correction.
// Bed, banks and lid are frictionless walls, so the uniform flow parallel to the bed with a
// uniform pressure is the exact solution: the loop must reach it from a disturbed start and
// drive the continuity defect to round-off.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace coupling;

namespace {

constexpr double SPEED = 0.8; // m/s along the channel

struct Flow {
    double u;
    double v;
    double w;
};

// The velocity parallel to a bed that falls along x with the given slope.
Flow bed_parallel(double bedslope) {
    return {SPEED, 0.0, -bedslope * SPEED};
}

template <class Body> void interior(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

// A disturbed start: velocities off the uniform flow by up to 30 %, no pressure; the ghost
// cells of the inflow and outflow hold the uniform flow.
void set_start(Flow flow) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                const bool ghost = i <= 1 || i >= xnumber + 1;
                const double wave = ghost ? 0.0 : std::sin(0.9 * i + 1.3 * j + 0.7 * k);
                xvel[i][j][k] = flow.u * (1.0 + 0.3 * wave);
                yvel[i][j][k] = flow.v + 0.1 * SPEED * wave;
                zvel[i][j][k] = flow.w + 0.05 * SPEED * wave;
            }
        }
    }
    interior([](int i, int j, int k) { pressure[i][j][k] = 0.0; });
}

// Frictionless bed, banks and lid.
void set_walls() {
    set_channel_walls();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wallflagk[i][j][znumber] = -1;
        }
    }
}

// Momentum: coefficients once with equation 1 (laminar diffusivity, kg/(m s)), then for each
// component the pressure-gradient source, the under-relaxed centre coefficient, the residual
// and line sweeps. d = 1 / a_P of the relaxed equation goes to the face fluxes.
void momentum(double*** velocity[3]) {
    interior([](int i, int j, int k) {
        eddyvisc[i][j][k] = WATER_DENSITY * LAMINAR_VISCOSITY;
        vertvisc[i][j][k] = WATER_DENSITY * LAMINAR_VISCOSITY;
    });
    equation = 1;
    coeffe_powerlaw();
    for (int eq = 1; eq <= 3; eq++) {
        equation = eq;
        f = velocity[eq - 1];
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    source[i][j][k] = 0.0;
                }
            }
        }
        pressure_source();
        const double r = relax[eq];
        interior([r](int i, int j, int k) {
            wap[i][j][k] = (ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] +
                            at[i][j][k]) /
                           r;
            source[i][j][k] += (1.0 - r) * wap[i][j][k] * f[i][j][k];
        });
        Residual();
        for (int sweep = 0; sweep < nsweeps[eq]; sweep++) {
            WaterTDMA();
        }
        if (eq == 1) {
            interior([](int i, int j, int k) { dcoef[i][j][k] = 1.0 / wap[i][j][k]; });
        }
    }
}

// Pressure correction with p' held at 0 in the last cross-section (the outflow level), then the
// correction of fluxes, velocities and pressure.
void pressure_correction(double*** correction) {
    equation = EQ_PCORR;
    f = correction;
    rhiechow();
    pcorr_coeffe();
    interior([](int i, int j, int k) {
        wap[i][j][k] =
            ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] + at[i][j][k];
        f[i][j][k] = 0.0;
    });
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            wap[xnumber][j][k] += FIX_COEFF;
            source[xnumber][j][k] += FIX_COEFF * 0.0;
        }
    }
    Residual();
    for (int sweep = 0; sweep < nsweeps[EQ_PCORR]; sweep++) {
        BlockCorrection();
        WaterTDMA();
    }
    fluxcorrect();
}

// Sum over the cells of the continuity defect of the Rhie-Chow fluxes of the current state, kg/s.
double continuity_defect() {
    rhiechow();
    double defect = 0.0;
    interior([&defect](int i, int j, int k) {
        defect += std::fabs(flow1[i][j][k] - flow1[i - 1][j][k] + flow2[i][j][k] -
                            flow2[i][j - 1][k] + flow3[i][j][k] - flow3[i][j][k - 1]);
    });
    return defect;
}

double inflow_flux() {
    double inflow = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            inflow += flow1[1][j][k];
        }
    }
    return inflow;
}

struct Outcome {
    int iterations;
    double defect; // relative to the inflow
};

Outcome run_simple(const Channel& channel) {
    EXPECT_TRUE(build_channel(channel));
    multiblock_setup();
    relax[1] = relax[2] = relax[3] = 0.7;
    relax[4] = 0.3;
    nsweeps[1] = nsweeps[2] = nsweeps[3] = 2;
    nsweeps[EQ_PCORR] = 10;
    set_open_state();
    set_walls();
    const Flow flow = bed_parallel(channel.bedslope);
    set_start(flow);
    double*** correction = f; // the pressure-correction field of its own
    double*** velocity[3] = {xvel, yvel, zvel};
    rhiechow();
    const double inflow = inflow_flux();
    for (int eq = 1; eq <= 3; eq++) {
        NormResidual[eq] = inflow * SPEED;
    }
    NormResidual[EQ_PCORR] = inflow;
    Outcome outcome{0, 1.0};
    for (int iteration = 1; iteration <= 2000; iteration++) {
        momentum(velocity);
        pressure_correction(correction);
        outcome = {iteration, continuity_defect() / inflow};
        if (outcome.defect < 1e-10) {
            break;
        }
    }
    f = correction;
    return outcome;
}

#ifdef NORUK_COARSE_FIXTURES
Channel sized(Channel channel) {
    return channel;
}
#else
Channel sized(Channel channel) {
    channel.xnumber = 12;
    channel.ynumber = 7;
    channel.znumber = 7;
    return channel;
}
#endif

} // namespace

TEST(SimpleLoopConvergence, StraightChannelKeepsTheUniformFlow) {
    ProjectDir project;
    const Outcome outcome = run_simple(sized(straight_channel()));
    EXPECT_LT(outcome.defect, 1e-8) << outcome.iterations << " iterations";
    double largest = 0.0;
    interior([&largest](int i, int j, int k) {
        largest = std::max({largest, std::fabs(xvel[i][j][k] - SPEED), std::fabs(yvel[i][j][k]),
                            std::fabs(zvel[i][j][k]),
                            std::fabs(pressure[i][j][k] - pressure[xnumber][2][2])});
    });
    EXPECT_LT(largest, 1e-6) << outcome.iterations << " iterations";
}

TEST(SimpleLoopConvergence, SkewedChannelConverges) {
    ProjectDir project;
    const Channel channel = sized(skewed_channel());
    const Outcome outcome = run_simple(channel);
    EXPECT_LT(outcome.defect, 1e-8) << outcome.iterations << " iterations";
    const Flow flow = bed_parallel(channel.bedslope);
    double largest = 0.0;
    interior([&](int i, int j, int k) {
        largest = std::max({largest, std::fabs(xvel[i][j][k] - flow.u),
                            std::fabs(yvel[i][j][k] - flow.v), std::fabs(zvel[i][j][k] - flow.w)});
    });
    EXPECT_LT(largest, 1e-6) << outcome.iterations << " iterations";
}
