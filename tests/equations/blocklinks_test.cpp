// Coefficients across block joints, on a main channel with a side channel joined to its right
// or left side: the link faces of every convection scheme, each against the scheme's own face
// between two neighbours of a cross-section, and the block-side cut of the power law.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace schemetest;

namespace {

constexpr double ROUNDOFF = 1e-11;

// The two joints of the fixture: the side channel leaves the right side (grid line 1) of the
// cross-sections 3..6, or their left side (grid line ynumber).
class Joint : public ::testing::TestWithParam<int> {
  protected:
    ProjectDir project;
};

std::string joint_name(const ::testing::TestParamInfo<int>& info) {
    return info.param > 0 ? "RightSide" : "LeftSide";
}

// Linked cross-sections i with their side cell j and seam cell (s, q).
struct Link {
    int i;
    int j;
    int s;
    int q;
};

std::vector<Link> links() {
    std::vector<Link> found;
    for (int i = 2; i <= xnumber; i++) {
        if (Pj1MB[i][0] != 0) {
            found.push_back({i, 2, Pj1MB[i][0], Pj1MB[i][1]});
        }
        if (Pj2MB[i][0] != 0) {
            found.push_back({i, ynumber, Pj2MB[i][0], Pj2MB[i][1]});
        }
    }
    return found;
}

} // namespace

// Without flow the side cell and its seam cell are coupled both ways by the conductance of
// the link face, Gamma A over the distance of their centres; at a high Peclet number the
// downstream cell takes the whole flux and the upstream one nothing.
TEST_P(Joint, PowerLawCouplesSideAndSeamCells) {
    ASSERT_TRUE(build_for_assembly(branched_channel(GetParam()), false));
    ASSERT_EQ(links().size(), static_cast<std::size_t>(ynumber - 1));
    const double gamma = 1.3;
    set_uniform_diffusivity(gamma);
    set_uniform_flux(0.0, 0.0, 0.0);
    coeffe_powerlaw();
    for (const Link& link : links()) {
        const int face = link.j == 2 ? 1 : ynumber;
        double*** side = link.j == 2 ? as : an;
        for (int k = 2; k <= znumber; k++) {
            const double distance = halfdy[link.i][link.j][k] + halfdx[link.s][link.q][k];
            const double conductance = gamma * areaj[link.i][face][k] / distance;
            EXPECT_NEAR(side[link.i][link.j][k], conductance, ROUNDOFF) << link.i << " " << k;
            EXPECT_NEAR(ae[link.s][link.q][k], conductance, ROUNDOFF) << link.s << " " << k;
        }
    }

    // Flow from the main channel into the side channel, 100 times the conductances.
    const double flux = 100.0;
    for (const Link& link : links()) {
        for (int k = 0; k <= znumber + 1; k++) {
            flow2[link.i][link.j == 2 ? 1 : ynumber][k] = link.j == 2 ? -flux : flux;
        }
    }
    coeffe_powerlaw();
    for (const Link& link : links()) {
        double*** side = link.j == 2 ? as : an;
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(side[link.i][link.j][k], 0.0);
            EXPECT_EQ(ae[link.s][link.q][k], flux);
        }
    }
}

// The second-order upwind scheme extrapolates across the joint from the cells upstream of each
// face, whichever block they lie in, so that a linear field stays exact for the side cells,
// the seam cells and the cells after them. The flow runs from the main channel through the
// joint into the side channel; the row is minus the flux times the rise of the field along
// the cell.
TEST_P(Joint, SecondOrderUpwindIsExactAcrossTheJoint) {
    ASSERT_TRUE(build_for_assembly(branched_channel(GetParam()), true));
    set_uniform_diffusivity(0.6);
    set_uniform_flux(0.0, 0.0, 0.0);
    const double flux = 0.8;
    const double outward = GetParam() > 0 ? -1.0 : 1.0; // the side channel lies towards -y or +y
    const std::vector<Link> joined = links();
    for (const Link& link : joined) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow2[link.i][j][k] = outward * flux;
            }
        }
    }
    for (int i = joined.front().s; i <= xnumber; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = flux; // along the side channel, away from the joint
            }
        }
    }
    coeffe_sou();
    const double gradient = 2.5; // of phi along y
    auto phi = [&](int i, int j, int k) { return gradient * centre_y(i, j, k); };
    // The rise of y along one cell in the direction of the flow: the main channel's cell
    // width, the side channel's cross-section spacing.
    const double cellwidth = 2.0 * halfdy[joined.front().i][2][0];
    const double spacing = 2.0 * halfdx[joined.front().s][joined.front().q][0];
    const int inward = joined.front().j == 2 ? 1 : -1;
    for (const Link& link : joined) {
        for (int k = 2; k <= znumber; k++) {
            SCOPED_TRACE(testing::Message() << "link " << link.i << ", k " << k);
            const double sideexpected = -flux * gradient * outward * cellwidth;
            EXPECT_NEAR(linked_row_balance(link.i, link.j, k, phi), sideexpected, ROUNDOFF);
            EXPECT_NEAR(linked_row_balance(link.i, link.j + inward, k, phi), sideexpected,
                        ROUNDOFF);
            const double branchexpected = -flux * gradient * outward * spacing;
            EXPECT_NEAR(linked_row_balance(link.s, link.q, k, phi), branchexpected, ROUNDOFF);
            EXPECT_NEAR(linked_row_balance(link.s + 1, link.q, k, phi), branchexpected, ROUNDOFF);
            // The seam cell holds its coupling to the two side cells upstream in ae and aee.
            EXPECT_GT(ae[link.s][link.q][k], 0.0);
            EXPECT_LT(aee[link.s][link.q][k], 0.0);
        }
    }
}

// The side of joint 1 after the last cross-section before the seam is a boundary of imposed
// flux (the G 7 records on it, zero off them): the power law cuts the last cross-section from
// the seam cross-section that follows it by number, which lies along the side of other
// cross-sections, with a record on the side (side code 11), without one, and with one that
// names no joint of the grid (side code 12). Coupled by number without a record, the closed
// side diffused the seam cells' values into the last cross-section. The cross-section before
// it keeps its face.
TEST_P(Joint, PowerLawCutsTheBlockSide) {
    ASSERT_TRUE(build_for_assembly(branched_channel(GetParam()), false));
    set_uniform_diffusivity(1.0);
    set_uniform_flux(0.4, 0.0, 0.0);
    const int last = MBfirst[1];
    for (const int side : {0, 11, 12}) {
        SCOPED_TRACE(testing::Message() << "record on side " << side);
        IONo = side == 0 ? 0 : 1;
        IO[1].type = 1;
        IO[1].side = side;
        IO[1].a1 = 2;
        IO[1].a2 = ynumber;
        IO[1].b1 = 2;
        IO[1].b2 = znumber;
        coeffe_powerlaw();
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(aw[last][j][k], 0.0) << j << " " << k;
                EXPECT_GT(aw[last - 1][j][k], 0.0) << j << " " << k;
            }
        }
    }
}

// QUICK assembles the link face on the line across the joint: on the right side the cell after
// the seam cell, the seam cell, the side cell and the next cell inward; on the left side the
// next cell inward, the side cell, the seam cell and the cell after it. Without diffusion and
// with F = 0.5 kg/s towards higher j through every j-face, a face's downstream cell takes
// 0.75 F towards its upstream cell and -0.125 F towards the far upstream one, and the upstream
// cell -0.375 F towards the downstream one and +0.125 F towards its own upstream neighbour
// (Leonard's weights 3/4, 3/8, -1/8): a side cell is coupled to its seam cell as a cell inside
// the cross-section to its neighbour. Without the link face the seam cell took none of the
// water that enters it through the joint, and the flow of two blocks under QUICK did not
// converge.
TEST_P(Joint, QuickAssemblesTheLinkFaceAcrossTheJoint) {
    ASSERT_TRUE(build_for_assembly(branched_channel(GetParam()), true));
    set_uniform_diffusivity(0.0);
    const double flux = 0.5;
    set_uniform_flux(0.0, flux, 0.0);
    coeffe_quick();
    for (const Link& link : links()) {
        SCOPED_TRACE(testing::Message() << "side cell " << link.i << " " << link.j);
        const int k = 3;
        if (link.j == 2) {
            // Seam (upstream) -> side cell (downstream).
            EXPECT_DOUBLE_EQ(as[link.i][2][k], 0.875 * flux);
            EXPECT_DOUBLE_EQ(as[link.i][2][k], as[link.i][4][k]);
            EXPECT_DOUBLE_EQ(ass[link.i][2][k], -0.125 * flux);
            EXPECT_DOUBLE_EQ(ae[link.s][link.q][k], -0.375 * flux);
        } else {
            // Side cell (upstream) -> seam (downstream).
            EXPECT_DOUBLE_EQ(an[link.i][ynumber][k], -0.375 * flux);
            EXPECT_DOUBLE_EQ(an[link.i][ynumber][k], an[link.i][ynumber - 2][k]);
            EXPECT_DOUBLE_EQ(ae[link.s][link.q][k], 0.75 * flux);
            EXPECT_DOUBLE_EQ(aee[link.s][link.q][k], -0.125 * flux);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockLinks, Joint, ::testing::Values(3, -3), joint_name);

// Every scheme couples a side cell and its seam cell as it couples two neighbours inside a
// cross-section: the link face is a face of the j-line that runs on across the joint, with the
// seam cell and the cell after it on one end. Laid out straight, the same cells (their
// diffusivities, half lengths, the face's area and flux, the far cells' half lengths) as
// by-number neighbours j = 3 | 4 of a cross-section that no joint touches must give the same
// coefficients, the second neighbours of the 13-point schemes included. A Schmidt number of 2
// and an artificial viscosity (F 12, F 14) count on an ordinary face by the scheme's own rule,
// and on the link face by the same one; the diffusivity varies from cell to cell, so that the
// mean taken across the face counts too, and so do the half lengths of the far cells (the
// extrapolation of second-order upwinding) and, for k, the values of the four cells of the line
// (QUICK's bounded face values). Every other face carries no flux, so that only the face's own
// convection reaches its entries. The depth-averaged power law takes the same link face on
// level 0 of the arrays, the columns: with its own link rule, which added the artificial
// viscosity after the area over the distance as a conductance of its own (kg/s) where its i-
// and j-faces add it to the viscosity of the two columns, its entries across the joint differed
// from those of the same columns side by side.
namespace {

struct LinkSchemeCase {
    const char* name;
    void (*assemble)();
    bool thirteen;      // the 13-point form
    bool depthaveraged; // the columns' power law, on level 0 of the arrays
};

struct LinkFaceCase {
    LinkSchemeCase scheme;
    int joint;    // 3: the right side, -3: the left side
    double flux;  // through the link face towards higher j, kg/s
    int equation; // EQ_U, or EQ_KINEN, whose QUICK face values are bounded by the line's values
};

void PrintTo(const LinkFaceCase& c, std::ostream* os) {
    *os << c.scheme.name << ", joint " << c.joint << ", flux " << c.flux << ", equation "
        << c.equation;
}

class LinkFaceAsOrdinaryFace : public ::testing::TestWithParam<LinkFaceCase> {
  protected:
    ProjectDir project;
};

// The cells and entries of a face of a j-line named by their role: L below the face, U above
// it, LL beyond L, UU beyond U.
struct LineFace {
    int li, lj, ui, uj;     // L and U
    int lli, llj, uui, uuj; // LL and UU
    double*** utol;
    double*** ltou;
    double*** utoll;
    double*** ltouu;
};

// The half length of a cell along the line: along j in a cross-section, along i in the side
// channel (its seam cell and the cell after it).
double half_length(int i, int j, int k, bool alongi) {
    return alongi ? halfdx[i][j][k] : halfdy[i][j][k];
}

} // namespace

TEST_P(LinkFaceAsOrdinaryFace, CouplesAsTheSameCellsNextToEachOther) {
    const LinkFaceCase& c = GetParam();
    ASSERT_TRUE(build_for_assembly(branched_channel(c.joint), c.scheme.thirteen));
    schmidt = 2.0;
    for (double& inverse : invschmidt) {
        inverse = 1.0 / schmidt;
    }
    artvisc = 0.05;
    equation = c.equation;
    set_uniform_flux(0.0, 0.0, 0.0);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                eddyvisc[i][j][k] = vertvisc[i][j][k] = 0.3 + 0.2 * std::sin(1.3 * i + 2.1 * j + k);
                kinen[i][j][k] = 0.01 * (1.5 + std::sin(0.7 * i + 1.9 * j + 0.5 * k));
            }
        }
    }
    const std::vector<Link> joined = links();
    ASSERT_FALSE(joined.empty());
    const Link link = joined[1];
    const bool right = link.j == 2;
    // The levels of the face: the cells 2..znumber, or the columns on level 0.
    const int kfirst = c.scheme.depthaveraged ? 0 : 2;
    const int klast = c.scheme.depthaveraged ? 0 : znumber;
    // The line across the joint: on the right side the cell after the seam cell, the seam
    // cell, the side cell and the next cell inward; on the left side the reverse.
    const LineFace across =
        right ? LineFace{link.s, link.q, link.i, 2, link.s + 1, link.q, link.i, 3, as, ae, ass, aee}
              : LineFace{link.i,     ynumber, link.s, link.q, link.i, ynumber - 1,
                         link.s + 1, link.q,  ae,     an,     aee,    ann};
    const int face = right ? 1 : ynumber;
    // The cross-section of the straight face: in the main channel, away from the joint.
    const int straight = 7;
    ASSERT_TRUE(Pj1MB[straight][0] == 0 && Pj2MB[straight][0] == 0 && !joint_side(straight) &&
                straight < MBfirst[1]);
    const LineFace along{straight, 3, straight, 4, straight, 2, straight, 5, as, an, ass, ann};
    // Cells of unequal lengths along the line, so that each length counts where it belongs.
    for (int k = kfirst; k <= klast; k++) {
        halfdx[link.s + 1][link.q][k] *= 1.3;
        halfdy[link.i][right ? 3 : ynumber - 1][k] *= 0.7;
    }
    for (int k = kfirst; k <= klast; k++) {
        flow2[link.i][face][k] = c.flux;
        flow2[straight][3][k] = c.flux;
        areaj[straight][3][k] = areaj[link.i][face][k];
        halfdy[straight][2][k] = half_length(across.lli, across.llj, k, right);
        halfdy[straight][3][k] = half_length(across.li, across.lj, k, right);
        halfdy[straight][4][k] = half_length(across.ui, across.uj, k, !right);
        halfdy[straight][5][k] = half_length(across.uui, across.uuj, k, !right);
        eddyvisc[straight][3][k] = eddyvisc[across.li][across.lj][k];
        eddyvisc[straight][4][k] = eddyvisc[across.ui][across.uj][k];
        kinen[straight][2][k] = kinen[across.lli][across.llj][k];
        kinen[straight][3][k] = kinen[across.li][across.lj][k];
        kinen[straight][4][k] = kinen[across.ui][across.uj][k];
        kinen[straight][5][k] = kinen[across.uui][across.uuj][k];
    }
    c.scheme.assemble();
    for (int k = kfirst; k <= klast; k++) {
        SCOPED_TRACE(testing::Message() << "side cell " << link.i << " " << link.j << ", k " << k);
        const double scale = std::fabs(along.ltou[along.li][along.lj][k]) +
                             std::fabs(along.utol[along.ui][along.uj][k]);
        ASSERT_GT(scale, 0.0);
        EXPECT_NEAR(across.utol[across.ui][across.uj][k], along.utol[along.ui][along.uj][k],
                    1e-12 * scale);
        EXPECT_NEAR(across.ltou[across.li][across.lj][k], along.ltou[along.li][along.lj][k],
                    1e-12 * scale);
        if (c.scheme.thirteen) {
            EXPECT_NEAR(across.utoll[across.ui][across.uj][k], along.utoll[along.ui][along.uj][k],
                        1e-12 * scale);
            EXPECT_NEAR(across.ltouu[across.li][across.lj][k], along.ltouu[along.li][along.lj][k],
                        1e-12 * scale);
        }
    }
}

namespace {

std::vector<LinkFaceCase> link_face_cases() {
    const LinkSchemeCase schemes[] = {{"PowerLaw", coeffe_powerlaw, false, false},
                                      {"SecondOrderUpwind", coeffe_sou, true, false},
                                      {"Central", coeffe_scheme2, false, false},
                                      {"Quick", coeffe_quick, true, false},
                                      {"DepthAveragedPowerLaw", coeff2d_powerlaw, false, true}};
    std::vector<LinkFaceCase> cases;
    for (const LinkSchemeCase& scheme : schemes) {
        for (const int joint : {3, -3}) {
            for (const double flux : {0.0, 0.3, -0.3}) {
                for (const int equation : {EQ_U, EQ_KINEN}) {
                    cases.push_back({scheme, joint, flux, equation});
                }
            }
        }
    }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Schemes, LinkFaceAsOrdinaryFace, ::testing::ValuesIn(link_face_cases()), [](const auto& info) {
        const LinkFaceCase& c = info.param;
        const char* flow = c.flux == 0.0 ? "Still" : c.flux > 0.0 ? "TowardsLeft" : "TowardsRight";
        return std::string(c.scheme.name) + (c.joint > 0 ? "RightSide" : "LeftSide") + flow +
               (c.equation == EQ_U ? "U" : "K");
    });
