/*
 * Holds the solver's global field pointers, each null until it is allocated, and the bookkeeping
 * behind them. allocate_zeroed hands out calloc blocks under one mutex, numbering every request
 * and adding the size of each success to a running byte total. register_field records a pointer's
 * address with its clear function and extents. field_bytes, field_extents and field_slots read
 * that registry under the same lock. clear_fields runs every clear function, empties the registry
 * and restarts the numbering, while clear_carried_coefficients only zeroes a few coefficient
 * fields in place.
 */
#include "common/arrays.h"

#include "common/grid.h"

#include <cstdlib>
#include <mutex>
#include <vector>

double** xc = nullptr;
double** yc = nullptr;
double*** zc = nullptr;
double*** xc3d = nullptr;
double*** yc3d = nullptr;
double** ellipticP = nullptr;
double** ellipticQ = nullptr;
double*** bedlevels = nullptr;
double** gridlengthi = nullptr;
double** gridlengthj = nullptr;
int** levelgrid = nullptr;
double*** areai = nullptr;
double*** areaj = nullptr;
double*** areak = nullptr;
double*** halfdx = nullptr;
double*** halfdy = nullptr;
double*** halfdz = nullptr;
double*** normi = nullptr;
double*** normj = nullptr;
double**** normk = nullptr;
double** planarea = nullptr;
double*** volume = nullptr;
double** vecix = nullptr;
double** vecjx = nullptr;
double** veciy = nullptr;
double** vecjy = nullptr;
double*** veciz = nullptr;
double*** vecjz = nullptr;
double*** veckz = nullptr;
double*** xvel = nullptr;
double*** yvel = nullptr;
double*** zvel = nullptr;
double*** kinen = nullptr;
double*** epsilon = nullptr;
double*** pressure = nullptr;
double*** fcopy = nullptr;
double*** turbvisc = nullptr;
double*** flow1 = nullptr;
double*** flow2 = nullptr;
double*** flow3 = nullptr;
double*** convflow1 = nullptr;
double*** convflow2 = nullptr;
double*** convflow3 = nullptr;
double*** convasked1 = nullptr;
double*** convasked2 = nullptr;
double*** convasked3 = nullptr;
double*** convshare1 = nullptr;
double*** convshare2 = nullptr;
double*** convshare3 = nullptr;
double*** kinenstart = nullptr;
double*** kinenshare = nullptr;
double*** epsilonstart = nullptr;
double* sectionvelocity = nullptr;
double* hydraulicradius = nullptr;
double* frictionslope = nullptr;
double*** xvelold = nullptr;
double*** yvelold = nullptr;
double*** zvelold = nullptr;
double*** xvelold2 = nullptr;
double*** yvelold2 = nullptr;
double*** zvelold2 = nullptr;
double*** kinenold = nullptr;
double*** epsilonold = nullptr;
double*** kinenold2 = nullptr;
double*** epsilonold2 = nullptr;
double** pressureold2d = nullptr;
double** levelrise2d = nullptr;
double** levelgap2d = nullptr;
double*** facedamp1old = nullptr;
double*** facedamp2old = nullptr;
double*** facedamp3old = nullptr;
double*** facedamp1old2 = nullptr;
double*** facedamp2old2 = nullptr;
double*** facedamp3old2 = nullptr;
double*** temperature = nullptr;
double*** temperatureold = nullptr;
double**** wqconc = nullptr;
double**** wqconcold = nullptr;
double*** eddyvisc = nullptr;
double*** vertvisc = nullptr;
double*** strainterm = nullptr;
double**** stresscomp = nullptr;
double*** ae = nullptr;
double*** aw = nullptr;
double*** an = nullptr;
double*** as = nullptr;
double*** at = nullptr;
double*** ab = nullptr;
double*** wap = nullptr;
double*** source = nullptr;
double*** aee = nullptr;
double*** ann = nullptr;
double*** aww = nullptr;
double*** ass = nullptr;
double*** att = nullptr;
double*** abb = nullptr;
double*** apinv = nullptr;
double*** dcoef = nullptr;
double*** dcoefr = nullptr;
double**** bedzoneraise = nullptr;
double*** dcoefn = nullptr;
double* tdmap = nullptr;
double* tdmaq = nullptr;
double**** conc = nullptr;
double**** concold = nullptr;
double**** atsed = nullptr;
double**** absed = nullptr;
double**** apsed = nullptr;
double**** attsed = nullptr;
double**** abbsed = nullptr;
double*** BSedDistrib = nullptr;
double*** BedMoveSize = nullptr;
double*** InactiveDistrib = nullptr;
double*** entrainment = nullptr;
double** bedshear = nullptr;
double** BedMove = nullptr;
double** bedhalfdz = nullptr;
double** bedslopefactor = nullptr;
double** bedformheight = nullptr;
double* manning = nullptr;
int** bedtype = nullptr;
double*** bedcoef1 = nullptr;
double*** bedcoef2 = nullptr;
double*** bedcoef3 = nullptr;
double*** bedcoef4 = nullptr;
double** roughness = nullptr;
double** d90bed = nullptr;
double** roughnesswork = nullptr;
double*** PorosityBed = nullptr;
double*** PorosityLevel = nullptr;
double*** vegvalue = nullptr;
double*** vegpar1 = nullptr;
double*** vegpar2 = nullptr;
double*** vegpar3 = nullptr;
double*** vegpar4 = nullptr;
int** columnflag = nullptr;
int** aspectflag = nullptr;
int*** wallflagi = nullptr;
int*** wallflagj = nullptr;
int*** wallflagk = nullptr;
int*** wallcell = nullptr;
int*** walltwin = nullptr;
int*** bedflag = nullptr;
WallFrictions wallfrictions;
int*** celltype = nullptr;
int*** Pi1MB = nullptr;
int** Pj1MB = nullptr;
int** Pj2MB = nullptr;
int* mbsectionflag = nullptr;
double**** mbsidevalues = nullptr;
int*** plotpoints = nullptr;
double** plotwork = nullptr;
double* timeitime = nullptr;
double* timeistep = nullptr;
double* timeilevel1 = nullptr;
double* timeilevel2 = nullptr;
double** timeiconc = nullptr;
double** timeif52 = nullptr;
double* timeiextra1 = nullptr;
double* timeiextra2 = nullptr;
double** timeiflow = nullptr;
double* timeitemp = nullptr;
MonitorSet monitorsets[MONITOR_SETS];
int ninterpol = 0;
double interpolx[INTERPOL_SIZE];
double interpoly[INTERPOL_SIZE];
double interpoltime[INTERPOL_SIZE];

// Test hook: when it is zero or more, the request with this number returns null instead of memory.
// Numbers count from zero since the last clear_fields, so 3 makes the fourth request fail; -1
// leaves every request to calloc.
long allocation_fail_at = -1;

namespace {
// One entry per registered global pointer: slot is the address of the pointer variable itself,
// clear is what clear_fields calls on that address, and extents are the sizes given at
// registration.
struct RegisteredField {
    void* slot;
    void (*clear)(void*);
    std::vector<std::size_t> extents;
};
std::mutex registrylock;
std::vector<RegisteredField> registry;
// Both counters are read and written only under registrylock. clear_fields resets allocationnumber
// but not bytestotal, so field_bytes reports the sum of every successful block since the program
// started.
long allocationnumber = 0;
long bytestotal = 0;
} // namespace

// Gives nsizes + 1 columns, raised to TIMEICONC_MIN_COLUMNS when that is larger; for example,
// nsizes 8 with a smaller minimum gives 9.
int timeiconc_columns() {
    return nsizes + 1 > TIMEICONC_MIN_COLUMNS ? nsizes + 1 : TIMEICONC_MIN_COLUMNS;
}

namespace field_detail {
void* allocate_zeroed(std::size_t count, std::size_t size) {
    std::lock_guard<std::mutex> guard(registrylock);
    // The number is taken before the hook is checked, so a request that the hook fails still uses
    // up its number, and the numbering of later requests is unchanged.
    long number = allocationnumber++;
    if (allocation_fail_at >= 0 && number == allocation_fail_at) {
        return nullptr;
    }
    void* block = std::calloc(count, size);
    // Only blocks that calloc actually returned are counted, and they arrive zero-filled.
    if (block != nullptr) {
        bytestotal += static_cast<long>(count * size);
    }
    return block;
}

// Copies rank extents. A slot that is already registered only gets its new extents and keeps its
// first clear function, so allocating the same pointer again never adds a second entry, and
// clear_fields clears it exactly once.
void register_field(void* slot, void (*clear)(void*), const std::size_t* extents, int rank) {
    std::lock_guard<std::mutex> guard(registrylock);
    std::vector<std::size_t> sizes(extents, extents + rank);
    for (RegisteredField& field : registry) {
        if (field.slot == slot) { // a pointer emptied by hand and allocated again
            field.extents = sizes;
            return;
        }
    }
    registry.push_back({slot, clear, sizes});
}
} // namespace field_detail

long field_bytes() {
    std::lock_guard<std::mutex> guard(registrylock);
    return bytestotal;
}

// Returns a copy of the registered extents, or an empty vector for a slot that was never
// registered or has not been registered since the last clear_fields.
std::vector<std::size_t> field_extents(const void* slot) {
    std::lock_guard<std::mutex> guard(registrylock);
    for (const RegisteredField& field : registry) {
        if (field.slot == slot) {
            return field.extents;
        }
    }
    return {};
}

// Returns a snapshot in registration order; registrations made later do not change the vector
// returned.
std::vector<const void*> field_slots() {
    std::lock_guard<std::mutex> guard(registrylock);
    std::vector<const void*> slots;
    for (const RegisteredField& field : registry) {
        slots.push_back(field.slot);
    }
    return slots;
}

// The clear functions run while registrylock is held. std::mutex is not recursive, so a clear
// function that called any of the locking functions here would deadlock.
void clear_fields() {
    std::lock_guard<std::mutex> guard(registrylock);
    for (const RegisteredField& field : registry) {
        field.clear(field.slot);
    }
    registry.clear();
    // The test hook allocation_fail_at counts the allocations of one project: its numbers
    // start again when the arrays are let go, as at a project's start.
    allocationnumber = 0;
}

// Zeroes every index from 0 to number + 1 in each direction, including the border layer, so each
// allocated field must span the current xnumber, ynumber and znumber. Fields that are still null
// are skipped, and nothing is released or unregistered.
void clear_carried_coefficients() {
    auto clear = [](double*** field) {
        if (field == nullptr) {
            return;
        }
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    field[i][j][k] = 0.0;
                }
            }
        }
    };
    clear(dcoef);
    clear(dcoefr);
    clear(dcoefn);
    // bedzoneraise is checked on its own because its three components are reached through it; each
    // component then goes through the same null check.
    if (bedzoneraise != nullptr) {
        for (int component = 0; component < 3; component++) {
            clear(bedzoneraise[component]);
        }
    }
}
