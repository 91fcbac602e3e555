// The boundary set-up of a project read from its control file: the records and values that the
// reader stores (K 2, W 1, W 5, W 4, G 7) reach the set-up as it expects them.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include "boundary_state.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace boundarytest;

// A closed conduit of 5 x 5 grid lines, 1 m high: two G 7 surfaces carry 2 m3/s through it,
// W 5 gives cross-section 3 its own Strickler number, and a W 4 record opens the roof over two
// cells.
TEST(BoundaryProject, ConduitFromTheControlFile) {
    ProjectDir project;
    write_control_project("G 1 5 5 5 1\n"
                          "G 3 0 25 50 75 100\n"
                          "K 2 0 0\n"
                          "W 1 40 2.0 1.0\n"
                          "W 5 1 3 30.0\n"
                          "W 4 3 0 5 3 4 3 3\n"
                          "G 7 0 1 2 5 2 5 0 0 2.0 0 0 0\n"
                          "G 7 1 -1 2 5 2 5 0 1 2.0 0 0 0\n",
                          5, 5, true);
    kread();
    ASSERT_EQ(IONo, 2);
    metric();
    multiblock_setup();
    // What the initial flow of a conduit leaves: every column wet, the section values of a
    // 4 m wide, 1 m high conduit carrying 2 m3/s.
    for (int i = 0; i <= xnumber + 1; i++) {
        sectionvelocity[i] = 0.5;
        hydraulicradius[i] = 4.0 / 10.0;
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
        }
    }
    first_calls();

    for (int i = 1; i <= xnumber + 1; i++) {
        const double ks = std::pow(26.0 / (i == 3 ? 30.0 : 40.0), 6.0);
        EXPECT_NEAR(roughness[i][3], ks, ROUNDOFF) << i;
    }
    EXPECT_NEAR(ksbed, std::pow(26.0 / 40.0, 6.0), ROUNDOFF);
    for (int i = 2; i <= xnumber; i++) {
        const bool open = (i == 3 || i == 4);
        EXPECT_EQ(wallflagk[i][3][znumber], open ? 0 : -1) << i;
        EXPECT_EQ(wallflagk[i][2][znumber], -1) << i;
    }
    EXPECT_NEAR(iface_flux(1, 1), 2.0, 1e-12);
    EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), 2.0, 1e-12);
    // Above the roof nothing moves, and the roof keeps the small epsilon of a closed top.
    EXPECT_EQ(epsilon[3][2][znumber + 1], 1e-4);
    EXPECT_EQ(xvel[3][2][znumber + 1], 0.0);
}

// control.new written after the boundary set-up gives F 16 only when the user gave it: the
// Manning value that the set-up puts into ksbed must not come back as a uniform roughness in
// place of the Strickler number of each cross-section.
TEST(BoundaryProject, ControlNewKeepsTheRoughnessAsGiven) {
    for (const char* f16 : {"", "F 16 0.05\n"}) {
        ProjectDir project;
        write_control_project(std::string("G 1 5 5 5 1\nG 3 0 25 50 75 100\nW 1 40 2.0 1.0\n"
                                          "W 5 1 3 30.0\n") +
                                  f16,
                              5, 5);
        kread();
        metric();
        multiblock_setup();
        for (int i = 0; i <= xnumber + 1; i++) {
            sectionvelocity[i] = 0.5;
            hydraulicradius[i] = 0.4;
            for (int j = 0; j <= ynumber + 1; j++) {
                columnflag[i][j] = 1;
            }
        }
        first_calls();
        EXPECT_GT(ksbed, 0.0);
        writecontrol();
        const std::string controlnew = read_file("control.new");
        const bool given = f16[0] != '\0';
        EXPECT_EQ(controlnew.find("F 16") != std::string::npos, given) << controlnew;
        // The set-up itself kept the Strickler number of cross-section 3 on both first calls.
        EXPECT_NEAR(roughness[3][3], given ? 0.05 : std::pow(26.0 / 30.0, 6.0), ROUNDOFF);
    }
}

// The boundary set-up on the initial flow of a river: the inflow ghosts carry the W 1
// discharge, the first outflow correction lets the same discharge out, and the scales are the
// mass and momentum fluxes of that inflow.
TEST(BoundaryProject, SetupOnTheInitialFlowOfARiver) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.xnumber = 11;
    channel.length = 100.0;
    channel.width = 4.0;
    channel.depth = 0.8;
    channel.bedslope = 0.001;
    channel.parameters = [] {
        discharge = 1.5;
        W2No = 3;
        W2list[1] = 1;
        W2list[2] = 6;
        W2list[3] = 11;
    };
    ASSERT_TRUE(build_channel(channel));
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = 40.0;
    }
    initial_velocity();
    multiblock_setup();
    first_calls();
    sbound();
    EXPECT_NEAR(iface_flux(1, 1), 1.5, 1e-9);
    EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), 1.5, 1e-9);
    EXPECT_NEAR(NormResidual[4], 1000.0 * 1.5, 1e-6);
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_GT(kinen[1][j][2], kinen[1][j][znumber]); // most turbulent at the bed
        EXPECT_GT(epsilon[1][j][2], 0.0);
    }
}
