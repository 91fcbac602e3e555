// sedforms: bed formulas of the bed concentration through the plug-in path (F 111 > 0).
//
// Stand-in physics of this project: the library computes what the built-in default bed
// concentration (van Rijn's method, F 10 'R') computes, from the same formulas
// (sediment/vanrijn.h), so that a run with F 111 > 0 gives the bed concentration of the
// built-in method:
// - bed shear: the wall law's local equilibrium tau = rho sqrt(c_mu) k of the bed cell, with
//   c_mu = 0.09 (the flow computation leaves the bed shear to this library under F 111);
// - critical shear: Shields, theta_c rho g (s - 1) d, theta_c from F 11 or from the Shields
//   curve of u* d / nu with u*^2 = wallshear / rho, times the hiding factor of F 169 = 4;
// - slope correction: the factor K of Brooks (1963) and Apmann along the near-bed flow, at
//   least 0.2;
// - bed concentration: van Rijn's (1984) reference concentration or the bed-load forms of
//   F 84 at the transport stage of the grain shear of F 90, with the Rouse correction of F 60 = 1
//   (u*^2 = tau / rho), at most F 55;
// - bed forms and roughness: van Rijn's bed-form height from the mean transport stage and the
//   roughness of F 90 = 2..5 (3 d90, plus the form roughness for 3..5).
// The calls do not carry everything the built-in method reads, so the library differs from it
// where those values matter: cohesion (F 131) is not added, the slope factor has the default
// floor 0.2 of F 109 (third value) and never the lowered slope of F 182 = 3 nor the F 240
// factor, F 90 = 4 and 5 act with all of the shear on the grains (their factor needs d90),
// every bed cell counts as active, and F 90 above 5 gives the roughness of F 16.
#include "common/pluginapi.h"

#include "common/constants.h"
#include "sediment/vanrijn.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double CMU = 0.09;               // c_mu of the k-epsilon model
constexpr double SLOPE_FACTOR_FLOOR = 0.2; // the default of F 109, third value
constexpr int HIDING_OPTION = 4;           // F 169 value of the hiding and exposure factor

} // namespace

extern "C" double computeShear(double kinen, double roughness, double d90, double d50,
                               int shearoption, int i, int j, int zero, int sedstep, double dm,
                               double U2, double U3, double halfdz, double distance3,
                               double eddyvisc) {
    return WATER_DENSITY * std::sqrt(CMU) * kinen;
}

extern "C" double computeCriticalShear(double shieldscrit, double viscosity, double sedgravity,
                                       double wallshear, int n, int nsizes, double* diameter,
                                       double* fraction, int i, int j, int zero, int sedstep,
                                       int critshearoption, double critshearvalue, double d50,
                                       double dm) {
    const double d = diameter[n];
    const double ustar = std::sqrt(std::max(wallshear, 0.0) / WATER_DENSITY);
    const double theta =
        shieldscrit > 0.0 ? shieldscrit : vanrijn::shields_curve(ustar * d / viscosity);
    double xi = 1.0;
    if (critshearoption == HIDING_OPTION && nsizes > 1) {
        xi = vanrijn::hiding_factor(
            d, nsizes, diameter, [&](int m) { return fraction[m]; }, critshearvalue);
    }
    return (theta * UNIT_WEIGHT * (sedgravity - 1.0) * d + vanrijn::TINY_SHEAR) * xi;
}

extern "C" double computeBedSlopeCorrection(double nx, double ny, double nz, double u, double v,
                                            double slopecorrA, double slopecorrB, int i, int j,
                                            int zero, int sedstep) {
    return std::max(vanrijn::flow_slope_factor(nx, ny, nz, u, v, slopecorrA, slopecorrB, false),
                    SLOPE_FACTOR_FLOOR);
}

extern "C" double computeBedConcentration(double tau, double taucrit, double diameter,
                                          int bedconcoption, int bedloadoption, double bedconcA,
                                          double bedconcB, double bedconcC, double halfdz,
                                          double depth, double G, double roughness,
                                          double bedconcpar1, double bedconcpar2,
                                          double fallvelocity, double maxbedconc, double bedloadA,
                                          double bedloadB, double bedloadC, double bedloadD,
                                          double R, int shearoption, double u, double v, double d50,
                                          int i, int j, int zero, int sedstep, double dm) {
    // F 90 = 4 and 5 scale the grain shear with d90, which this call does not carry.
    const double mu = (shearoption == 4 || shearoption == 5)
                          ? 1.0
                          : vanrijn::effective_shear_factor(shearoption, 0.0, d50, roughness);
    const double grainexcess = tau * mu - taucrit;
    double concentration = 0.0;
    if (grainexcess > vanrijn::SMALL_EXCESS) {
        const vanrijn::ConcentrationFormula formula{bedloadoption, bedconcA, bedconcB, bedconcC,
                                                    bedloadA,      bedloadB, bedloadC, bedloadD};
        const double s = (R * R) / GRAVITY + 1.0;
        concentration = vanrijn::reference_concentration(
            formula, diameter, s, diameter * G, R, grainexcess / taucrit, grainexcess, halfdz,
            vanrijn::bedload_speed(std::hypot(u, v), tau));
        if (bedconcoption == 1) {
            // The bed shear is the wall law's, so tau / rho is the shear velocity squared.
            concentration *= vanrijn::rouse_correction(
                fallvelocity, std::max(tau, 0.0) / WATER_DENSITY, roughness, halfdz, depth);
        }
    }
    return std::min(concentration, maxbedconc);
}

extern "C" double computeBedForms(double depth, double d50, double stage, int nsizes,
                                  double thickness, double timestep, double bedcellconc,
                                  double halfdz, double U2, double previousheight,
                                  double activelayer, int i, int j, int zero, int sedstep,
                                  double dm, double kinen, double stage2) {
    return vanrijn::bedform_height(stage, depth, dm, thickness);
}

extern "C" double computeBedRoughness(double thickness, int shearoption, double d90, double ksbed,
                                      int roughnessoption, double bedformheight, double depth,
                                      double d50, int i, int j, int zero, int sedstep, double dm) {
    return vanrijn::bed_roughness(shearoption, thickness, d90, bedformheight, depth, ksbed, ksbed);
}
