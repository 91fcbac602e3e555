// A sediment step that logs an error never lets the run end as a success: bed fractions that
// Shields' initialisation cannot build end the run with the data set that gave them. Engelund
// and Hansen's concentration in a still bed cell under a moving column is no error of the
// run: it is held at F 55 with every bed concentration, and said.
#include "common/exitstatus.h"
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sand column moving at 1 m/s under 2 N/m2 (Shields parameter 0.25).
void lay_sand() {
    sedtest::Flow flow;
    flow.velocity = 1.0;
    flow.bedshear = 2.0;
    ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
    diameter[1] = 0.0005;
    fallvelocity[1] = 0.05;
    sedgravity = 2.65;
    shieldscrit = 0.05;
    sedformula = 'E';
}

struct EngelundCase {
    const char* name;
    double bedspeed;  // m/s in the bed cell of column (3, 3)
    double strickler; // M of the bed, m^(1/3)/s
    bool said;        // the column is named in the log
};

// With a still bed cell under a moving column and a bed so rough that the log law carries
// nothing above it, the capacity of about 3.4e-5 m2/s is spread over a flux of about
// 1e-7 m2/s: a volume fraction near 300, which no bed can hold. A column that carries its
// load gives a fraction far below 1. Either way the calculation goes on, the bed
// concentration within F 55; the still cell is said, with its values.
const EngelundCase ENGELUND_CASES[] = {
    {"CarriedLoad", 1.0, 40.0, false},
    {"StillBedCellUnderAMovingColumn", 1.0e-6, 1.0, true},
};

TEST(EngelundBeyondAnyBed, IsHeldAtTheLimitAndSaid) {
    for (const EngelundCase& c : ENGELUND_CASES) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        lay_sand();
        manning[0] = c.strickler;
        xvel[3][3][2] = c.bedspeed;
        clear_calculation_failure();
        sedcapacity();
        EXPECT_EQ(abortflag, 0);
        EXPECT_EQ(calculation_failure(), "");
        EXPECT_LE(conc[1][3][3][0], maxbedconc);
        EXPECT_EQ(log_holds("Engelund conc(3,3,0,1) = "), c.said) << read_file("boogie");
    }
}

} // namespace
