// The tables of routines that the drivers and the iterations call: every default entry is the
// routine of its name. The tables are filled by name, yet two entries of one signature could
// still be given each other's routine, and a table that gains an entry must gain its default;
// both would change a run without any message.
//
// A table is checked by listing every entry beside the routine of its name (ROUTINE_ENTRY); the
// size check makes sure that the list covers the whole table. A further table gets one more
// test of the same form.
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RoutineEntry {
    const char* name;
    bool same; // the entry holds the routine of its name
};

// Entry `name` of table `table` against the routine `name` itself.
#define ROUTINE_ENTRY(table, name) RoutineEntry(#name, (table).name == &name)

// Every entry of a table is one function pointer, so the size of the table counts its entries.
template <typename Table> constexpr std::size_t entry_count() {
    return sizeof(Table) / sizeof(void (*)());
}

template <typename Table> void expect_every_entry(const std::vector<RoutineEntry>& entries) {
    EXPECT_EQ(entries.size(), entry_count<Table>()) << "entries of the table not listed here";
    for (const RoutineEntry& entry : entries) {
        EXPECT_TRUE(entry.same) << "entry " << entry.name << " is not the routine of its name";
    }
}

TEST(RoutineTables, CalcRoutinesHoldTheRoutinesOfTheirNames) {
    const CalcRoutines& table = calcroutines;
    expect_every_entry<CalcRoutines>({
        ROUTINE_ENTRY(table, kread),
        ROUTINE_ENTRY(table, initial_velocity),
        ROUTINE_ENTRY(table, initial_tunnel),
        ROUTINE_ENTRY(table, multiblock_init),
        ROUTINE_ENTRY(table, multiblock_setup),
        ROUTINE_ENTRY(table, sinit),
        ROUTINE_ENTRY(table, readtimei),
        ROUTINE_ENTRY(table, bedchange),
        ROUTINE_ENTRY(table, WaterSolve),
        ROUTINE_ENTRY(table, WaterSolve2D),
        ROUTINE_ENTRY(table, slopefactor),
        ROUTINE_ENTRY(table, coeff_generator),
        ROUTINE_ENTRY(table, coeffe_setup2),
        ROUTINE_ENTRY(table, suspinit),
        ROUTINE_ENTRY(table, bedconc_dll),
        ROUTINE_ENTRY(table, sedcapacity),
        ROUTINE_ENTRY(table, bedconc),
        ROUTINE_ENTRY(table, morphology),
        ROUTINE_ENTRY(table, morphology_tsc),
        ROUTINE_ENTRY(table, morphology2_tsc),
        ROUTINE_ENTRY(table, wqloop),
        ROUTINE_ENTRY(table, writeres),
        ROUTINE_ENTRY(table, writexcyc),
        ROUTINE_ENTRY(table, readres),
        ROUTINE_ENTRY(table, readxcyc),
    });
}

TEST(RoutineTables, FlowRoutinesHoldTheRoutinesOfTheirNames) {
    const FlowRoutines& table = flowroutines;
    expect_every_entry<FlowRoutines>({
        ROUTINE_ENTRY(table, sinit),
        ROUTINE_ENTRY(table, sbound),
        ROUTINE_ENTRY(table, metric),
        ROUTINE_ENTRY(table, multiblock_setup),
        ROUTINE_ENTRY(table, initial_arrays),
        ROUTINE_ENTRY(table, diffusivity),
        ROUTINE_ENTRY(table, coeffe_powerlaw),
        ROUTINE_ENTRY(table, coeffe_sou),
        ROUTINE_ENTRY(table, coeffe_scheme2),
        ROUTINE_ENTRY(table, coeffe_quick),
        ROUTINE_ENTRY(table, crossdiff),
        ROUTINE_ENTRY(table, wall_laws),
        ROUTINE_ENTRY(table, wall_laws2),
        ROUTINE_ENTRY(table, wall_mdist),
        ROUTINE_ENTRY(table, wall_laws_dll),
        ROUTINE_ENTRY(table, pressure_source),
        ROUTINE_ENTRY(table, porosity_resistance),
        ROUTINE_ENTRY(table, vegetation),
        ROUTINE_ENTRY(table, Residual),
        ROUTINE_ENTRY(table, BlockCorrection),
        ROUTINE_ENTRY(table, BlockCorrectionOpenMP),
        ROUTINE_ENTRY(table, WaterGaussSeidel),
        ROUTINE_ENTRY(table, WaterGaussSOU),
        ROUTINE_ENTRY(table, WaterTDMA),
        ROUTINE_ENTRY(table, rhiechow),
        ROUTINE_ENTRY(table, pcorr_coeffe),
        ROUTINE_ENTRY(table, fluxcorrect),
        ROUTINE_ENTRY(table, writeres),
        ROUTINE_ENTRY(table, writexcyc),
        ROUTINE_ENTRY(table, freesurface),
        ROUTINE_ENTRY(table, waterlevel3d),
        ROUTINE_ENTRY(table, turb3d),
        ROUTINE_ENTRY(table, coeffe_powerlawOpenMP),
        ROUTINE_ENTRY(table, coeffe_souOpenMP),
        ROUTINE_ENTRY(table, coeffe_scheme2OpenMP),
        ROUTINE_ENTRY(table, coeffe_quickOpenMP),
        ROUTINE_ENTRY(table, wall_lawsOpenMP),
        ROUTINE_ENTRY(table, turb3dOpenMP),
        ROUTINE_ENTRY(table, rhiechowOpenMP),
        ROUTINE_ENTRY(table, rhiechow_closure),
        ROUTINE_ENTRY(table, pcorr_coeffeOpenMP),
        ROUTINE_ENTRY(table, fluxcorrectOpenMP),
        ROUTINE_ENTRY(table, fluxcorrect_closure),
    });
}

// The bed-change loops' table: the default the program starts with and the table it holds.
TEST(RoutineTables, SedimentLoopRoutinesHoldTheRoutinesOfTheirNames) {
    for (const SedimentLoopRoutines& table :
         {default_sedimentlooproutines(), sedimentlooproutines}) {
        expect_every_entry<SedimentLoopRoutines>({
            ROUTINE_ENTRY(table, WaterSolve),
            ROUTINE_ENTRY(table, WaterSolve2D),
            ROUTINE_ENTRY(table, slopefactor),
            ROUTINE_ENTRY(table, coeff_generator),
            ROUTINE_ENTRY(table, coeffe_setup2),
            ROUTINE_ENTRY(table, bedloaddirections),
            ROUTINE_ENTRY(table, bedconc_dll),
            ROUTINE_ENTRY(table, bedconc),
            ROUTINE_ENTRY(table, sedcapacity),
            ROUTINE_ENTRY(table, suspendedpasses),
            ROUTINE_ENTRY(table, SedimentGaussSeidel_m2tsc),
            ROUTINE_ENTRY(table, SedimentGaussSeidel2D),
            ROUTINE_ENTRY(table, bedfractions_mtsc),
            ROUTINE_ENTRY(table, bedfractions_m2tsc),
            ROUTINE_ENTRY(table, bedfractions_tsc),
            ROUTINE_ENTRY(table, bedchange),
            ROUTINE_ENTRY(table, sbound),
            ROUTINE_ENTRY(table, rhiechow),
            ROUTINE_ENTRY(table, sbound2d),
            ROUTINE_ENTRY(table, rhiechow2d),
            ROUTINE_ENTRY(table, writeres),
            ROUTINE_ENTRY(table, writexcyc),
            ROUTINE_ENTRY(table, writeconres),
        });
    }
}

} // namespace
