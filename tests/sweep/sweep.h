// The option sweep: noruk-batch on small copies of the bundled projects, one data set changed per
// case, judged as a hydraulic engineer judges a run. A case is one row of the table in
// sweep_test.cpp; the project it runs on, the run and every check live here once.
#pragma once

#include <bitset>
#include <string>
#include <vector>

// The projects a case starts from: the bundled examples, and the example channel carrying sand.
enum class Base {
    Channel,        // examples/channel: 3D, 1.5 m3/s, 1 m deep, steady
    Channel2D,      // examples/channel2d: the same channel depth-averaged
    WaterQuality,   // examples/waterquality: transient flow, then two components
    Sediment,       // the channel at 4.5 m3/s over fine sand (0.1 mm), ten steps of bed change
    Sediment2D,     // the same, depth-averaged
    ShallowBanks,   // the channel at 1.5 m3/s over fine sand, its two last bank points at 1.1 m
    SteepBanks,     // the same with the bank points at 0.5 m (a 1:1 bank)
    SedimentInflow, // the sediment channel fed at a concentration of 0.01 through its inflow
    SedimentSizes,  // the same with three sizes on two bed compositions, fed with all three
    // A straight reach of 200 m, 3 m wide between frictionless banks, 1 m deep at 1.5 m3/s on
    // the bed slope of Manning's friction: the flow enters uniform over the depth and is
    // developed over the last half, where its middle column is the uniform flow of a wide
    // channel (11 levels, finer towards the bed).
    Uniform,
    Uniform2D, // the same reach depth-averaged
    Terrain,   // examples/terrain: a valley laid from terrain points, 2 m3/s
    // The reach of uniform flow over a bed of sand (0.2 mm, settling at 25 mm/s), the
    // suspension solved for the steady flow (F 37 0): at 1.5 m3/s, and at 3.0 m3/s on the bed
    // slope of Manning's friction for that discharge (1 m/s, 125 mm over 200 m).
    SandReach,
    SandReachFlood,
    // The reach over the same sand at 1.5 m3/s on 7 grid points across, its bed rising by
    // 0.6 m from the right bank to the left (11 degrees, 1.3 m to 0.7 m deep).
    SandBank,
    // A channel 3 m wide and 1 m deep at 1.5 m3/s (0.5 m/s) over a flat bed, bending to the left
    // through 180 degrees on a centre-line radius of 6 m between straights of 8 m: the surface
    // stands higher at the outer bank by U^2 B / (g R).
    Bend,
    // Two blocks joined by one W 3 joint: a channel 10 m long and 3 m wide whose end is closed,
    // and a second channel 10 m long leaving its left bank over its last 3 m at a right angle;
    // 1.5 m3/s enters the first and leaves through the second.
    Branch,
    // The same two blocks mirrored: the second leaves the first's right bank (W 3 21 16).
    BranchRight,
    // A closed square duct 1 m by 1 m and 100 m long, its four sides walls of 2.6 mm roughness
    // (K 2 0 0, the lid of koordina 1 m above the bed), 0.5 m3/s (0.5 m/s): 12 cells each way
    // across, evenly spaced.
    Duct,
    // examples/channel turned by 30 degrees to the left about its first grid point: its
    // cross-sections run neither along x nor along y.
    TurnedChannel,
    // A meander of make_meander.py (examples/meander): two bends of R = 70 m turning by 120
    // degrees, alternately left and right, on 600 m of the example's channel (30 m wide, 2.5 m
    // deep between floodplains) on 25 x 9 x 5 grid lines, its flood of 150 m3/s converged and
    // read back (X R); then ten steps of 10 s of the time-dependent bed-change loop over a bed
    // of two sands (0.5 and 0.2 mm, half each), both fed through the inflow.
    Meander,
};

// What the run must do.
enum class Outcome {
    Runs,     // exit 0 and every check of the computed fields holds
    Refused,  // the input is refused before any computation: exit not 0, the cause named
    Diverges, // the computation fails (exit 3) and standard error names the cause
};

// A second computation the case is compared with.
enum class Compare {
    None,
    Serial,     // the same case with F 206 0: chunked and serial answers agree
    TimeOrder,  // the time step halved twice: the differences fall at the order of F 208
    Steady,     // the settled transient run against the steady run of the same project
    Restart,    // again from the conres.new, fracres.new (compres.new) it wrote, no time step
    HalvedStep, // the bed change of a bed-change loop against the same run with half the step
    Mirror,     // a set-up symmetric about the centre line: levels and velocities mirror
    Plain,      // the same case without the row's changes: the same converged flow
    Refined,    // the grid halved along and across the channel: a second-order scheme's answer
                // lies nearer the refined grid's than the power law's
    FedInflow,  // the same case with sediment fed through the inflow: the columns that F 151 4
                // or 5 cuts off their neighbours do not feel it
    // The two blocks mirrored (BranchRight against Branch): the mirrored flow.
    MirroredBlocks,
    // Again with F 7 X over the koordina of a straight channel, the grid read from the koosurf
    // and xcyc the run wrote: the same flow.
    FinishedGrid,
    // The reach of uniform flow on the levels of its base: the finer grid's velocity profile and
    // shear velocity.
    CoarserLevels,
    Reference, // the same case without G 6 and its start surface: the surface settles to
               // the same shape, and the reference point of G 6 keeps its start level
    Unmoved,   // the start surface: a periodic update waiting for the residual limit of G 6
               // never moves it
    // A transient run stopped after its K 1 steps and continued from the files it wrote for as
    // many steps again: where one run of twice the steps ends.
    Continued,
    // The same case with the default variants of F 21, F 46 and F 113: the same flow within
    // the truncation error that tells two forms of one discretisation apart.
    DefaultVariant,
    // The start grid (the case run for no step): the grid lines that G 23 holds keep their
    // levels while the surface moves the others.
    HeldLevels,
    // Again with the changes of the row's `variant` added (a value that changes how a force
    // enters the equations, not the force, or how a solver reaches them): the same converged
    // flow, and in a sediment run the same suspension.
    Variant,
    // The same case without the row's changes, with its `variant` added to them (the default
    // value where another option opens the path), or with the `variant` in their place (a value
    // that acts on nothing the case's own method computes): every file the run writes but its
    // logs, byte for byte.
    Identical,
    // Plug flow (a bed and banks without wall law): the same case and the power law for k and
    // epsilon again on the grid halved along the channel; the decay of k along the developed
    // reach moves with the grid as the scheme's order says.
    DecayRefined,
    // The same case without the row's changes: the same converged flow, and the inflow profile
    // that `xcyc` estimates scaled by the factor of F 9.
    InflowFactor,
    // Again with the G 13 records of the row's `variant` (the same boxes of another type): the
    // cells beside a face that a type makes a wall carry the log layer's dissipation, those
    // beside an open face do not; where the two types lay the same walls, the same `result`.
    BlockTypes,
    // Again with the residual scales of the row's `variant` (F 200 on a run without G 7
    // records), for as many iterations: the same fields, and the residuals of `result`'s header
    // in the inverse ratio of the scales.
    ResidualScale,
    // Again at the discharge of W 1 times the row's `variant` factor c, with the k and epsilon
    // scales of F 200 times c^2 and c^3: the similar flow (u c, k c^2, epsilon c^3) and the same
    // normalised residual of k.
    Similar,
};

// The checks of a run that ended with exit 0, in the order they run; a case may leave some out,
// with its reason. Their names and their routines are the table of checks (sweepcase.cpp).
enum Check : int {
    FINITE,         // every number of every file written is a number
    LEVELS,         // the water level stays in a plausible band of the depth
    DISCHARGE,      // every cross-section carries the inflow (less the storage), no W 4 wall
                    // passes water
    STEPINFLOW,     // a transient run: the inflow face carries the discharge of the step
    CELLS,          // every cell (every column in 2D) balances its face fluxes
    SUPERELEVATION, // a bend: the surface rises at the outer bank by U^2 B / (g R)
    VERTICAL,       // |w| well below the horizontal velocity
    TURBULENCE,     // k and epsilon (omega) carried in every cell, the clamps idle
    LOGLAW,         // the velocity profile's shear velocity is Manning's
    DRY,            // the dry columns of G 2 under a moving surface are at rest
    EDDY,           // uniform flow: the eddy viscosity against kappa u* z (1 - z/h)
    KPROFILE,       // uniform flow: k near the bed against u*^2 (1 - z/h) / sqrt(c_mu)
    WALLLAW,        // uniform flow: the log layer against the law of its roughness
    SURFACEUPDATE,  // the surface of an update carries the pressure of the top cells
    PROFILE,        // the surface falls smoothly along the centre line, level across
    POINTS,         // the grid-point levels carry no saw-tooth along a grid line
    COMPONENTS,     // water-quality components within the range of their sources
    DECAY,          // a decaying component against its decay over the travel time
    CHAINS,         // components that pass matter on keep the sum of their inflows
    REACTIONS,      // a steady loop: the loads through the ends balance the reactions
    SCHEMEORDER,    // plug flow: a decay's rate per metre shows the scheme's order
    BOXES,          // G 17 and G 18 boxes hold their cells; transient: a halved step
    BEDCONC,        // sediment concentrations within 0 and F 55
    SEDBALANCE,     // the sediment balance closes
    SEDFILES,       // a sediment run writes every concentration file it owns
    STILLBED,       // a bed that no sediment reaches stays where it was
    TRANSPORT,      // a sand reach: the load against the closed form of F 10
    FIXEDBED,       // no bed below the non-erodible bed of F 41 or F 42
    SLOPE,          // F 56 slide of ten sweeps or more, plane limiters: no bed steeper
    MINDEPTH,       // F 151: no deposit rises within the minimum depth of the surface
    ROUSE,          // a sand reach: the suspension settles against the eddy diffusivity
    QUASISTEADY,    // F 37 0: the fastest column changes by F 8 of half its depth (F 23)
    PICKUPFLOOR,    // F 304 1: no bed rises; F 303 3: none falls; F 304 2: the bed takes
                    // the bed cell's excess over c_b, nothing below it
    SLOPEDBED,      // a bed sloping across: the critical shear of F 182 and F 109
    WIND,           // a cross wind: the set-up across against the published stress
    BOXDRAG,        // a resistance box across the reach: its head loss is its drag
    BANKWALLS,      // K 2: a wall bank slows its column, a frictionless one does not
    CONDUIT,        // K 2 format 0: a closed duct's profile is symmetric
    SECONDARY,      // a square duct: corner cells of the anisotropy, none without it
    OWNFILES,       // F 115 and innflow: the plants' drag balances the reach's momentum; the
                    // inflow carries the file's profile, scaled
    STRATIFICATION, // F 18/F 40: the eddy viscosity damped by the sediment's Ri
    OUTPUTFILE,     // the files of the output modes against the positions and fields they show
    TEMPERATURE,    // F 49: the start field of G 40 and the heat balance of the reach
    CORIOLIS,       // F 51: the level across a straight reach against f U / g
    SLOPELIMIT,     // F 57: no surface steeper than the limit inside the reach
    STARTLEVELS,    // F 3: the start surface is Manning's backwater through W 2's sections
    SETUPDATA,      // G 16 columns in xcyc, the G 9 energy line and the G 14 dump against
                    // the files
    BEDZONE,        // F 189: the roughness layer's cells balance the option's drag and k
    PLUGDECAY,      // frictionless walls: k of every cell decays as plug flow's closed form
    SEDSCHEME,      // F 27: a settling load falls at the rate of its scheme's order
    CROSSFLOW,      // F 158: the cross flow the fluxes carry, none through the banks
    CONVERGENCE,    // a steady run converged: its `result` run again changes nothing
    CHECK_COUNT     // the rows of the table of checks
};

// A set of checks: those a row leaves out. CONVERGENCE | LEVELS is a set; {} is none.
class CheckSet {
  public:
    CheckSet() = default;
    CheckSet(Check check) { bits.set(check); }
    bool has(Check check) const { return bits.test(check); }
    bool any() const { return bits.any(); }
    CheckSet operator|(CheckSet other) const {
        CheckSet both = *this;
        both.bits |= other.bits;
        return both;
    }

  private:
    std::bitset<CHECK_COUNT> bits;
};
// Two checks make a set (the built-in | of two enumerators would make a number).
inline CheckSet operator|(Check a, Check b) {
    return CheckSet(a) | CheckSet(b);
}

struct SweepCase {
    const char* name; // test name: letters and digits
    Base base;
    // Changes of the control file, one a line: "F 36 1" replaces the data set, "+G 13 ..."
    // adds a record, "-G 7" removes every G 7.
    const char* changes;
    Outcome outcome = Outcome::Runs;
    const char* cause = ""; // Refused, Diverges: a text standard error must hold
    const char* says = "";  // Runs: a text standard error must hold (a run that says how it ended)
    const char* pending = ""; // a known fault the case meets today (mended elsewhere)
    const char* reason = "";  // why a case is kept as it is (a limit of the method)
    CheckSet unchecked = {};  // checks left out, with their reason in `reason`
    Compare compare = Compare::None;
    const char* timei = nullptr;    // the time series file, when the case gives its own
    const char* interpol = nullptr; // positions of the interpolated results (F 48 1..4, 19)
    // The range each water-quality component must stay in, "c:lo:hi" separated by blanks;
    // empty: that of the base.
    const char* bounds = "";
    // Largest saw-tooth (m) the grid-point levels may carry where a limit of the method forces
    // one (`reason` says which); 0: the check's own tolerance.
    double sawtooth = 0.0;
    // The roughness height (m) that the case gives every column through `bedrough`; 0: no
    // such file.
    double columnks = 0.0;
    // A step down of the bed (m; up where negative) between the two middle cross-sections of
    // the grid: every grid point downstream of them lies this much lower; 0: the base's bed.
    double bedstep = 0.0;
    // A start field of the suspension (volume fraction of each size) that the case gives every
    // cell of the file `conres`, the ghost cells around the grid included; 0: no such file.
    double startconc = 0.0;
    // Files of the project that the case writes itself (their records, verbatim): `vegdata` of
    // F 115, `innflow`, a measured inflow profile, and `porosity`, the porous layer of F 7 P;
    // null: no such file.
    const char* vegdata = nullptr;
    const char* innflow = nullptr;
    const char* porosity = nullptr;
    // The changes of the second computation of Compare::Variant, as `changes`.
    const char* variant = nullptr;
    // Compare::Identical: the second computation runs the `variant` in place of the row's
    // changes, not beside them.
    bool variant_replaces = false;

    // The parts of a row beyond its name, base and changes.
    SweepCase refused(const char* text) const {
        return with([&](SweepCase& c) {
            c.outcome = Outcome::Refused;
            c.cause = text;
        });
    }
    // `shows`: what standard error must name after "Solution diverged; " (the equation, the
    // field test that ended the run), so that a row diverging for another cause than its
    // reason fails.
    SweepCase diverges(const char* why, const char* shows) const {
        return with([&](SweepCase& c) {
            c.outcome = Outcome::Diverges;
            c.reason = why;
            c.cause = shows;
        });
    }
    SweepCase known(const char* fault) const {
        return with([&](SweepCase& c) { c.pending = fault; });
    }
    SweepCase kept(const char* why, CheckSet checks) const {
        return with([&](SweepCase& c) {
            c.reason = why;
            c.unchecked = checks;
        });
    }
    // A steady run kept for not converging: it ends at K 1 and must say so on standard error;
    // `checks` are those it leaves out (CONVERGENCE and what a field in motion cannot meet).
    SweepCase unconverged(const char* why, CheckSet checks) const {
        return with([&](SweepCase& c) {
            c.reason = why;
            c.unchecked = checks | CONVERGENCE;
            c.says = "Not converged";
        });
    }
    // What standard error must hold beyond the row's outcome (after .unconverged: in place of
    // "Not converged", a more telling text of the same ending).
    SweepCase saying(const char* text) const {
        return with([&](SweepCase& c) { c.says = text; });
    }
    SweepCase against(Compare how) const {
        return with([&](SweepCase& c) { c.compare = how; });
    }
    SweepCase against_variant(const char* text) const {
        return with([&](SweepCase& c) {
            c.compare = Compare::Variant;
            c.variant = text;
        });
    }
    // A value that changes nothing on this case (`why`): its files are those of the run with
    // `defaults` in place of the row's changes.
    SweepCase unchanged_from(const char* defaults, const char* why) const {
        return with([&](SweepCase& c) {
            c.compare = Compare::Identical;
            c.variant = defaults;
            c.reason = why;
            c.variant_replaces = true;
        });
    }
    SweepCase against_scales(const char* text) const {
        return with([&](SweepCase& c) {
            c.compare = Compare::ResidualScale;
            c.variant = text;
        });
    }
    SweepCase against_similar(const char* text) const {
        return with([&](SweepCase& c) {
            c.compare = Compare::Similar;
            c.variant = text;
        });
    }
    SweepCase against_block_type(const char* text) const {
        return with([&](SweepCase& c) {
            c.compare = Compare::BlockTypes;
            c.variant = text;
        });
    }
    // Byte for byte the run with `text` added to the row's changes (the default value of the
    // row's option, another value whose path the row's value takes; "": the plain case); `why`
    // the row's value must compute what `text` computes.
    SweepCase identical_to(const char* text, const char* why = "") const {
        return with([&](SweepCase& c) {
            c.compare = Compare::Identical;
            c.variant = text;
            if (c.reason[0] == '\0') {
                c.reason = why;
            }
        });
    }
    SweepCase series(const char* text) const {
        return with([&](SweepCase& c) { c.timei = text; });
    }
    SweepCase positions(const char* text) const {
        return with([&](SweepCase& c) { c.interpol = text; });
    }
    SweepCase sawtooth_of(double metres, const char* why) const {
        return with([&](SweepCase& c) {
            c.sawtooth = metres;
            c.reason = why;
        });
    }
    SweepCase rough_columns(double ks) const {
        return with([&](SweepCase& c) { c.columnks = ks; });
    }
    SweepCase stepped_bed(double metres) const {
        return with([&](SweepCase& c) { c.bedstep = metres; });
    }
    SweepCase started_from(double concentration) const {
        return with([&](SweepCase& c) { c.startconc = concentration; });
    }
    SweepCase plants(const char* records) const {
        return with([&](SweepCase& c) { c.vegdata = records; });
    }
    SweepCase porous_layer(const char* records) const {
        return with([&](SweepCase& c) { c.porosity = records; });
    }
    SweepCase inflow_profile(const char* records) const {
        return with([&](SweepCase& c) { c.innflow = records; });
    }
    SweepCase ranges(const char* text) const {
        return with([&](SweepCase& c) { c.bounds = text; });
    }

  private:
    template <class Change> SweepCase with(Change change) const {
        SweepCase c = *this;
        change(c);
        return c;
    }
};

// What a case found wrong (empty when it meets its outcome and every check holds), and the
// checks that judged it, by the names of the table of checks (and OUTCOME and the Compare kinds
// in capitals).
struct SweepVerdict {
    std::vector<std::string> findings;
    std::vector<std::string> checks;
};

// Runs one case in the working directory (a fresh project directory).
SweepVerdict run_sweep_case(const SweepCase& c);
