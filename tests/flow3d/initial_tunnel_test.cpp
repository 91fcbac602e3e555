// Initial flow field of a closed conduit: velocity Q / A on the grid as read.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double WIDTH = 2.0;      // m
constexpr double STRICKLER = 60.0; // m^(1/3)/s
constexpr double DISCHARGE = 3.0;  // m3/s

// Height (m) of the conduit at cross-section i: it widens downstream.
double conduit_height(int i) {
    return 1.0 + 0.1 * i;
}

// A rectangular conduit of the straight channel's plan, its roof rising along i.
bool build_conduit(int dry1, int dry2, int dryj) {
    Channel channel = straight_channel();
    channel.width = WIDTH;
    channel.parameters = [=] {
        koordinaformat = 0;
        discharge = DISCHARGE;
        dryi1 = dry1;
        dryi2 = dry2;
        dryj1 = dryj2 = dryj;
    };
    if (!build_channel(channel)) {
        return false;
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                zc[i][j][k] = zc[i][j][0] + conduit_height(i) * (k - 1) / (znumber - 1);
            }
        }
    }
    metric();
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = STRICKLER;
    }
    return true;
}

// Velocity Q / A and radius A / P (bottom and roof) of cross-section i, open width given.
double section_velocity(int i, double openwidth) {
    return DISCHARGE / (openwidth * conduit_height(i));
}
double section_radius(int i) {
    return WIDTH * conduit_height(i) / (2.0 * WIDTH);
}

} // namespace

// Every cell carries the mean of the velocities Q / A of the two cross-sections that bound it,
// uniform over the section; slope, eddy viscosity and bed shear follow from it.
TEST(InitialTunnel, VelocityIsDischargeOverArea) {
    ProjectDir project;
    ASSERT_TRUE(build_conduit(0, 0, 0));
    initial_tunnel();
    EXPECT_EQ(get_statustext(), "Initiation terminated o.k");
    for (int i = 1; i <= xnumber; i++) {
        const int upstream = std::max(i - 1, 1);
        const double velocity =
            0.5 * (section_velocity(i, WIDTH) + section_velocity(upstream, WIDTH));
        const double radius = 0.5 * (section_radius(i) + section_radius(upstream));
        EXPECT_NEAR(sectionvelocity[i], velocity, 1e-9) << "i=" << i;
        EXPECT_NEAR(hydraulicradius[i], radius, 1e-9) << "i=" << i;
        const double slope = std::pow(velocity / (std::pow(radius, 0.6667) * STRICKLER), 2.0);
        EXPECT_NEAR(frictionslope[i], slope, 1e-9 * slope);
        const double ustar = std::sqrt(GRAVITY * radius * slope);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(xvel[i][j][k], velocity, 1e-9) << i << " " << j << " " << k;
                EXPECT_EQ(yvel[i][j][k], 0.0);
                EXPECT_NEAR(turbvisc[i][j][k], 0.11 * radius * ustar, 1e-12);
            }
            EXPECT_NEAR(bedshear[i][j], WATER_DENSITY * GRAVITY * radius * slope, 1e-9);
        }
    }
    // The columns stay as read; the ghost lines copy the end cross-sections.
    EXPECT_DOUBLE_EQ(zc[3][2][znumber] - zc[3][2][1], conduit_height(3));
    EXPECT_EQ(zc[0][2][znumber], zc[1][2][znumber]);
    EXPECT_EQ(zc[xnumber + 1][2][znumber], zc[xnumber][2][znumber]);
}

// A blocked cell column takes its face out of the two cross-sections beside it, so their
// velocity rises; the blocked cell and the cell whose downstream neighbour is blocked carry none.
TEST(InitialTunnel, BlockedColumnNarrowsTheSection) {
    ProjectDir project;
    const int iblock = 3;
    const int jblock = 3;
    ASSERT_TRUE(build_conduit(iblock, iblock, jblock));
    initial_tunnel();
    const double cellwidth = WIDTH / (ynumber - 1);
    std::vector<double> velocity(xnumber + 1);
    for (int i = 1; i <= xnumber; i++) {
        // Grid lines iblock-1 and iblock border the blocked cells.
        const bool narrowed = i == iblock - 1 || i == iblock;
        velocity[i] = section_velocity(i, narrowed ? WIDTH - cellwidth : WIDTH);
    }
    for (int i = 1; i <= xnumber; i++) {
        const double cell = 0.5 * (velocity[i] + velocity[std::max(i - 1, 1)]);
        EXPECT_NEAR(sectionvelocity[i], cell, 1e-9) << "i=" << i;
        for (int j = 2; j <= ynumber; j++) {
            const bool closed = j == jblock && (i == iblock || i + 1 == iblock);
            EXPECT_NEAR(xvel[i][j][2], closed ? 0.0 : cell, 1e-9) << "i=" << i << " j=" << j;
            EXPECT_NEAR(xvel[i][j][0], cell, 1e-9);
        }
    }
    EXPECT_EQ(columnflag[iblock][jblock], 0);
    EXPECT_EQ(columnflag[iblock][jblock + 1], 1);
}

// A results file read later (R among the step letters) supplies the flow field: the routine
// stops after the grid.
TEST(InitialTunnel, StepRLeavesTheFlowField) {
    ProjectDir project;
    ASSERT_TRUE(build_conduit(0, 0, 0));
    runletters[1] = 'R';
    initial_tunnel();
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_EQ(xvel[i][3][3], 0.0);
        EXPECT_EQ(turbvisc[i][3][3], 0.0);
    }
    EXPECT_EQ(read_file(LOGFILE).find("After calling gridchange/metric"), std::string::npos);
}
