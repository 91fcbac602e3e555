// Bed-slope angles of a bed cell against the near-bed flow, the limiter that flattens bed cells
// steeper than the critical angle, and the slope factor on the critical bed shear stress.
//
// Geometry. From the unit normal (nx, ny, nz) of the bed face the bed slopes along x and y are
// the angles ax = atan(nx / nz), ay = atan(ny / nz), positive where the bed falls towards +x
// (+y). With the direction theta of the bed-cell velocity, measured from the x axis towards -y,
// the longitudinal angle is beta = ax cos(theta) - ay sin(theta) (positive downhill along the
// flow) and the transverse angle gamma = ax sin(theta) + ay cos(theta). The critical angle
// phi varies linearly with beta between s1 - s2 and s1 + s2 degrees (data set F 240): a bed
// falling along the flow holds a steeper side slope than a rising one.
//
// Slope factor. Five relations for the ratio of the critical shear stress on the sloping bed
// to that on a flat bed, chosen by data set F 240: 1 the side-slope relation of Lane (1953),
// K = cos g sqrt(1 - tan^2 g / tan^2 phi) with g the transverse angle; 2 the side-slope
// relation with a lift-to-drag ratio eta; 3 a combined longitudinal and transverse relation
// from the force balance on a grain with the friction angle phi; 4 the power fit of Dey (2003),
// K = 0.954 (1 - beta/phi)^0.745 (1 - g/phi)^0.372; 5 the combined relation with lift. Where a
// relation has no real value the fall-backs of data set F 240 (psi) apply. The bed-slope
// routines take pi as 3.1415926.
//
// Limiter. A bed cell steeper than phi fails: its bed goes onto the plane 2 degrees flatter
// than phi that keeps the direction of its slope. The plane passes through the mean of the
// corner bed levels weighted with the plan area each corner stands for, which keeps the bed
// volume of the grid; the bank sliding of the transient loops then moves the sediment of the
// bed layers with it.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI_BED = 3.1415926;
constexpr double HALF_PI_BED = 1.5707963;
constexpr double THREE_HALF_PI_BED = 4.7123889;
constexpr double DEGREE = PI_BED / 180.0;         // 0.017453292222222222 rad
constexpr double FLATTEN_MARGIN = 2.0 * DEGREE;   // flattened beds lie this much below phi
constexpr double FALLBACK_MARGIN = 10.0 * DEGREE; // added to phi in the fall-back F1
constexpr double STILL_VELOCITY = 1e-6;           // m/s: slower bed-cell flow has no direction
constexpr double NORMAL_GUARD = 1e-20;            // keeps atan(nx / nz) defined on a wall
constexpr double SIGMA_RIGHT_ANGLE = 1.570796325; // of the fall-back angle sigma
constexpr double FALLBACK_ANGLE_GUARD = 1e-7;     // rad, keeps psi / |angle| finite
constexpr double FALLBACK_OFFSET = 0.1;
constexpr double SMALLEST_FACTOR = 0.01; // a negative factor becomes this
constexpr double UPSTREAM_FACTOR = 10.0; // columns below F 240 second value
// A bed face whose horizontal normal is below this has no slope direction to flatten along.
constexpr double LEVEL_FACE = 1e-20;

// Direction of the bed-cell velocity (u, v), measured from the x axis towards -y, 0 .. 2 pi.
double flow_direction(double u, double v) {
    const bool east = u > STILL_VELOCITY;
    const bool west = u < -STILL_VELOCITY;
    const bool south = v < -STILL_VELOCITY; // towards -y, where theta grows from 0
    const bool north = v > STILL_VELOCITY;
    if (east && south) {
        return std::atan(std::fabs(v / u));
    }
    if (west && south) {
        return HALF_PI_BED + std::atan(std::fabs(u / v));
    }
    if (west && north) {
        return PI_BED + std::atan(std::fabs(v / u));
    }
    if (east && north) {
        return THREE_HALF_PI_BED + std::atan(std::fabs(u / v));
    }
    if (south) {
        return HALF_PI_BED;
    }
    if (west) {
        return PI_BED;
    }
    if (north) {
        return THREE_HALF_PI_BED;
    }
    return 0.0; // along +x, or a still bed cell taken as flow along x
}

// Critical angle for the longitudinal angle beta: s1 on a bed level along the flow, changing
// by s2 over the range -s1 .. s1 and constant beyond. The tests follow one another, a later
// one replacing the value of an earlier one.
double critical_angle(double beta) {
    const double base = slopeangle1 * DEGREE;
    double phi = 0.0;
    if (-base < beta && beta < base) {
        phi = base + beta * slopeangle2 / slopeangle1;
    }
    if (beta >= base) {
        phi = (slopeangle1 + slopeangle2) * DEGREE;
    }
    if (beta <= -base) {
        phi = (slopeangle1 - slopeangle2) * DEGREE;
    }
    return phi;
}

// Angle sigma of the fall-backs of relations 4 and 5.
double fallback_angle(const double* normal) {
    const double nx = normal[0];
    const double ny = normal[1];
    const double nz = normal[2];
    if (std::fabs(nx) > NORMAL_GUARD || std::fabs(ny) < NORMAL_GUARD) {
        const double squared = nx * nx + ny * ny + nz * nz;
        return SIGMA_RIGHT_ANGLE - std::acos(squared / (squared + NORMAL_GUARD));
    }
    return 0.0;
}

double fallback(double angle) {
    return slopevalue6 / (std::fabs(angle) + FALLBACK_ANGLE_GUARD) + FALLBACK_OFFSET;
}

// The bed-slope relation of data set F 240 first value, before the limits of the caller.
double slope_relation(const BedSlope& slope, const double* normal) {
    const double beta = slope.longitudinal;
    const double side = std::fabs(slope.transverse);
    const double phi = slope.critical;
    const double eta = slopevalue7;
    const double tanphi = std::tan(phi);
    const double widened = phi + FALLBACK_MARGIN;
    const double sidefallback = (slopevalue6 - side / widened) * (1.0 - side / widened);
    switch (slopeoption) {
    case 1: {
        const double ratio = std::tan(side) / tanphi;
        const double root = 1.0 - ratio * ratio;
        if (root < 0.0) {
            return sidefallback;
        }
        return std::cos(side) * std::sqrt(root);
    }
    case 2: {
        const double tan2 = tanphi * tanphi;
        const double cosside = std::cos(side);
        const double sinside = std::sin(side);
        const double q = tan2 * cosside * cosside - (1.0 - eta * eta * tan2) * sinside * sinside;
        const double lift = 1.0 - eta * tanphi;
        if (q < 0.0 || lift == 0.0) {
            return sidefallback;
        }
        return (std::sqrt(q) - eta * tan2 * cosside) / (tanphi * lift);
    }
    case 3: {
        const double lambda = std::atan(1.0 / phi);
        const double shape = 1.3333333333333333 * lambda * 0.85 * 0.74;
        const double tanside = std::tan(side);
        const double tanbeta = std::tan(beta);
        const double slopes = tanside * tanside + tanbeta * tanbeta;
        const double m = 1.0 + slopes;
        const double p3 = (2.0 / (1.0 - shape)) * (1.0 / std::sqrt(m) + std::sin(beta) / lambda);
        const double root =
            p3 * p3 / 4.0 - ((1.0 + shape) / ((1.0 - shape) * m)) * (slopes / lambda - 1.0);
        if (m < 0.0 || root < 0.0) {
            return fallback(beta);
        }
        return -p3 / 2.0 + std::sqrt(root);
    }
    case 4: {
        const double along = 1.0 - beta / phi;
        const double across = 1.0 - side / phi;
        if (along < 0.0 || across < 0.0) {
            return fallback(fallback_angle(normal));
        }
        return 0.954 * std::pow(along, 0.745) * std::pow(across, 0.372);
    }
    case 5: {
        const double cosbeta = std::cos(beta);
        const double sinbeta = std::sin(beta);
        const double sinside = std::sin(side);
        const double w = cosbeta * cosbeta - sinside * sinside;
        if (w < 0.0) {
            return fallback(fallback_angle(normal));
        }
        const double tan2 = tanphi * tanphi;
        const double n = eta * tan2 * std::sqrt(w) + sinbeta;
        const double d =
            n * n + (1.0 - eta * eta * tan2) * (tan2 * w - sinbeta * sinbeta - sinside * sinside);
        if (d < 0.0) {
            return fallback(fallback_angle(normal));
        }
        return (std::sqrt(d) - n) / ((1.0 - eta * tanphi) * tanphi);
    }
    default:
        return 0.0;
    }
}

// Slope angles of column (i, j) for the bed normal (nx, ny, nz) and the bed-cell flow.
BedSlope bedslope_of(const double* normal, int i, int j) {
    const double ax = std::atan(normal[0] / (normal[2] + NORMAL_GUARD));
    const double ay = std::atan(normal[1] / (normal[2] + NORMAL_GUARD));
    const double theta = flow_direction(xvel[i][j][2], yvel[i][j][2]);
    BedSlope slope;
    slope.longitudinal = ax * std::cos(theta) - ay * std::sin(theta);
    slope.transverse = ax * std::sin(theta) + ay * std::cos(theta);
    slope.critical = critical_angle(slope.longitudinal);
    return slope;
}

} // namespace

BedNormal bednormal(int i, int j) {
    // Diagonals of the bed face, from corner (i-1, j-1) to (i, j) and from (i, j-1) to
    // (i-1, j); their cross product is twice the vector area of the bilinear face through the
    // four corner bed levels (the metric forms the level faces the same way).
    const double ax = xc[i][j] - xc[i - 1][j - 1];
    const double ay = yc[i][j] - yc[i - 1][j - 1];
    const double az = zc[i][j][0] - zc[i - 1][j - 1][0];
    const double bx = xc[i - 1][j] - xc[i][j - 1];
    const double by = yc[i - 1][j] - yc[i][j - 1];
    const double bz = zc[i - 1][j][0] - zc[i][j - 1][0];
    const double x = ay * bz - az * by;
    const double y = az * bx - ax * bz;
    const double z = ax * by - ay * bx;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0)) {
        return BedNormal{0.0, 0.0, 1.0};
    }
    // Upwards whatever the sense in which the corners run.
    const double sense = z < 0.0 ? -1.0 : 1.0;
    return BedNormal{sense * x / length, sense * y / length, sense * z / length};
}

// A steep column goes onto a plane at the critical angle that keeps the direction in which its
// bed falls. The bed of the grid holds, at every grid point p, the volume z_p W_p, W_p being a
// quarter of the plan area of the fluid columns that share the point (the bed of a column is
// the mean of its four corners). The plane passes through the W-weighted mean of the corner
// bed levels, so that sum_c W_c dz_c = 0: what the upper corners lose the lower ones gain, and
// the bed volume of the grid stays whatever the neighbours of the column. A corner goes no
// deeper than its fixed bed: the whole correction is scaled back to the first corner that
// reaches it, which keeps the volume. The moved corners' grid columns are laid again at once,
// so that level 1 stays on the bed and the columns visited next see the corrected bed.
bool flattencolumn(int i, int j, double coscrit) {
    if (celltype[i][j][BED_CELL] != 1) {
        return false;
    }
    const BedNormal normal = bednormal(i, j);
    const double horizontal = normal.x * normal.x + normal.y * normal.y;
    if (!(horizontal > LEVEL_FACE) || !(coscrit > 0.0) || coscrit > 1.0) {
        return false;
    }
    // Gradient of the plane (m/m): along the horizontal normal, of length tan(acos(coscrit)).
    const double scale = std::sqrt((1.0 - coscrit * coscrit) / horizontal) / coscrit;
    const double gradx = -normal.x * scale;
    const double grady = -normal.y * scale;
    const int corneri[4] = {i, i - 1, i - 1, i};
    const int cornerj[4] = {j, j, j - 1, j - 1};
    double weight[4];
    double weights = 0.0;
    double anchor = 0.0;
    for (int c = 0; c < 4; c++) {
        const int p = corneri[c];
        const int q = cornerj[c];
        weight[c] = 0.25 * fluidarea(p, q, 2, xnumber, 2, ynumber);
        weights += weight[c];
        anchor += weight[c] * (zc[p][q][0] - gradx * xc[p][q] - grady * yc[p][q]);
    }
    if (!(weights > 0.0)) {
        return false;
    }
    anchor /= weights;
    double change[4];
    double share = 1.0; // of the correction that the fixed bed admits
    for (int c = 0; c < 4; c++) {
        const int p = corneri[c];
        const int q = cornerj[c];
        change[c] = anchor + gradx * xc[p][q] + grady * yc[p][q] - zc[p][q][0];
        if (change[c] < 0.0) {
            const double room = std::max(zc[p][q][0] - bedlevels[3][p][q], 0.0);
            share = std::min(share, room / -change[c]);
        }
    }
    if (!(share > 0.0)) {
        return false;
    }
    for (int c = 0; c < 4; c++) {
        zc[corneri[c]][cornerj[c]][0] += share * change[c];
        adjustcolumn(corneri[c], cornerj[c]);
    }
    return true;
}

BedSlope bedslope(int i, int j) {
    return bedslope_of(normk[i][j][1], i, j);
}

// Sweeps over the bed cells and flattens every one steeper than its critical angle to 2
// degrees below it. Each column is judged by the normal of its bed as the sweep has left it
// (the columns before it may have moved its corners), so that repeated sweeps settle the
// slopes that a correction steepened beside it.
void bedslope_angles() {
    if (slideoption <= 0 || ynumber < 2) {
        return;
    }
    for (int sweep = 1; sweep <= slideoption; sweep++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int i = 2; i <= xnumber; i++) {
                const BedNormal normal = bednormal(i, j);
                const double components[3] = {normal.x, normal.y, normal.z};
                const BedSlope slope = bedslope_of(components, i, j);
                if (std::acos(std::min(normal.z, 1.0)) > slope.critical) {
                    flattencolumn(i, j, std::cos(slope.critical - FLATTEN_MARGIN));
                }
            }
        }
    }
}

double cellslopefactor(int i, int j) {
    const BedSlope slope = bedslope(i, j);
    double factor = slope_relation(slope, normk[i][j][1]);
    // Relations 1, 2, 4 and 5 divide by phi or tan(phi), and the fall-back F1 by phi + 10
    // degrees: a critical angle of zero (or -10 degrees) leaves no value. Grains that hold no
    // slope need the least shear: such a factor is the smallest one, as a negative factor is.
    if (factor < 0.0 || !std::isfinite(factor)) {
        factor = SMALLEST_FACTOR;
    }
    if (i > slopeint3) {
        factor = 1.0;
    }
    if (i < slopeint2) {
        factor = UPSTREAM_FACTOR;
    }
    return factor;
}
