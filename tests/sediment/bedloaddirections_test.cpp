// Bed-load directions on a sloping bed (F 78 > 0): the near-bed flow direction turned down the
// slope by tan(d) = 0.6 sin(b) / g(theta), and the per-size upwind coefficients of the bed
// cells built from the turned direction.
#include "sediment/sediment.h"
#include "sediment_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double S = 2.65;
constexpr double D = 0.001;                           // m
const double SHIELDS_STRESS = (S - 1.0) * 9810.0 * D; // N/m2 per unit Shields number
const double PI = std::acos(-1.0);

void lay_channel(Channel channel, int option) {
    channel.nsizes = 1;
    channel.parameters = [option] { bedloadvectors = option; };
    ASSERT_TRUE(sedtest::start_channel(channel));
    ASSERT_NE(bedcoef1, nullptr);
    sedgravity = S;
    diameter[1] = D;
}

// The bed of every column tilted by `slope` (rad) with its fall line pointing along `fall`
// (rad from the x axis): the bed normal leans that way.
void tilt_bed(double slope, double fall) {
    sedtest::each_column([&](int i, int j) {
        normk[i][j][1][0] = std::sin(slope) * std::cos(fall);
        normk[i][j][1][1] = std::sin(slope) * std::sin(fall);
        normk[i][j][1][2] = std::cos(slope);
    });
}

void lay_bed_flow(double u, double v, double shields) {
    sedtest::each_column([&](int i, int j) {
        xvel[i][j][2] = u;
        yvel[i][j][2] = v;
        bedshear[i][j] = shields * SHIELDS_STRESS;
    });
}

// Angle (rad) from the direction a to the direction b, in -pi..pi, counter-clockwise positive.
double turn_of(double ax, double ay, double bx, double by) {
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

} // namespace

// On a plane tilted across the flow the bed load keeps the speed of the flow and turns
// towards the fall line by atan(0.6 sin(b) / g(theta)), with g of F 78; on a flat bed, or
// along the fall line, it follows the flow.
TEST(BedLoadDirections, TurnedDownTheSlopeOfATiltedPlane) {
    struct Case {
        const char* name;
        int option;     // F 78
        double shields; // theta
        double slope;   // rad
        double fall;    // rad, direction of the fall line
        double u, v;    // m/s, near-bed flow
        double g;       // g(theta) by hand
    };
    const Case cases[] = {
        {"FloorNotReached", 1, 0.5, 0.2, -PI / 2, 1.0, 0.0, std::sqrt(0.5)},
        {"HeldAtTheFloor", 1, 0.01, 0.2, -PI / 2, 1.0, 0.0, std::sqrt(0.03)},
        {"Quadratic", 2, 0.3, 0.3, PI / 4, 0.6, -0.8, std::sqrt(0.06 + 0.4 * 0.09)},
        {"RootOfShields", 3, 1.2, 0.1, PI / 2, -0.5, 0.3, std::sqrt(1.2)},
        {"OtherBank", 5, 0.8, 0.15, 0.3, 0.2, 0.9, std::sqrt(0.8)},
        {"FlatBed", 3, 0.8, 0.0, 0.0, 0.7, 0.2, std::sqrt(0.8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay_channel(straight_channel(), c.option);
        tilt_bed(c.slope, c.fall);
        lay_bed_flow(c.u, c.v, c.shields);
        bedloaddirections();
        const double turn = std::atan(0.6 * std::sin(c.slope) / c.g);
        // The side of the flow the fall line lies on.
        const double side = turn_of(c.u, c.v, std::cos(c.fall), std::sin(c.fall)) < 0.0 ? -1 : 1;
        const double bx = xvel[3][3][1];
        const double by = yvel[3][3][1];
        EXPECT_NEAR(std::hypot(bx, by), std::hypot(c.u, c.v), 1e-14);
        EXPECT_NEAR(turn_of(c.u, c.v, bx, by), side * turn, 1e-13);
    }
}

// A column without bed shear: the floors of F 78 = 1 and 2 keep the turn finite; with F 78 = 3
// the turn reaches its limit, straight across the flow towards the fall line (a flat bed keeps
// the flow direction); a negative bed shear acts as none.
TEST(BedLoadDirections, NoBedShear) {
    struct Case {
        int option;
        double shields;
        double slope;
        double turn; // rad, towards the fall line
    };
    const double slope = 0.2;
    const Case cases[] = {
        {1, 0.0, slope, std::atan(0.6 * std::sin(slope) / std::sqrt(0.03))},
        {2, 0.0, slope, std::atan(0.6 * std::sin(slope) / std::sqrt(0.06))},
        {3, 0.0, slope, PI / 2},
        {3, -2.0, slope, PI / 2},
        {3, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.shields << " " << c.slope);
        lay_channel(straight_channel(), c.option);
        tilt_bed(c.slope, PI / 2);
        lay_bed_flow(0.8, 0.0, c.shields);
        bedloaddirections();
        EXPECT_NEAR(std::hypot(xvel[3][3][1], yvel[3][3][1]), 0.8, 1e-14);
        EXPECT_NEAR(turn_of(0.8, 0.0, xvel[3][3][1], yvel[3][3][1]), c.turn, 1e-13);
    }
}

// A flat bed with a uniform flow along the channel: each face between bed cells gets upwind
// convection of the volume flux u A plus the central diffusion A nu_t / (dx_P + dx_N) of the
// eddy viscosity interpolated to the face; the boundary faces keep the shared coefficients; the
// centre of the bed cell is the sum of its horizontal coefficients and the one above.
TEST(BedLoadDirections, FlatBedCoefficientsAreUpwindOfTheFlow) {
    const double u = 0.5;
    lay_channel(straight_channel(), 1);
    lay_bed_flow(u, 0.0, 0.5);
    sedtest::each_cell([](int i, int j, int k) { turbvisc[i][j][k] = 0.01 * (1 + i + 2 * j); });
    sedtest::each_cell([](int i, int j, int k) {
        ae[i][j][k] = 1.0 + i;
        aw[i][j][k] = 2.0 + j;
        as[i][j][k] = 3.0 + i;
        an[i][j][k] = 4.0 + j;
        atsed[1][i][j][k] = 0.25 * (i + j);
        apsed[1][i][j][k] = -7.0;
    });
    bedloaddirections();
    auto interpolated = [](double a, double b, double ha, double hb) {
        return (a * hb + b * ha) / (ha + hb);
    };
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            SCOPED_TRACE(testing::Message() << i << " " << j);
            if (i < xnumber) {
                const double ha = halfdx[i][j][2];
                const double hb = halfdx[i + 1][j][2];
                const double area = areai[i][j][2];
                const double diffusion =
                    area * interpolated(turbvisc[i][j][2], turbvisc[i + 1][j][2], ha, hb) /
                    (ha + hb);
                EXPECT_NEAR(bedcoef1[1][i + 1][j], diffusion + u * area, 1e-14);
                EXPECT_NEAR(bedcoef2[1][i][j], diffusion, 1e-14);
            }
            if (j < ynumber) {
                const double ha = halfdy[i][j][2];
                const double hb = halfdy[i][j + 1][2];
                const double diffusion =
                    areaj[i][j][2] *
                    interpolated(turbvisc[i][j][2], turbvisc[i][j + 1][2], ha, hb) / (ha + hb);
                EXPECT_NEAR(bedcoef3[1][i][j + 1], diffusion, 1e-14);
                EXPECT_NEAR(bedcoef4[1][i][j], diffusion, 1e-14);
            }
            EXPECT_NEAR(apsed[1][i][j][2],
                        bedcoef1[1][i][j] + bedcoef2[1][i][j] + bedcoef3[1][i][j] +
                            bedcoef4[1][i][j] + atsed[1][i][j][2],
                        1e-13);
            EXPECT_EQ(apsed[1][i][j][3], -7.0);
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_EQ(bedcoef1[1][2][j], ae[2][j][2]);
        EXPECT_EQ(bedcoef2[1][1][j], aw[1][j][2]);
        EXPECT_EQ(bedcoef2[1][xnumber][j], aw[xnumber][j][2]);
        EXPECT_EQ(bedcoef1[1][xnumber + 1][j], ae[xnumber + 1][j][2]);
    }
    for (int i = 2; i <= xnumber; i++) {
        EXPECT_EQ(bedcoef3[1][i][2], as[i][2][2]);
        EXPECT_EQ(bedcoef4[1][i][1], an[i][1][2]);
        EXPECT_EQ(bedcoef4[1][i][ynumber], an[i][ynumber][2]);
        EXPECT_EQ(bedcoef3[1][i][ynumber + 1], as[i][ynumber + 1][2]);
    }
}

// On a skewed sloping grid with the bed load turned differently in every column, the two
// coefficients of a face carry, for equal concentrations on both sides, exactly the volume flux
// of the turned bed-load velocity through it; each coefficient is the inflow of one bed cell
// and the outflow of its neighbour, so the exchange between the bed cells of a closed grid sums
// to zero for any concentrations.
TEST(BedLoadDirections, FaceFluxesOfTheTurnedDirectionAreConserved) {
    lay_channel(skewed_channel(), 2);
    sedtest::each_column([](int i, int j) {
        const double slope = 0.05 + 0.04 * ((i + 2 * j) % 4);
        const double fall = 0.7 * i - 0.4 * j;
        normk[i][j][1][0] = std::sin(slope) * std::cos(fall);
        normk[i][j][1][1] = std::sin(slope) * std::sin(fall);
        normk[i][j][1][2] = std::cos(slope);
        xvel[i][j][2] = 0.6 + 0.1 * std::sin(i + j);
        yvel[i][j][2] = 0.2 * std::cos(2.0 * i - j);
        bedshear[i][j] = (0.1 + 0.05 * i) * SHIELDS_STRESS;
    });
    sedtest::each_cell([](int i, int j, int k) {
        ae[i][j][k] = aw[i][j][k] = as[i][j][k] = an[i][j][k] = 0.0; // a closed grid
        atsed[1][i][j][k] = absed[1][i][j][k] = 0.0;
    });
    bedloaddirections();
    double*** c = conc[1];
    sedtest::each_column([&](int i, int j) { c[i][j][2] = 1.0; });
    // Net exchange across each inner face, from the low-index cell to the high-index one.
    auto face_flux = [](double bx0, double by0, double bx1, double by1, double w,
                        const double* normal, double area) {
        return ((bx1 * (1.0 - w) + bx0 * w) * normal[0] + (by1 * (1.0 - w) + by0 * w) * normal[1]) *
               area;
    };
    int turned = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            turned += std::fabs(turn_of(xvel[i][j][2], yvel[i][j][2], xvel[i][j][1],
                                        yvel[i][j][1])) > 0.01;
            if (i < xnumber) {
                const double w = halfdx[i + 1][j][2] / (halfdx[i][j][2] + halfdx[i + 1][j][2]);
                const double flux = face_flux(xvel[i][j][1], yvel[i][j][1], xvel[i + 1][j][1],
                                              yvel[i + 1][j][1], w, normi[i][j], areai[i][j][2]);
                EXPECT_NEAR(bedcoef1[1][i + 1][j] * c[i][j][2] - bedcoef2[1][i][j] * c[i + 1][j][2],
                            flux, 1e-14);
            }
            if (j < ynumber) {
                const double w = halfdy[i][j + 1][2] / (halfdy[i][j][2] + halfdy[i][j + 1][2]);
                const double flux = face_flux(xvel[i][j][1], yvel[i][j][1], xvel[i][j + 1][1],
                                              yvel[i][j + 1][1], w, normj[i][j], areaj[i][j][2]);
                EXPECT_NEAR(bedcoef3[1][i][j + 1] * c[i][j][2] - bedcoef4[1][i][j] * c[i][j + 1][2],
                            flux, 1e-14);
            }
        }
    }
    EXPECT_EQ(turned, (xnumber - 1) * (ynumber - 1));
    // Any concentrations: what the bed cells receive from each other, they lose to each other.
    sedtest::each_column([&](int i, int j) { c[i][j][2] = 1e-3 * (1.0 + std::sin(3.0 * i + j)); });
    double exchange = 0.0;
    double scale = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const BedBalance balance = bedcell_balance(1, i, j, false, true);
            exchange += balance.net;
            scale += balance.inflow;
        }
    }
    ASSERT_GT(scale, 0.0);
    EXPECT_NEAR(exchange, 0.0, 1e-14 * scale);
}
