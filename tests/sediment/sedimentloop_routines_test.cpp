// The routine table of the two transient bed-change loops: each default entry must be the
// routine of its own name, so that a swapped entry (two routines of the same type) cannot
// pass unnoticed, and the table the program starts with is the default one.
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "sediment/sediment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    void (*entry)();
    void (*routine)();
};

std::vector<Entry> entries(const SedimentLoopRoutines& t) {
    return {
        {"WaterSolve", t.WaterSolve, WaterSolve},
        {"WaterSolve2D", t.WaterSolve2D, WaterSolve2D},
        {"slopefactor", t.slopefactor, slopefactor},
        {"coeff_generator", t.coeff_generator, coeff_generator},
        {"coeffe_setup2", t.coeffe_setup2, coeffe_setup2},
        {"bedloaddirections", t.bedloaddirections, bedloaddirections},
        {"bedconc_dll", t.bedconc_dll, bedconc_dll},
        {"bedconc", t.bedconc, bedconc},
        {"sedcapacity", t.sedcapacity, sedcapacity},
        {"suspendedpasses", t.suspendedpasses, suspendedpasses},
        {"SedimentGaussSeidel_m2tsc", t.SedimentGaussSeidel_m2tsc, SedimentGaussSeidel_m2tsc},
        {"SedimentGaussSeidel2D", t.SedimentGaussSeidel2D, SedimentGaussSeidel2D},
        {"bedfractions_mtsc", t.bedfractions_mtsc, bedfractions_mtsc},
        {"bedfractions_m2tsc", t.bedfractions_m2tsc, bedfractions_m2tsc},
        {"bedfractions_tsc", t.bedfractions_tsc, bedfractions_tsc},
        {"bedchange", t.bedchange, bedchange},
        {"sbound", t.sbound, sbound},
        {"rhiechow", t.rhiechow, rhiechow},
        {"sbound2d", t.sbound2d, sbound2d},
        {"rhiechow2d", t.rhiechow2d, rhiechow2d},
        {"writeres", t.writeres, writeres},
        {"writexcyc", t.writexcyc, writexcyc},
    };
}

// A new entry must be added to the list above as well.
static_assert(sizeof(SedimentLoopRoutines) == 23 * sizeof(void (*)()));

} // namespace

TEST(SedimentLoopRoutines, EveryDefaultEntryIsTheRoutineOfItsName) {
    for (const SedimentLoopRoutines& table :
         {default_sedimentlooproutines(), sedimentlooproutines}) {
        for (const Entry& e : entries(table)) {
            EXPECT_EQ(e.entry, e.routine) << e.name;
        }
        EXPECT_EQ(table.writeconres, writeconres);
    }
}
