/*
 * Builds the depth-averaged straight-channel fixture and reads its state back.
 * set_up_channel_flow2d hands its control values to build_channel through a lambda, then fills the
 * grid's global arrays with a uniform start and calls sinit. The section helpers read those same
 * globals, so they only make sense after a successful set-up and run.
 */
#include "channel2d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"
#include "support/project.h"

#include <string>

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

bool set_up_channel_flow2d(const ChannelFlow2D& flow) {
    Channel channel = flow.channel;
    // The lambda copies flow, so its values still hold when build_channel calls it.
    channel.parameters = [flow] {
        twodim = 1;
        TurbulenceModel = flow.model;
        convcriterion = flow.criterion;
        MaxIter = flow.maxiter;
        K2first = flow.banks;
        manningall = flow.manning;
        discharge = flow.discharge;
        IONo = 2;
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, flow.discharge, 0.0, 0.0, 0.0, 0};
        IO[2] = {1, -1, 2, ynumber, 2, znumber, 0, 0, flow.discharge, 0.0, 0.0, 0.0, 0};
        if (flow.parameters) {
            flow.parameters();
        }
    };
    if (!build_channel(channel)) {
        return false;
    }
    const double depth = channel.depth;
    const double width = channel.width;
    const double area = depth * width;
    // Walled banks use A / (W + 2D); frictionless banks use the depth. For example, width 4 and
    // depth 1 give 4 / 6 ≈ 0.667 with walls, and 1.0 without.
    const double radius = flow.banks == 0 ? area / (width + 2.0 * depth) : depth;
    const double speed = flow.discharge / area;
    // The loops run from 0 to n + 1, so the boundary rows get start values before sinit.
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = flow.manning;
        sectionvelocity[i] = speed;
        hydraulicradius[i] = radius;
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = speed;
            }
        }
    }
    sinit();
    return true;
}

double section_flux2d(int i) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        flux += flow1[i][j][0];
    }
    return flux;
}

double section_mean2d(double*** field, int i) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        sum += field[i][j][0];
    }
    // The divisor is the count of columns 2..ynumber; ynumber 5 gives 4.
    return sum / (ynumber - 1);
}

bool converged2d() {
    // The trailing newline makes the search match only a whole line.
    return read_file("boogie").find("Solution converged\n") != std::string::npos;
}
