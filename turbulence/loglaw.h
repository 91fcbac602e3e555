// The rough-wall log law of the default wall law as plain functions of the face and cell
// values, without the global state: the built-in wall laws and the wall-law plug-in compute
// the same wall terms from them.
#pragma once

#include <algorithm>
#include <cmath>

// 31.62 = sqrt(1000) to four figures: 31.62 sqrt(rho sqrt(c_mu) k) is rho times the friction
// velocity c_mu^0.25 sqrt(k) of water.
inline constexpr double SQRT_RHO = 31.62;

// Lower limits of the log-law terms: ln(30 y / ks) is held at 0.01 where the cell is thinner
// than ks / 30, and k at 1e-9 m2/s2 where it enters a square root or a power.
inline constexpr double LOGLAW_FLOOR = 0.01;
inline constexpr double KINEN_FLOOR = 1.0e-9;

// Dimensionless velocity u+ = U / u* of the default rough law at a wall face, y the distance of
// the cell centre from the face and ks its roughness (m), kappaface its von Karman constant.
// At a k wall (kwall) inside the roughness layer (y <= ks) the bed law `bedlaw` (F 150 first
// value) may replace the log law: 0 keeps it, 1 is linear in y up to the bed-form height
// `bedform` (m) and rises slowly above it, any other value is linear for every y <= ks.
inline double rough_uplus(double y, double ks, double kappaface, bool kwall, int bedlaw,
                          double bedform) {
    const double loglaw = std::max(std::log(30.0 * y / ks), LOGLAW_FLOOR) / kappaface;
    if (!kwall || bedlaw == 0 || ks < y) {
        return loglaw;
    }
    // Linear in y, meeting the log law at y = ks (3.4 is ln 30 to two figures), or above the
    // bed forms a slow rise from there.
    if (bedlaw != 1 || y <= bedform) {
        return std::max(3.4 * y / (ks * kappaface), LOGLAW_FLOOR);
    }
    return std::max((y / ks - 1.0) * 0.135 + 3.4 / kappaface, LOGLAW_FLOOR);
}
