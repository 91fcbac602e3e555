/*
 * Fills one global table with the flow solver's routines, so other code calls them through its
 * members, as the free-surface update does with flowroutines.metric() and flowroutines.rhiechow().
 */
#include "flow3d/flow3d.h"

#include "equations/equations.h"
#include "results/results.h"
#include "setup/setup.h"
#include "turbulence/turbulence.h"

// The initializer is positional: each name binds to the FlowRoutines member at the same place, so
// the list must keep the member order, and two swapped routines of one signature would compile but
// run the wrong code.
FlowRoutines flowroutines = {
    sinit,           sbound,           metric,         multiblock_setup,
    initial_arrays,  diffusivity,      coeffe_powerlaw, coeffe_sou,
    coeffe_scheme2,  coeffe_quick,     crossdiff,      wall_laws,
    wall_laws2,      wall_mdist,       wall_laws_dll,  pressure_source,
    porosity_resistance, vegetation,   Residual,       BlockCorrection,
    BlockCorrectionOpenMP, WaterGaussSeidel, WaterGaussSOU, WaterTDMA,
    rhiechow,        pcorr_coeffe,     fluxcorrect,    writeres,
    writexcyc,       freesurface,      waterlevel3d,   turb3d,
    coeffe_powerlawOpenMP, coeffe_souOpenMP, coeffe_scheme2OpenMP, coeffe_quickOpenMP,
    wall_lawsOpenMP, turb3dOpenMP,     rhiechowOpenMP, rhiechow_closure,
    pcorr_coeffeOpenMP, fluxcorrectOpenMP, fluxcorrect_closure,
};
