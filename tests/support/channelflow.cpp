/*
 * Sets up straight channel flows on the real solver for tests. ChannelFlow and ChannelFlow2D
 * values pass through one shared set-up, which installs a parameters hook, builds the grid, lays a
 * uniform start state and calls sinit. After a run, the section helpers sum or average fields over
 * the inner cells j = 2..ynumber and k = 2..znumber, and the force helpers weigh the pressure drop
 * against the wall friction.
 */
#include "support/channelflow.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

ChannelFlow frictionless_bank_channel() {
    ChannelFlow flow;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.xnumber = 21;
    flow.channel.znumber = 5;
#else
    flow.channel.xnumber = 41;
    flow.channel.znumber = 7;
#endif
    flow.channel.ynumber = 4;
    flow.channel.length = 40.0;
    flow.channel.width = 2.0;
    flow.channel.depth = 1.0;
    flow.discharge = 1.0;
    flow.banks = 1;
    flow.viscosity = 20.0; // a short development length
    flow.criterion = 1.0e-6;
    return flow;
}

namespace {

// The settings of the channel that both flows share, then the model's own (model) and the
// test's further values (parameters); after the grid, the initial state of the initial-flow
// routines and the boundary set-up.
struct ChannelSettings {
    double discharge;
    double manning;
    int banks;
    double criterion;
    long maxiter;
};

bool set_up_channel(Channel channel, const ChannelSettings& settings,
                    const std::function<void()>& model, const std::function<void()>& parameters) {
    // build_channel runs this hook after its control defaults and before allocation, so ynumber
    // and znumber are already set when it reads them. Everything is captured by value, so the hook
    // stays valid after this call returns.
    channel.parameters = [settings, model, parameters] {
        model();
        convcriterion = settings.criterion;
        MaxIter = settings.maxiter;
        K2first = settings.banks;
        manningall = settings.manning;
        discharge = settings.discharge;
        IONo = 2;
        // One record for each end of the channel, both carrying settings.discharge.
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, settings.discharge, 0.0, 0.0, 0.0, 0};
        IO[2] = {1, -1, 2, ynumber, 2, znumber, 0, 0, settings.discharge, 0.0, 0.0, 0.0, 0};
        // The test's own values come last, so they can override the model settings and the
        // surfaces above.
        if (parameters) {
            parameters();
        }
    };
    if (!build_channel(channel)) {
        return false;
    }
    const double depth = channel.depth;
    const double width = channel.width;
    const double area = depth * width;
    // With wall banks the radius is area over wetted perimeter: 2 m wide and 1 m deep gives 2 / (2
    // + 2) = 0.5 m. With frictionless banks only the bed counts, so the radius is the depth.
    const double radius = settings.banks == 0 ? area / (width + 2.0 * depth) : depth;
    // Mean velocity Q / A: 1 m3/s over 2 m2 gives 0.5 m/s, laid in every cell, ghosts included.
    const double speed = settings.discharge / area;
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = settings.manning;
        sectionvelocity[i] = speed;
        hydraulicradius[i] = radius;
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            // The start flow of a straight channel runs along it: the set-up keeps both
            // horizontal components, and a second run in the process would otherwise start
            // from the cross-flow the first one left.
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = speed;
                yvel[i][j][k] = 0.0;
                zvel[i][j][k] = 0.0;
            }
        }
    }
    // Comes after the start values, so the boundary set-up works on the uniform state rather than
    // on what build_channel left.
    sinit();
    return true;
}

} // namespace

bool set_up_channel_flow(const ChannelFlow& flow) {
    const double viscosity = flow.viscosity;
    return set_up_channel(
        flow.channel, {flow.discharge, flow.manning, flow.banks, flow.criterion, flow.maxiter},
        [viscosity] {
            TurbulenceModel = 5;
            F34visc = viscosity;
        },
        flow.parameters);
}

bool set_up_channel_flow2d(const ChannelFlow2D& flow) {
    const int model = flow.model;
    return set_up_channel(
        flow.channel, {flow.discharge, flow.manning, flow.banks, flow.criterion, flow.maxiter},
        [model] {
            // Marks the computation as depth-averaged; the model number chooses its friction law.
            twodim = 1;
            TurbulenceModel = model;
        },
        flow.parameters);
}

Channel uniform_flow_channel() {
    Channel channel = straight_channel();
#ifdef NORUK_COARSE_FIXTURES
    channel.xnumber = 9;
    channel.length = 40.0;
#else
    channel.xnumber = 17;
    channel.length = 80.0;
#endif
    channel.ynumber = 5;
    channel.width = 4.0;
    channel.depth = 1.0;
    channel.bedslope = 0.001;
    return channel;
}

ChannelFlow2D uniform_flow2d(int model) {
    ChannelFlow2D flow;
    flow.channel = uniform_flow_channel();
    flow.model = model;
    flow.discharge = 2.0;
    return flow;
}

double section_flux(int i) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += flow1[i][j][k];
        }
    }
    return flux;
}

double section_mean(double*** field, int i) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            sum += field[i][j][k];
        }
    }
    // Divides by the inner-cell count (ynumber - 1)(znumber - 1), 18 for the 4 x 7 fixture, so the
    // mean is unweighted by cell size.
    return sum / ((ynumber - 1) * (znumber - 1));
}

bool solution_converged() {
    // Reads the whole log on each call; the line end in the search keeps a longer line that starts
    // with the same words from matching.
    return read_file("boogie").find("Solution converged\n") != std::string::npos;
}

void u_wall_terms() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                // Cleared first so that afterwards the two arrays hold the wall terms alone, with
                // nothing left from an earlier assembly.
                wap[i][j][k] = 0.0;
                source[i][j][k] = 0.0;
            }
        }
    }
    // Selects the x-momentum equation for wall_laws.
    equation = EQ_U;
    wall_laws();
}

double pressure_force(int first, int last) {
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            // The area comes from the faces of grid line first only.
            area += areai[first][j][k];
        }
    }
    // Upstream mean pressure minus downstream mean pressure, so a drop along x gives a positive
    // force.
    return (section_mean(pressure, first) - section_mean(pressure, last)) * area;
}

double u_wall_force(int first, int last) {
    u_wall_terms();
    double force = 0.0;
    // Cells first + 1..last lie between the centres of sections first and last, matching the reach
    // of pressure_force.
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // For each cell, wap u - source is the force of its walls along x.
                force += wap[i][j][k] * xvel[i][j][k] - source[i][j][k];
            }
        }
    }
    return force;
}

double section_flux2d(int i) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        // Depth-averaged values sit at k = 0, so only j is summed.
        flux += flow1[i][j][0];
    }
    return flux;
}

double section_mean2d(double*** field, int i) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        sum += field[i][j][0];
    }
    // The mean over ynumber - 1 columns: 4 for the ynumber of 5 in uniform_flow_channel.
    return sum / (ynumber - 1);
}
