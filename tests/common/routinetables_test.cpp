// The tables of routines that the drivers and the iterations call: every default entry is the
// routine of its name, and no routine stands in two tables. The tables are filled by name, yet
// two entries of one signature could still be given each other's routine, and a table that
// gains an entry must gain its default; both would change a run without any message. A routine
// listed in two tables would be exchanged for only some of its callers: a recorder or an
// observer put in one table would miss the calls made through the other.
//
// A table is checked by listing every entry beside the routine of its name (ROUTINE_ENTRY); the
// size check makes sure that the list covers the whole table. A further table gets one more
// list of the same form, and its place in the test of the one table per routine.
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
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

// The routines that the entries of a table hold, read from the table as it stands.
static_assert(sizeof(std::uintptr_t) == sizeof(void (*)()));
template <typename Table> std::vector<std::uintptr_t> entry_routines(const Table& table) {
    std::vector<std::uintptr_t> routines(entry_count<Table>());
    std::memcpy(routines.data(), &table, sizeof(Table));
    return routines;
}

std::vector<RoutineEntry> calc_entries(const CalcRoutines& table) {
    return std::vector<RoutineEntry>({
        ROUTINE_ENTRY(table, kread),
        ROUTINE_ENTRY(table, initial_velocity),
        ROUTINE_ENTRY(table, initial_tunnel),
        ROUTINE_ENTRY(table, multiblock_init),
        ROUTINE_ENTRY(table, readtimei),
        ROUTINE_ENTRY(table, suspinit),
        ROUTINE_ENTRY(table, morphology),
        ROUTINE_ENTRY(table, morphology_tsc),
        ROUTINE_ENTRY(table, morphology2_tsc),
        ROUTINE_ENTRY(table, wqloop),
        ROUTINE_ENTRY(table, readres),
        ROUTINE_ENTRY(table, readxcyc),
    });
}

std::vector<RoutineEntry> flow_entries(const FlowRoutines& table) {
    return std::vector<RoutineEntry>({
        ROUTINE_ENTRY(table, sinit),
        ROUTINE_ENTRY(table, sbound),
        ROUTINE_ENTRY(table, sbound2d),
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
        ROUTINE_ENTRY(table, WaterColumnGaussSeidel),
        ROUTINE_ENTRY(table, WaterGaussSOU),
        ROUTINE_ENTRY(table, WaterTDMA),
        ROUTINE_ENTRY(table, rhiechow),
        ROUTINE_ENTRY(table, rhiechow2d),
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

std::vector<RoutineEntry> sediment_entries(const SedimentLoopRoutines& table) {
    return std::vector<RoutineEntry>({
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
        ROUTINE_ENTRY(table, writeconres),
    });
}

TEST(RoutineTables, CalcRoutinesHoldTheRoutinesOfTheirNames) {
    expect_every_entry<CalcRoutines>(calc_entries(calcroutines));
}

TEST(RoutineTables, FlowRoutinesHoldTheRoutinesOfTheirNames) {
    expect_every_entry<FlowRoutines>(flow_entries(flowroutines));
}

// The bed-change loops' table: the default the program starts with and the table it holds.
TEST(RoutineTables, SedimentLoopRoutinesHoldTheRoutinesOfTheirNames) {
    for (const SedimentLoopRoutines& table :
         {default_sedimentlooproutines(), sedimentlooproutines}) {
        expect_every_entry<SedimentLoopRoutines>(sediment_entries(table));
    }
}

// Each routine stands in one table only: no name is listed in two tables, and no routine is held
// by two entries of the tables as the program fills them.
TEST(RoutineTables, NoRoutineIsInTwoTables) {
    std::map<std::string, int> names;
    for (const std::vector<RoutineEntry>& entries :
         {calc_entries(calcroutines), flow_entries(flowroutines),
          sediment_entries(sedimentlooproutines)}) {
        for (const RoutineEntry& entry : entries) {
            names[entry.name]++;
        }
    }
    for (const auto& [name, tables] : names) {
        EXPECT_EQ(tables, 1) << name << " is listed in " << tables << " tables";
    }
    std::map<std::uintptr_t, int> routines;
    for (const std::vector<std::uintptr_t>& held :
         {entry_routines(calcroutines), entry_routines(flowroutines),
          entry_routines(sedimentlooproutines)}) {
        for (std::uintptr_t routine : held) {
            routines[routine]++;
        }
    }
    for (const auto& [routine, entries] : routines) {
        EXPECT_EQ(entries, 1) << "a routine stands in " << entries << " entries of the tables";
    }
}

} // namespace
