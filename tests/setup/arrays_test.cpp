// Field arrays: which arrays the allocation builds under which control parameters, with which
// extents; the one-block layout; repeated calls; the size guards and the allocation failure.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the field-array allocation done by initial_arrays against a table-driven model of it.
// catalogue() lists each group of global arrays in allocation order, with a predicate saying
// whether the current control parameters call for the group and a function giving its expected
// extents; expect_catalogue replays that model after an allocation. The parameterised suite sets a
// small grid through set_sizes, applies one case's parameter lambda, allocates, checks the case's
// hand-written expectations and then the whole catalogue. Further tests cover the walk order
// reported by field_slots, the contiguous zero-filled layout, repeated calls, clearpointers, the
// log text, the size guards, a simulated allocation failure and the fixture's channels. Every test
// sets its globals in one order: sizes first, then parameters, then initial_arrays.
constexpr int X = 6;
constexpr int Y = 5;
constexpr int Z = 5;
// N is the sediment size count; arrays indexed by size add one or two to it, so conc's first
// extent here is N + 2 = 4.
constexpr int N = 2;
using Extents = std::vector<std::size_t>;
// An empty extent list is the marker for an array whose pointer must stay null.
const Extents absent{};

// control_defaults runs before the sizes are written, so the 6 by 5 by 5 grid with two sizes is
// what every test starts from; parameters set later by a case override only what they name.
void set_sizes() {
    control_defaults();
    xnumber = X;
    ynumber = Y;
    znumber = Z;
    nsizes = N;
}

// One expectation of a parameter case: slot is the address of the global pointer, read back
// through pointer_at, so arrays of any rank fit one list.
struct Expect {
    const char* name;
    const void* slot;
    Extents extents; // empty: the pointer must stay null
};

// A named parameter set: parameters runs after set_sizes and before initial_arrays, and expects is
// checked before the full catalogue is.
struct CatalogueCase {
    const char* name;
    std::function<void()> parameters;
    std::vector<Expect> expects;
};

// Cell-centred extents, 8 by 7 by 7 for the 6 by 5 by 5 grid.
Extents cell{X + 2, Y + 2, Z + 2};
// Node extents, one more per direction than cells: 9 by 8 by 8.
Extents node{X + 3, Y + 3, Z + 3};

// Parameters under which every conditional row of the catalogue is allocated.
void every_condition() {
    // A timestep above 1e-8 makes the run transient, and timescheme 2, being above 1, also calls
    // for the second old time level.
    timestep = 1.0;
    timescheme = 2;
    tempswitch = 1;
    // Two water-quality components give wqconc a first extent of 2.
    nwq = 2;
    SedMethod = 1;
    // sedSOU 1 both makes second_order() true and allocates attsed and abbsed.
    sedSOU = 1;
    optionP = 1;
    // F164switch must equal 31 exactly for fcopy; a negative rhiechowrelax gives dcoefr, and this
    // setting with K9letter 'N' is the one under which the porosity case expects dcoefn from
    // simplec_coupling().
    F164switch = 31;
    bedloadvectors = 1;
    rhiechowrelax = -0.5;
    K9letter = 'N';
    MBNo = 1;
    // earsmoption 1 is below 10 and stressmodel is not set here, so stresscomp gets max(12, 10) =
    // 12 components.
    earsmoption = 1;
    nstress = 12;
}

// The order of this list is the test parameter: GetParam() indexes it, so a case is identified by
// its position and name.
std::vector<CatalogueCase> catalogue_cases() {
    return {
        {"steady defaults",
         [] {},
         {{"xc", &xc, {X + 3, Y + 3}},
          {"zc", &zc, {X + 3, Y + 3, Z + 2}},
          {"xc3d", &xc3d, cell},
          {"plotpoints", &plotpoints, {X + 2, Z + 2, 2}},
          {"halfdz", &halfdz, {X + 2, Y + 2, Z + 3}},
          {"normi", &normi, {X + 2, Y + 2, 2}},
          {"normk", &normk, {X + 2, Y + 2, Z + 2, 3}},
          {"xvel", &xvel, node},
          {"f", &f, node},
          {"turbvisc", &turbvisc, cell},
          {"manning", &manning, {X + 2}},
          {"tdmap", &tdmap, {X + 3}},
          {"plotwork", &plotwork, {X + 3, X + 3}},
          {"conc", &conc, {N + 2, X + 3, Y + 3, Z + 3}},
          {"atsed", &atsed, {N + 1, X + 2, Y + 2, Z + 2}},
          {"BSedDistrib", &BSedDistrib, {N + 1, X + 2, Y + 2}},
          {"bedlevels", &bedlevels, {6, X + 2, Y + 2}},
          {"bedtype", &bedtype, {X + 2, Y + 2}},
          {"wallcell", &wallcell, cell},
          {"Pi1MB", &Pi1MB, {X + 2, Y + 2, 3}},
          {"Pj1MB", &Pj1MB, {X + 2, 2}},
          {"mbsectionflag", &mbsectionflag, {X + 2}},
          {"wap", &wap, cell},
          {"PorosityBed", &PorosityBed, absent},
          {"vegvalue", &vegvalue, absent},
          {"fcopy", &fcopy, absent},
          {"xvelold", &xvelold, absent},
          {"facedamp1old", &facedamp1old, absent},
          {"temperature", &temperature, absent},
          {"wqconc", &wqconc, absent},
          {"concold", &concold, absent},
          {"attsed", &attsed, absent},
          {"aee", &aee, absent},
          {"bedcoef1", &bedcoef1, absent},
          {"dcoefr", &dcoefr, absent},
          {"dcoefn", &dcoefn, absent},
          {"mbsidevalues", &mbsidevalues, absent},
          {"stresscomp", &stresscomp, absent},
          {"timeitime", &timeitime, absent},
          {"timeiflow", &timeiflow, absent}}},
        {"transient with one time level back",
         [] {
             // Any nonzero timescheme gives the second old velocity and face-damping levels, but
             // -1 is not above 1, so kinenold2 stays null.
             timestep = 1.0;
             timescheme = -1;
             // 50 time-series rows; timeiconc gets max(2 + 1, 20) = 20 columns, timeiflow its
             // fixed 20.
             timeirows = 50;
         },
         {{"xvelold", &xvelold, cell},
          {"xvelold2", &xvelold2, cell},
          {"facedamp3old", &facedamp3old, cell},
          {"facedamp3old2", &facedamp3old2, cell},
          {"epsilonold", &epsilonold, cell},
          {"kinenold2", &kinenold2, absent},
          {"timeitime", &timeitime, {50}},
          {"timeiconc", &timeiconc, {50, 20}},
          {"timeif52", &timeif52, {50, 3}},
          {"timeiflow", &timeiflow, {50, 20}},
          {"timeitemp", &timeitemp, {50}},
          {"temperatureold", &temperatureold, absent}}},
        {"transient with many sizes and two levels back",
         [] {
             // timescheme 2 exceeds 1, so kinenold2 is allocated too.
             timestep = 1.0;
             timescheme = 2;
             // 25 sizes lift timeiconc's columns to max(26, 20) = 26 and conc's first extent to
             // 27; the 200 rows are the timeirows left in force by set_sizes.
             nsizes = 25;
         },
         {{"kinenold2", &kinenold2, cell},
          {"timeiconc", &timeiconc, {200, 26}},
          {"conc", &conc, {27, X + 3, Y + 3, Z + 3}}}},
        {"temperature and water quality in a transient run",
         [] {
             // temperatureold and wqconcold need both their switch and a transient run, hence the
             // timestep.
             timestep = 1.0;
             tempswitch = 1;
             // Three components give wqconc 3 by 9 by 8 by 8 on nodes and wqconcold 3 by 8 by 7 by
             // 7 on cells.
             nwq = 3;
         },
         {{"temperature", &temperature, node},
          {"temperatureold", &temperatureold, cell},
          {"wqconc", &wqconc, {3, X + 3, Y + 3, Z + 3}},
          {"wqconcold", &wqconcold, {3, X + 2, Y + 2, Z + 2}}}},
        {"quick for k alone gives the second neighbours",
         [] { scheme[EQ_KINEN] = 3; },
         {{"aee", &aee, cell}, {"abb", &abb, cell}, {"attsed", &attsed, absent}}},
        {"scheme 2 everywhere gives none",
         [] {
             // No equation asks for scheme 1 or 3, so second_order() rests on the three switches
             // alone, and the case expects the neighbour arrays to stay null.
             for (int eq = 1; eq <= 6; eq++) {
                 scheme[eq] = 2;
             }
         },
         {{"aee", &aee, absent}}},
        {"second-order sediment scheme",
         [] { sedSOU = 1; },
         {{"aee", &aee, cell}, {"attsed", &attsed, {N + 1, X + 2, Y + 2, Z + 2}}}},
        {"F 63 gives the second neighbours", [] { F63switch = 1; }, {{"att", &att, cell}}},
        {"F 118 gives the second neighbours", [] { F118switch = 1; }, {{"ass", &ass, cell}}},
        {"algebraic stress model keeps ten components",
         [] {
             // earsmoption 1 is below 10 and no plug-in model is set, so the count is max(5, 10) =
             // 10.
             earsmoption = 1;
             nstress = 5;
         },
         {{"stresscomp", &stresscomp, {10, X + 2, Y + 2, Z + 2}}}},
        {"three-dimensional algebraic model keeps its 22 components when F 207 names fewer",
         [] {
             // earsmoption 12 reaches the first branch of stress_components, giving max(5, 22) =
             // 22 although nstress asks for only 5.
             earsmoption = 12;
             nstress = 5;
         },
         {{"stresscomp", &stresscomp, {22, X + 2, Y + 2, Z + 2}}}},
        {"plug-in stress model keeps thirteen components",
         [] { stressmodel = 1; },
         {{"stresscomp", &stresscomp, {13, X + 2, Y + 2, Z + 2}}}},
        {"plug-in stress model beside the algebraic model keeps thirteen components",
         [] {
             // The plug-in branch is tested before the plain algebraic one, so with earsmoption 1
             // the count is still at least 13.
             earsmoption = 1;
             stressmodel = 1;
         },
         {{"stresscomp", &stresscomp, {13, X + 2, Y + 2, Z + 2}}}},
        {"plug-in stress model with 23 components",
         [] {
             // nstress above 13 wins: max(23, 13) = 23.
             stressmodel = 1;
             nstress = 23;
         },
         {{"stresscomp", &stresscomp, {23, X + 2, Y + 2, Z + 2}}}},
        {"multi-block side values",
         [] { MBNo = 2; },
         {{"mbsidevalues", &mbsidevalues, {3, 7, Y + 2, Z + 2}}}},
        {"porosity, solver copy, flux variants, bed-load vectors, bed-change time level",
         [] {
             // Each setting here switches on one conditional row; optionP 1 alone is enough for
             // the porous rows, vegpar4 among them.
             optionP = 1;
             F164switch = 31;
             rhiechowrelax = -0.5;
             K9letter = 'N';
             bedloadvectors = 1;
             // SedMethod above 0 gives concold, with the same extents as conc.
             SedMethod = 1;
         },
         {{"PorosityBed", &PorosityBed, {X + 2, Y + 2, 4}},
          {"PorosityLevel", &PorosityLevel, {X + 2, Y + 2, 4}},
          {"vegpar4", &vegpar4, cell},
          {"fcopy", &fcopy, node},
          {"dcoefr", &dcoefr, cell},
          {"dcoefn", &dcoefn, cell},
          {"bedcoef3", &bedcoef3, {N + 2, X + 3, Y + 3}},
          {"concold", &concold, {N + 2, X + 3, Y + 3, Z + 3}}}},
        {"every condition at once", every_condition, {}},
        {"vegetation alone gives the porous level set",
         [] { vegoption = 1; },
         {{"PorosityBed", &PorosityBed, {X + 2, Y + 2, 4}}, {"vegvalue", &vegvalue, cell}}},
    };
}

// Reads the pointer stored at a global's address as a plain void*, so one function can null-check
// arrays of any rank and element type.
const void* pointer_at(const void* slot) {
    return *static_cast<void* const*>(slot);
}

// ---- The catalogue of field arrays, row by row in the order of the allocation walk ----

Extents sizes(std::initializer_list<int> extents) {
    // Converts to size_t so the result compares directly with what field_extents returns.
    Extents result;
    for (int extent : extents) {
        result.push_back(static_cast<std::size_t>(extent));
    }
    return result;
}

bool transient() {
    // Any timestep above 1e-8 counts as transient; zero or a negative value means a steady run.
    return timestep > 1e-8;
}

bool second_order() {
    // Second-order neighbour arrays are needed when any of these switches is set or when any of
    // equations 1 to 6 uses scheme 1 or 3.
    bool any = F118switch > 0 || sedSOU == 1 || F63switch == 1;
    for (int eq = 1; eq <= 6; eq++) {
        any = any || scheme[eq] == 1 || scheme[eq] == 3;
    }
    return any;
}

// The order decides ties: earsmoption 12 with stressmodel 1 gives max(nstress, 22), not 13;
// stressmodel 1 with earsmoption 1 gives max(nstress, 13); a result of 0 means stresscomp stays
// null.
int stress_components() {
    if (earsmoption >= 10) {
        return std::max(nstress, 22);
    }
    if (stressmodel != 0) {
        return std::max(nstress, 13); // the plug-in fills thirteen, also beside the algebraic model
    }
    return earsmoption > 0 ? std::max(nstress, 10) : 0;
}

// These read the globals at call time, so expectations follow a grid changed after set_sizes, as
// in ClearPointersEmptiesTheTable.
Extents cells() {
    return sizes({xnumber + 2, ynumber + 2, znumber + 2});
}
Extents nodes() {
    return sizes({xnumber + 3, ynumber + 3, znumber + 3});
}
Extents columns() {
    return sizes({xnumber + 2, ynumber + 2});
}
// The largest dimension plus three: 6 gives 9 here, and 2997 gives 3000 in
// LongestChannelIsAllocated.
int largest() {
    return std::max({xnumber, ynumber, znumber}) + 3;
}

// One row: its arrays, whether the current parameters call for it and its extents.
struct CatalogueRow {
    // Name and global-pointer address of each array in the order the walk allocates them; all
    // arrays of a row share its predicate and extents.
    std::vector<std::pair<const char*, const void*>> arrays;
    bool (*allocated)();
    Extents (*extents)();
};

// Row order must match the allocation walk, since WalkFollowsTheCatalogueOrder compares
// field_slots against this list flattened.
std::vector<CatalogueRow> catalogue() {
    auto always = [] { return true; };
    // Porosity and vegetation arrays come with either the porosity option or any vegetation
    // option, as the vegetation-alone case checks.
    auto porous = [] { return optionP == 1 || vegoption > 0; };
    return {
        {{{"xc", &xc}, {"yc", &yc}},
         always,
         [] {
             return sizes({xnumber + 3, ynumber + 3});
         }},
        {{{"zc", &zc}},
         always,
         [] {
             return sizes({xnumber + 3, ynumber + 3, znumber + 2});
         }},
        {{{"xc3d", &xc3d}, {"yc3d", &yc3d}}, always, cells},
        {{{"ellipticP", &ellipticP}, {"ellipticQ", &ellipticQ}}, always, columns},
        // The contour painter marks plan views (X by Y) and cross-sections (Y by Z).
        {{{"plotpoints", &plotpoints}},
         always,
         [] {
             // For 6 by 5 by 5 this gives 8 by 7 by 2, which the steady-defaults case writes as X
             // + 2 and Z + 2.
             return sizes({std::max(xnumber, ynumber) + 2, std::max(ynumber, znumber) + 2, 2});
         }},
        {{{"PorosityBed", &PorosityBed}, {"PorosityLevel", &PorosityLevel}},
         porous,
         [] {
             return sizes({xnumber + 2, ynumber + 2, 4});
         }},
        {{{"vegvalue", &vegvalue},
          {"vegpar1", &vegpar1},
          {"vegpar2", &vegpar2},
          {"vegpar3", &vegpar3},
          {"vegpar4", &vegpar4}},
         porous,
         cells},
        {{{"areai", &areai},
          {"areaj", &areaj},
          {"areak", &areak},
          {"halfdx", &halfdx},
          {"halfdy", &halfdy}},
         always,
         cells},
        {{{"halfdz", &halfdz}},
         always,
         [] {
             return sizes({xnumber + 2, ynumber + 2, znumber + 3});
         }},
        {{{"normi", &normi}, {"normj", &normj}},
         always,
         [] {
             return sizes({xnumber + 2, ynumber + 2, 2});
         }},
        {{{"normk", &normk}},
         always,
         [] {
             return sizes({xnumber + 2, ynumber + 2, znumber + 2, 3});
         }},
        {{{"planarea", &planarea}}, always, columns},
        {{{"xvel", &xvel},
          {"yvel", &yvel},
          {"zvel", &zvel},
          {"kinen", &kinen},
          {"epsilon", &epsilon},
          {"f", &f}},
         always,
         nodes},
        {{{"fcopy", &fcopy}}, [] { return F164switch == 31; }, nodes},
        {{{"turbvisc", &turbvisc}, {"flow1", &flow1}, {"flow2", &flow2}, {"flow3", &flow3}},
         always,
         cells},
        {{{"convflow1", &convflow1}, {"convflow2", &convflow2}, {"convflow3", &convflow3}},
         always,
         cells},
        {{{"convasked1", &convasked1},
          {"convasked2", &convasked2},
          {"convasked3", &convasked3},
          {"convshare1", &convshare1},
          {"convshare2", &convshare2},
          {"convshare3", &convshare3}},
         always,
         cells},
        {{{"kinenstart", &kinenstart}, {"kinenshare", &kinenshare}}, always, cells},
        {{{"epsilonstart", &epsilonstart}}, always, nodes},
        {{{"sectionvelocity", &sectionvelocity},
          {"hydraulicradius", &hydraulicradius},
          {"frictionslope", &frictionslope}},
         always,
         [] { return sizes({xnumber + 2}); }},
        {{{"tdmap", &tdmap}, {"tdmaq", &tdmaq}}, always, [] { return sizes({largest()}); }},
        {{{"xvelold", &xvelold}, {"yvelold", &yvelold}, {"zvelold", &zvelold}}, transient, cells},
        {{{"xvelold2", &xvelold2}, {"yvelold2", &yvelold2}, {"zvelold2", &zvelold2}},
         [] { return transient() && timescheme != 0; },
         cells},
        {{{"kinenold", &kinenold}, {"epsilonold", &epsilonold}}, transient, cells},
        {{{"kinenold2", &kinenold2}, {"epsilonold2", &epsilonold2}},
         [] { return transient() && timescheme > 1; },
         cells},
        {{{"facedamp1old", &facedamp1old},
          {"facedamp2old", &facedamp2old},
          {"facedamp3old", &facedamp3old}},
         transient,
         cells},
        {{{"pressureold2d", &pressureold2d},
          {"levelrise2d", &levelrise2d},
          {"levelgap2d", &levelgap2d}},
         transient,
         columns},
        {{{"facedamp1old2", &facedamp1old2},
          {"facedamp2old2", &facedamp2old2},
          {"facedamp3old2", &facedamp3old2}},
         [] { return transient() && timescheme != 0; },
         cells},
        {{{"temperature", &temperature}}, [] { return tempswitch == 1; }, nodes},
        {{{"wqconc", &wqconc}},
         [] { return nwq > 0; },
         [] {
             // Water-quality arrays put the component index first, on node extents.
             return sizes({nwq, xnumber + 3, ynumber + 3, znumber + 3});
         }},
        {{{"temperatureold", &temperatureold}},
         [] { return tempswitch == 1 && transient(); },
         cells},
        {{{"wqconcold", &wqconcold}},
         [] { return nwq > 0 && transient(); },
         [] {
             return sizes({nwq, xnumber + 2, ynumber + 2, znumber + 2});
         }},
        {{{"conc", &conc}},
         always,
         [] {
             // conc is always allocated, with two more slots than sizes: 4 by 9 by 8 by 8 here.
             return sizes({nsizes + 2, xnumber + 3, ynumber + 3, znumber + 3});
         }},
        {{{"concold", &concold}},
         [] { return SedMethod > 0; },
         [] {
             return sizes({nsizes + 2, xnumber + 3, ynumber + 3, znumber + 3});
         }},
        {{{"ae", &ae}, {"aw", &aw}, {"an", &an}, {"as", &as}}, always, cells},
        {{{"atsed", &atsed}, {"absed", &absed}, {"apsed", &apsed}},
         always,
         [] {
             // Sediment coefficients carry one slot more than the size count, on cell extents.
             return sizes({nsizes + 1, xnumber + 2, ynumber + 2, znumber + 2});
         }},
        {{{"attsed", &attsed}, {"abbsed", &abbsed}},
         [] { return sedSOU == 1; },
         [] {
             return sizes({nsizes + 1, xnumber + 2, ynumber + 2, znumber + 2});
         }},
        {{{"BSedDistrib", &BSedDistrib},
          {"BedMoveSize", &BedMoveSize},
          {"InactiveDistrib", &InactiveDistrib},
          {"entrainment", &entrainment}},
         always,
         [] {
             return sizes({nsizes + 1, xnumber + 2, ynumber + 2});
         }},
        {{{"bedlevels", &bedlevels}},
         always,
         [] {
             return sizes({6, xnumber + 2, ynumber + 2});
         }},
        {{{"bedshear", &bedshear},
          {"BedMove", &BedMove},
          {"bedhalfdz", &bedhalfdz},
          {"bedslopefactor", &bedslopefactor},
          {"bedformheight", &bedformheight},
          {"gridlengthi", &gridlengthi},
          {"gridlengthj", &gridlengthj}},
         always,
         columns},
        {{{"manning", &manning}}, always, [] { return sizes({xnumber + 2}); }},
        {{{"bedtype", &bedtype},
          {"levelgrid", &levelgrid},
          {"columnflag", &columnflag},
          {"aspectflag", &aspectflag}},
         always,
         columns},
        {{{"aee", &aee}, {"ann", &ann}, {"aww", &aww}, {"ass", &ass}, {"att", &att}, {"abb", &abb}},
         second_order,
         cells},
        {{{"bedcoef1", &bedcoef1},
          {"bedcoef2", &bedcoef2},
          {"bedcoef4", &bedcoef4},
          {"bedcoef3", &bedcoef3}},
         [] { return bedloadvectors > 0; },
         [] {
             // Bed-load vectors use the node plane with the conc size count, 4 by 9 by 8 here.
             return sizes({nsizes + 2, xnumber + 3, ynumber + 3});
         }},
        {{{"vecix", &vecix}, {"vecjx", &vecjx}, {"veciy", &veciy}, {"vecjy", &vecjy}},
         always,
         columns},
        {{{"veciz", &veciz},
          {"vecjz", &vecjz},
          {"veckz", &veckz},
          {"pressure", &pressure},
          {"source", &source}},
         always,
         cells},
        {{{"dcoefr", &dcoefr}}, [] { return rhiechowrelax < 0.0; }, cells},
        {{{"dcoefn", &dcoefn}}, [] { return simplec_coupling(); }, cells},
        {{{"bedzoneraise", &bedzoneraise}},
         always,
         [] {
             return sizes({3, xnumber + 2, ynumber + 2, znumber + 2});
         }},
        {{{"dcoef", &dcoef},
          {"apinv", &apinv},
          {"eddyvisc", &eddyvisc},
          {"vertvisc", &vertvisc},
          {"volume", &volume},
          {"strainterm", &strainterm},
          {"wap", &wap},
          {"at", &at},
          {"ab", &ab}},
         always,
         cells},
        {{{"roughness", &roughness}, {"d90bed", &d90bed}, {"roughnesswork", &roughnesswork}},
         always,
         columns},
        // The wall flags with the wall-cell mark that the wall laws read.
        {{{"wallflagi", &wallflagi},
          {"wallflagj", &wallflagj},
          {"wallflagk", &wallflagk},
          {"bedflag", &bedflag},
          {"celltype", &celltype},
          {"wallcell", &wallcell},
          {"walltwin", &walltwin}},
         always,
         cells},
        {{{"Pi1MB", &Pi1MB}},
         always,
         [] {
             return sizes({xnumber + 2, ynumber + 2, 3});
         }},
        {{{"Pj1MB", &Pj1MB}, {"Pj2MB", &Pj2MB}},
         always,
         [] {
             return sizes({xnumber + 2, 2});
         }},
        {{{"mbsectionflag", &mbsectionflag}}, always, [] { return sizes({xnumber + 2}); }},
        {{{"mbsidevalues", &mbsidevalues}},
         [] { return MBNo > 0; },
         [] {
             // One block more than MBNo, each 7 by (Y + 2) by (Z + 2): MBNo 2 gives 3 by 7 by 7 by
             // 7.
             return sizes({MBNo + 1, 7, ynumber + 2, znumber + 2});
         }},
        {{{"plotwork", &plotwork}},
         always,
         [] {
             // Square work array of the largest dimension plus three: 9 by 9 here.
             return sizes({largest(), largest()});
         }},
        {{{"stresscomp", &stresscomp}},
         [] { return stress_components() > 0; },
         [] {
             // The component count is evaluated again here, so it matches the predicate's choice
             // for the same parameters.
             return sizes({stress_components(), xnumber + 2, ynumber + 2, znumber + 2});
         }},
        {{{"timeitime", &timeitime},
          {"timeistep", &timeistep},
          {"timeilevel1", &timeilevel1},
          {"timeilevel2", &timeilevel2}},
         transient,
         [] { return sizes({timeirows}); }},
        {{{"timeiconc", &timeiconc}},
         transient,
         [] {
             // At least 20 columns: with 30 sizes the width is 31, which
             // TimeSeriesConcentrationsClearedOnEveryCall reaches at index 30.
             return sizes({timeirows, std::max(nsizes + 1, 20)});
         }},
        {{{"timeif52", &timeif52}},
         transient,
         [] {
             return sizes({timeirows, 3});
         }},
        {{{"timeiextra1", &timeiextra1}, {"timeiextra2", &timeiextra2}},
         transient,
         [] { return sizes({timeirows}); }},
        {{{"timeiflow", &timeiflow}},
         transient,
         [] {
             // Flow time series always have 20 columns, whatever the size count.
             return sizes({timeirows, 20});
         }},
        {{{"timeitemp", &timeitemp}}, transient, [] { return sizes({timeirows}); }},
    };
}

// Every array of the catalogue: allocated with its extents exactly when its row's condition
// holds under the current parameters.
void expect_catalogue() {
    // Predicates are evaluated after the allocation with the same parameters still set; an array
    // whose row is not called for must be null, not merely unchecked.
    for (const CatalogueRow& row : catalogue()) {
        for (const auto& [name, slot] : row.arrays) {
            SCOPED_TRACE(name);
            // Both branches evaluate the row's own functions, so a change to a predicate or extent
            // here changes the expectations for every case.
            if (row.allocated()) {
                EXPECT_NE(pointer_at(slot), nullptr);
                EXPECT_EQ(field_extents(slot), row.extents());
            } else {
                EXPECT_EQ(pointer_at(slot), nullptr);
            }
        }
    }
}

} // namespace

// Each parameter set in a process of its own, on fresh globals.
class FieldArrayCatalogue : public ::testing::TestWithParam<std::size_t> {};

// Runs one parameter case: its own expectations first, then the whole catalogue.
TEST_P(FieldArrayCatalogue, ArraysAndExtents) {
    // The case list is rebuilt per test and the entry copied, so the lambdas in it live for the
    // whole test.
    const CatalogueCase entry = catalogue_cases()[GetParam()];
    SCOPED_TRACE(entry.name);
    // The project directory is set up before initial_arrays, which writes the boogie log that
    // other tests read back.
    ProjectDir project;
    set_sizes();
    entry.parameters();
    // Anything but 0 means the allocation failed (-1 is the failure value shown below), and
    // checking pointers after that would be meaningless.
    ASSERT_EQ(initial_arrays(), 0);
    for (const Expect& expect : entry.expects) {
        SCOPED_TRACE(expect.name);
        // An empty extent list asks for a null pointer; any other list asks for an allocated array
        // with exactly those extents.
        if (expect.extents.empty()) {
            EXPECT_EQ(pointer_at(expect.slot), nullptr);
        } else {
            EXPECT_NE(pointer_at(expect.slot), nullptr);
            EXPECT_EQ(field_extents(expect.slot), expect.extents);
        }
    }
    expect_catalogue();
}

// One test instance per catalogue case, indices 0 up to the list's size.
INSTANTIATE_TEST_SUITE_P(ParameterSets, FieldArrayCatalogue,
                         ::testing::Range<std::size_t>(0, catalogue_cases().size()));

// The walk takes the rows in their order and the arrays of a row as listed, so that an
// allocation failure leaves exactly the arrays before it.
TEST(FieldArrays, WalkFollowsTheCatalogueOrder) {
    // Every conditional row is switched on, so the walk should report every catalogue array and
    // nothing else.
    ProjectDir project;
    set_sizes();
    every_condition();
    ASSERT_EQ(initial_arrays(), 0);
    std::vector<std::string> expected;
    std::vector<std::pair<const char*, const void*>> names;
    for (const CatalogueRow& row : catalogue()) {
        for (const auto& array : row.arrays) {
            expected.push_back(array.first);
            names.push_back(array);
        }
    }
    std::vector<std::string> walked;
    // Each slot reported by the walk is mapped back to a catalogue name by its address; unknown
    // slots get a placeholder so a mismatch shows up in the comparison rather than being dropped.
    for (const void* slot : field_slots()) {
        auto named = std::find_if(names.begin(), names.end(),
                                  [slot](const auto& array) { return array.second == slot; });
        walked.push_back(named != names.end() ? named->first : "an array not in the catalogue");
    }
    EXPECT_EQ(walked, expected);
}

// One block per array, the last index fastest, zero everywhere; arrays of equal extents hold
// an element at the same offset from the start of their blocks.
TEST(FieldArrays, OneZeroFilledBlockLastIndexFastest) {
    ProjectDir project;
    set_sizes();
    ASSERT_EQ(initial_arrays(), 0);
    // conc's elements are checked against one running offset from its first element, so any gap or
    // reordering fails.
    double* start = &conc[0][0][0][0];
    std::size_t offset = 0;
    // The innermost loop runs over the last index, so the offset advances by one per k; conc holds
    // 4 * 9 * 8 * 8 = 2304 elements.
    for (int n = 0; n < N + 2; n++) {
        for (int i = 0; i < X + 3; i++) {
            for (int j = 0; j < Y + 3; j++) {
                for (int k = 0; k < Z + 3; k++) {
                    ASSERT_EQ(&conc[n][i][j][k], start + offset);
                    ASSERT_EQ(conc[n][i][j][k], 0.0);
                    offset++;
                }
            }
        }
    }
    for (int i = 0; i < X + 2; i++) {
        for (int j = 0; j < Y + 2; j++) {
            for (int k = 0; k < Z + 2; k++) {
                // ae and aw share cell extents, so each element sits at the same distance from the
                // start of its block.
                ASSERT_EQ(&ae[i][j][k] - &ae[0][0][0], &aw[i][j][k] - &aw[0][0][0]);
                ASSERT_EQ(wallflagk[i][j][k], 0);
            }
        }
    }
    for (int i = 0; i < X + 3; i++) {
        for (int j = 0; j < Y + 3; j++) {
            // xc rows are Y + 3 = 8 long: xc[2][3] lies 2 * 8 + 3 = 19 elements after xc[0][0].
            ASSERT_EQ(&xc[i][j], &xc[0][0] + i * (Y + 3) + j);
        }
    }
}

// A later call adds only what a changed parameter needs, keeps every existing array (and its
// values), and clears the suspended concentrations again.
TEST(FieldArrays, SecondCallFillsOnlyEmptyPointers) {
    ProjectDir project;
    set_sizes();
    ASSERT_EQ(initial_arrays(), 0);
    // The pointer is kept to prove a later call does not replace an existing array.
    double*** velocity = xvel;
    xvel[2][2][2] = 1.5;
    conc[1][2][2][2] = 0.3;
    conc[0][2][2][2] = 0.2;

    long before = field_bytes();
    // Unchanged parameters: nothing new is allocated, the byte count stays and the log reports
    // 0.00 Mbytes.
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_EQ(field_bytes(), before);
    EXPECT_NE(read_file("boogie").find("Have allocated       0.00 Mbytes\n\n"), std::string::npos);
    // Size slots from 1 upward are cleared on each call, while slot 0 keeps its value.
    EXPECT_EQ(conc[1][2][2][2], 0.0);
    EXPECT_EQ(conc[0][2][2][2], 0.2); // size 0 is not reset

    // A negative relaxation now calls for dcoefr, the only row whose condition changed.
    rhiechowrelax = -0.5;
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_NE(dcoefr, nullptr);
    EXPECT_EQ(dcoefn, nullptr);
    // Exactly one rank-3 array: its data block and its two pointer tables.
    const long cells = (X + 2) * (Y + 2) * (Z + 2);
    // 8 * 7 * 7 = 392 doubles give 3136 bytes, plus 8 * 7 = 56 row pointers (448 bytes) and 8
    // plane pointers (64 bytes): 3648 bytes in all.
    const long expected = cells * 8 + (X + 2) * (Y + 2) * 8 + (X + 2) * 8;
    EXPECT_EQ(field_bytes() - before, expected);
    EXPECT_EQ(xvel, velocity);
    EXPECT_EQ(xvel[2][2][2], 1.5);

    // A condition that no longer holds leaves its array in place.
    rhiechowrelax = 1.0;
    // No array is freed on a later call, even when its condition no longer holds.
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_NE(dcoefr, nullptr);
}

TEST(FieldArrays, TimeSeriesConcentrationsClearedOnEveryCall) {
    ProjectDir project;
    set_sizes();
    timestep = 1.0;
    // 30 sizes give timeiconc 200 rows by max(31, 20) = 31 columns, so [199][30] is its last
    // element.
    nsizes = 30;
    ASSERT_EQ(initial_arrays(), 0);
    timeiconc[199][30] = 4.0;
    timeiconc[0][0] = 1.0;
    // The second call clears the whole time series, from first element to last, not only what
    // changed.
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_EQ(timeiconc[199][30], 0.0);
    EXPECT_EQ(timeiconc[0][0], 0.0);
}

TEST(FieldArrays, ClearPointersEmptiesTheTable) {
    ProjectDir project;
    set_sizes();
    timestep = 1.0;
    ASSERT_EQ(initial_arrays(), 0);
    // Clearing both nulls the pointers and forgets the recorded extents.
    clearpointers();
    EXPECT_EQ(xc, nullptr);
    EXPECT_EQ(conc, nullptr);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(timeiflow, nullptr);
    EXPECT_TRUE(field_extents(&xc).empty());
    // After clearing, a smaller or larger grid is a fresh start.
    xnumber = X + 4;
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_EQ(field_extents(&xc), (Extents{X + 7, Y + 3}));
}

TEST(FieldArrays, LogLinesOfTheWalk) {
    ProjectDir project;
    set_sizes();
    // The size count at its limit is accepted without an error.
    nsizes = SEDIMENT_SIZES_LIMIT;
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_EQ(get_statustext(), "Initiation of arrays o.k");
    EXPECT_EQ(get_steptext(), " Initial - arrays ");
    const std::string log = read_file("boogie");
    const std::string expected_head = " In initial - arrays \n\n"
                                      "End of initial - arrays\n"
                                      "Have allocated ";
    // The log begins with the walk's head line and the closing line, then the allocated amount.
    EXPECT_EQ(log.substr(0, expected_head.size()), expected_head);
    // The last 9 characters are the unit and the two line feeds that close the log.
    EXPECT_EQ(log.substr(log.size() - 9), " Mbytes\n\n");
}

TEST(FieldArrays, LongestChannelIsAllocated) {
    ProjectDir project;
    set_sizes();
    // 2997 cells plus three gives the 3000 by 3000 plotwork, with no error in the log.
    xnumber = 2997;
    ynumber = 4;
    znumber = 4;
    ASSERT_EQ(initial_arrays(), 0);
    EXPECT_EQ(read_file("boogie").find("Error"), std::string::npos);
    EXPECT_NE(xc, nullptr);
    EXPECT_NE(wap, nullptr);
    EXPECT_EQ(field_extents(&plotwork), (Extents{3000, 3000}));
}

TEST(FieldArraysDeathTest, TooManyLevelsEndsTheProcess) {
    ProjectDir project;
    set_sizes();
    // 999 levels exit the process with the grid status and the zdistrib message.
    znumber = 999;
    EXPECT_EXIT(initial_arrays(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
                "Error - increase zdistrib array\n");
}

TEST(FieldArraysDeathTest, LargerGridThanAtAllocationEndsTheProcess) {
    // Each growth raises one size past what the first allocation used.
    struct Growth {
        const char* name;
        std::function<void()> change;
    };
    // With these baselines each change exceeds an extent: x 7 over 6, z 6 over 5, 3 sizes over 2,
    // 4 components over 3, 201 rows over 200, 2 blocks over 1, 14 stress components over 13.
    const Growth growths[] = {
        {"xnumber", [] { xnumber = X + 1; }},   {"znumber", [] { znumber = Z + 1; }},
        {"nsizes", [] { nsizes = N + 1; }},     {"nwq", [] { nwq = 4; }},
        {"timeirows", [] { timeirows = 201; }}, {"MBNo", [] { MBNo = 2; }},
        {"nstress", [] { nstress = 14; }},
    };
    for (const Growth& growth : growths) {
        SCOPED_TRACE(growth.name);
        ProjectDir project;
        // Clearing first makes each baseline allocation start fresh, so one growth's arrays do not
        // carry into the next.
        clearpointers();
        set_sizes();
        timestep = 1.0;
        nwq = 3;
        MBNo = 1;
        // The plug-in model fixes stresscomp at 13 components, which nstress 14 then exceeds.
        stressmodel = 1;
        ASSERT_EQ(initial_arrays(), 0);
        // The change runs inside the statement that is expected to exit, so it takes effect only
        // in the process that ends.
        EXPECT_EXIT(
            {
                growth.change();
                initial_arrays();
            },
            ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
            "Error - grid larger than at allocation\n");
    }
    // A smaller grid fits into the arrays as they are.
    ProjectDir project;
    clearpointers();
    set_sizes();
    ASSERT_EQ(initial_arrays(), 0);
    // Five cells in x fit into arrays built for six, so the call succeeds.
    xnumber = X - 1;
    EXPECT_EQ(initial_arrays(), 0);
}

TEST(FieldArrays, FailedAllocationKeepsWhatExistsAndResumes) {
    ProjectDir project;
    set_sizes();
    // Failing at allocation 0 stops the first request: nothing exists and the log reports 0 bytes.
    allocation_fail_at = 0;
    EXPECT_EQ(initial_arrays(), -1);
    EXPECT_EQ(xc, nullptr);
    EXPECT_NE(read_file("boogie").find("Allocated 0 byte when out of memory\n"), std::string::npos);

    // xc is allocations 1 (data) and 2 (table); yc fails at its data block.
    allocation_fail_at = 3;
    EXPECT_EQ(initial_arrays(), -1);
    EXPECT_NE(xc, nullptr);
    EXPECT_EQ(yc, nullptr);
    // xc's 9 by 8 doubles (576 bytes) plus 9 row pointers (72 bytes) give 648 bytes before yc
    // fails.
    const long xcbytes = (X + 3) * (Y + 3) * 8 + (X + 3) * 8;
    EXPECT_NE(read_file("boogie").find("Allocated " + std::to_string(xcbytes) +
                                       " byte when out of memory\n"),
              std::string::npos);

    double** plan = xc;
    // -1 turns the simulated failure off; the next call keeps xc as it is and fills the still-null
    // pointers, wap among them.
    allocation_fail_at = -1;
    EXPECT_EQ(initial_arrays(), 0);
    EXPECT_EQ(xc, plan);
    EXPECT_NE(yc, nullptr);
    EXPECT_NE(wap, nullptr);
}

TEST(FieldArrays, LogThatCannotBeOpened) {
    ProjectDir project;
    set_sizes();
    // A directory named boogie stands where the log file goes, so opening the log fails and the
    // process exits with the file-access status.
    ASSERT_EQ(run_command("mkdir boogie"), 0);
    EXPECT_EXIT(initial_arrays(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

// The fixture's channels: a test can rely on what it lays.
TEST(ChannelFixture, StraightAndSkewedChannels) {
    ProjectDir project;
    Channel straight = straight_channel();
    ASSERT_TRUE(build_channel(straight));
    // The straight channel is 10 long in x, 2 wide in y and 1 deep, with even vertical spacing,
    // and xc3d repeats xc at each level.
    EXPECT_DOUBLE_EQ(xc[xnumber][1], 10.0);
    EXPECT_DOUBLE_EQ(yc[1][ynumber], 2.0);
    EXPECT_DOUBLE_EQ(zc[3][2][znumber] - zc[3][2][1], 1.0);
    EXPECT_DOUBLE_EQ(zc[3][2][3] - zc[3][2][2], zc[3][2][2] - zc[3][2][1]);
    EXPECT_DOUBLE_EQ(xc3d[2][3][4], xc[2][3]);

    clearpointers();
    Channel skewed = skewed_channel();
    // Replacing the channel's parameters with a positive timestep makes the run transient, so the
    // time-series arrays are allocated.
    skewed.parameters = [] { timestep = 2.0; };
    ASSERT_TRUE(build_channel(skewed));
    EXPECT_NE(timeitime, nullptr);
    // Across the width, x shifts by 0.5 per unit of y over a width of 2.
    EXPECT_DOUBLE_EQ(xc[1][ynumber] - xc[1][1], 0.5 * 2.0);
    // The bed falls 0.01 per unit length over the 10-unit channel.
    EXPECT_DOUBLE_EQ(zc[xnumber][1][1] - zc[1][1][1], -0.01 * 10.0);
    EXPECT_DOUBLE_EQ(zc[4][3][znumber] - zc[4][3][1], 1.0);
    const double lower = zc[4][3][2] - zc[4][3][1];
    const double upper = zc[4][3][3] - zc[4][3][2];
    // Layer thicknesses grow by a factor of 1.5 from one level to the next.
    EXPECT_NEAR(upper / lower, 1.5, 1e-12);
    // Level 0 repeats the bed level, and bedlevels[3] lies 10000 below the bed at the same column.
    EXPECT_DOUBLE_EQ(zc[4][3][0], zc[4][3][1]);
    EXPECT_DOUBLE_EQ(bedlevels[3][4][3], zc[4][3][1] - 10000.0);
}
