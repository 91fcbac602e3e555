// One case of the option sweep: the project laid out, noruk-batch run, and what a hydraulic
// engineer checks in what it wrote. Each check states its tolerance and the physical reason of
// it where the check is made, in the file of its family.
#include "sweepcase.h"

namespace sweep {

// ---- The outcome ----
struct RunOutcome {
    int status = -1;
    std::string stderr_text;
};

RunOutcome run() {
    RunOutcome r;
    r.status = run_noruk_batch();
    r.stderr_text = read_file("stderr.txt");
    return r;
}

std::string first_line(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 300 ? line.substr(0, 300) + "..." : line;
}

void check_outcome(const SweepCase& c, const RunOutcome& r, Findings& findings) {
    // The ending itself judges a row that must be refused, fail or say how it ended.
    if (c.outcome != Outcome::Runs || c.says[0] != '\0' || c.sawtooth > 0.0) {
        findings.ran("OUTCOME");
    }
    switch (c.outcome) {
    case Outcome::Runs:
        if (r.status != 0) {
            findings.push_back("exit status " + std::to_string(r.status) + ": " +
                               first_line(r.stderr_text));
        } else if (c.says[0] != '\0' && r.stderr_text.find(c.says) == std::string::npos) {
            findings.push_back(std::string("standard error does not say \"") + c.says +
                               "\": " + first_line(r.stderr_text));
        } else if (c.sawtooth > 0.0 && r.stderr_text.find("saw-tooth") == std::string::npos) {
            // A row held to a saw-tooth that the method leaves in the grid-point levels: the
            // run must say so, for the user reads koosurf and the views, not the sweep.
            findings.push_back("the grid-point levels may carry a saw-tooth here, and standard "
                               "error does not say so: " +
                               first_line(r.stderr_text));
        } else if (c.sawtooth == 0.0 && !c.unchecked.has(POINTS) &&
                   r.stderr_text.find("saw-tooth") != std::string::npos) {
            // ... and a run whose points are smooth (POINTS holds them to 3 mm) says nothing.
            findings.push_back("standard error names a saw-tooth where the row holds the points "
                               "smooth");
        }
        return;
    case Outcome::Refused:
    case Outcome::Diverges: {
        const bool refused = c.outcome == Outcome::Refused;
        if (refused ? (r.status == 0 || r.status == 3) : r.status != 3) {
            findings.push_back("exit status " + std::to_string(r.status) + " where " +
                               (refused ? "the input should be refused" : "3 was expected") +
                               (r.stderr_text.empty() ? "" : ": " + first_line(r.stderr_text)));
            return;
        }
        // Standard error names the cause (the data set, the equation, the balance), not only
        // that something failed.
        // A divergence names what showed it after "Solution diverged; " (the equation and its
        // residual, the field that blew up), and that must be what the row's reason expects.
        const std::string cause = refused ? c.cause : "Solution diverged; ";
        const std::size_t at = r.stderr_text.find(cause);
        if (at == std::string::npos || r.stderr_text.size() <= at + cause.size() + 1) {
            findings.push_back("standard error does not name the cause (\"" + cause +
                               "\"): " + first_line(r.stderr_text));
        } else if (!refused && r.stderr_text.find(c.cause, at) == std::string::npos) {
            findings.push_back("the run diverged, but standard error does not show \"" +
                               std::string(c.cause) + "\": " + first_line(r.stderr_text));
        }
        return;
    }
    }
}

// ---- The table of checks ----

// What the checks of a run read, each file once: the case, what the program saw in it, the flow
// as `result` and `koosurf` give it, and the column of uniform flow, found at the first check of
// uniform flow that runs.
struct Judging {
    Judging(const SweepCase& row, const Setting& setting) : c(row), s(setting) {}

    const SweepCase& c;
    const Setting& s;
    FlowRun flow;
    bool columnsought = false;
    bool columnfound = false;
    UniformColumn column;

    // The fields of the flow are there (`koosurf` and `result`).
    bool fields() const { return flow.haveresult && !flow.grid.empty(); }
    // The column of uniform flow; null when the reach has none (its fault said once).
    const UniformColumn* uniform(Findings& findings) {
        if (!columnsought) {
            columnsought = true;
            columnfound = find_uniform_column(s, flow, column, findings);
        }
        return columnfound ? &column : nullptr;
    }
    // The checks of the components' physics run where the components are judged.
    bool components() const { return !c.unchecked.has(COMPONENTS) && computes_components(s); }
};

// One check: its name (in the verdict), what it judges in the files of the run, and what it
// judges after the row's second computation (null: nothing), each doing nothing where the run
// gives it nothing to judge.
struct CheckRow {
    Check check;
    const char* name;
    void (*judge)(Judging& j, Findings& findings);
    void (*again)(Judging& j, Findings& findings);
};

// The routine of a row that calls one check, with what it reads and where it has something to
// judge: the fields of the flow, the column of uniform flow, a run with sediment, or a run that
// computes components; the setting alone, with the case, or with `result` and `koosurf`.
template <void (*check)(const Setting&, const FlowRun&, Findings&)>
void on_fields(Judging& j, Findings& findings) {
    if (j.fields()) {
        check(j.s, j.flow, findings);
    }
}

template <void (*check)(const Setting&, const UniformColumn&, Findings&)>
void on_column(Judging& j, Findings& findings) {
    if (const UniformColumn* column = j.uniform(findings)) {
        check(j.s, *column, findings);
    }
}

template <void (*check)(const Setting&, Findings&)>
void on_sediment(Judging& j, Findings& findings) {
    if (j.s.sediment) {
        check(j.s, findings);
    }
}

template <void (*check)(const SweepCase&, const Setting&, Findings&)>
void on_components(Judging& j, Findings& findings) {
    if (j.components()) {
        check(j.c, j.s, findings);
    }
}

template <void (*check)(const Setting&, Findings&)>
void on_setting(Judging& j, Findings& findings) {
    check(j.s, findings);
}

template <void (*check)(const SweepCase&, const Setting&, Findings&)>
void on_case(Judging& j, Findings& findings) {
    check(j.c, j.s, findings);
}

template <void (*check)(const Setting&, const ResultFile&, const Grid&, Findings&)>
void on_files(Judging& j, Findings& findings) {
    check(j.s, j.flow.result, j.flow.grid, findings);
}

// The checks of a run that ended with exit 0, in the order they run, one row for each enumerator
// of `Check` in its order. Each check is a function in the file of its family; on top of it what
// it holds the run to, its tolerance and the physical reason of that tolerance. A new check is
// such a function, an enumerator of `Check` and a row here.
constexpr CheckRow CHECKS[] = {
    {FINITE, "FINITE", [](Judging&, Findings& findings) { check_finite(findings); }, nullptr},
    {LEVELS, "LEVELS",
     [](Judging& j, Findings& findings) {
         if (!j.flow.grid.empty()) {
             check_levels(j.s, j.flow, findings);
         }
     },
     nullptr},
    {DISCHARGE, "DISCHARGE",
     [](Judging& j, Findings& findings) {
         if (!j.fields()) {
             return;
         }
         check_inflow_face(j.s, j.flow, findings);
         if (j.s.joints.empty()) {
             check_discharge(j.s, j.flow, findings);
         } else {
             check_joint_discharge(j.s, j.flow, findings);
         }
         if (!j.s.twodim) {
             check_wall_faces(j.s, j.flow, findings);
         }
     },
     nullptr},
    {STEPINFLOW, "STEPINFLOW",
     [](Judging& j, Findings& findings) {
         if (j.s.joints.empty()) {
             on_fields<check_step_inflow>(j, findings);
         }
     },
     nullptr},
    {CELLS, "CELLS", on_fields<check_cells>, nullptr},
    {SUPERELEVATION, "SUPERELEVATION", on_fields<check_superelevation>, nullptr},
    {VERTICAL, "VERTICAL",
     [](Judging& j, Findings& findings) {
         on_fields<check_vertical>(j, findings);
         on_fields<check_vertical_growth>(j, findings);
     },
     nullptr},
    {TURBULENCE, "TURBULENCE", on_fields<check_turbulence>, nullptr},
    {LOGLAW, "LOGLAW", on_fields<check_log_law>, nullptr},
    {DRY, "DRY", on_fields<check_dry_columns>, nullptr},
    {EDDY, "EDDY", on_column<check_eddy_viscosity>, nullptr},
    {KPROFILE, "KPROFILE", on_column<check_kinetic_energy>, nullptr},
    {WALLLAW, "WALLLAW", on_column<check_wall_law>, nullptr},
    {SURFACEUPDATE, "SURFACEUPDATE", on_fields<check_surface_update>, nullptr},
    {PROFILE, "PROFILE",
     [](Judging& j, Findings& findings) { check_surface_profile(j.c, j.s, j.flow.grid, findings); },
     nullptr},
    {POINTS, "POINTS",
     [](Judging& j, Findings& findings) { check_point_sawtooth(j.c, j.s, j.flow.grid, findings); },
     nullptr},
    {COMPONENTS, "COMPONENTS", on_case<check_components>, nullptr},
    {DECAY, "DECAY", on_components<check_first_order_decay>, nullptr},
    {CHAINS, "CHAINS", on_components<check_chain_sums>, nullptr},
    {REACTIONS, "REACTIONS", on_components<check_reaction_balance>, nullptr},
    {SCHEMEORDER, "SCHEMEORDER", on_components<check_scheme_order>, nullptr},
    {BOXES, "BOXES", on_components<check_boxes_held>, on_case<compare_boxes_halved_step>},
    {BEDCONC, "BEDCONC", on_sediment<check_bed_concentration>, nullptr},
    {SEDBALANCE, "SEDBALANCE",
     [](Judging& j, Findings& findings) {
         on_sediment<check_trapped_sediment>(j, findings);
         if (j.s.sediment) {
             check_sediment_balance(j.c, j.s, findings);
         }
         on_sediment<check_bed_layers>(j, findings);
     },
     nullptr},
    {SEDFILES, "SEDFILES", on_sediment<check_sediment_files>, nullptr},
    {STILLBED, "STILLBED", on_setting<check_still_bed>, nullptr},
    {TRANSPORT, "TRANSPORT", on_setting<check_transport>, nullptr},
    {FIXEDBED, "FIXEDBED", on_setting<check_fixed_bed>, nullptr},
    {SLOPE, "SLOPE", on_setting<check_bed_slope>, nullptr},
    {MINDEPTH, "MINDEPTH", on_setting<check_minimum_depth>, nullptr},
    {ROUSE, "ROUSE", on_setting<check_rouse>, nullptr},
    {QUASISTEADY, "QUASISTEADY", on_setting<check_quasi_steady_step>, nullptr},
    {PICKUPFLOOR, "PICKUPFLOOR", on_setting<check_pickup_floor>, nullptr},
    {SLOPEDBED, "SLOPEDBED", on_setting<check_sloped_critical_shear>, nullptr},
    {WIND, "WIND", on_files<check_wind>, nullptr},
    {BOXDRAG, "BOXDRAG", on_files<check_box_drag>, nullptr},
    {BANKWALLS, "BANKWALLS", on_files<check_banks>, nullptr},
    {CONDUIT, "CONDUIT", on_files<check_conduit>, nullptr},
    {SECONDARY, "SECONDARY",
     [](Judging& j, Findings& findings) { check_secondary_currents(j.s, j.flow.result, findings); },
     nullptr},
    {OWNFILES, "OWNFILES",
     [](Judging& j, Findings& findings) {
         on_files<check_vegetation>(j, findings);
         on_files<check_inflow_profile>(j, findings);
         on_files<check_porous_block>(j, findings);
     },
     nullptr},
    {STRATIFICATION, "STRATIFICATION", on_files<check_stratification>, nullptr},
    {OUTPUTFILE, "OUTPUTFILE", on_case<check_position_outputs>, nullptr},
    {TEMPERATURE, "TEMPERATURE", on_setting<check_temperature>, nullptr},
    {CORIOLIS, "CORIOLIS", on_files<check_coriolis>, nullptr},
    {SLOPELIMIT, "SLOPELIMIT", on_fields<check_slope_limit>, nullptr},
    {STARTLEVELS, "STARTLEVELS", on_fields<check_start_levels>, nullptr},
    {SETUPDATA, "SETUPDATA",
     [](Judging& j, Findings& findings) { check_setup_data(j.c, j.s, j.flow, findings); }, nullptr},
    {BEDZONE, "BEDZONE", on_files<check_bed_zone>, nullptr},
    {PLUGDECAY, "PLUGDECAY", on_fields<check_plug_flow_decay>, nullptr},
    {SEDSCHEME, "SEDSCHEME", on_setting<check_settling_scheme>, nullptr},
    {CROSSFLOW, "CROSSFLOW", on_setting<check_cross_flow>, nullptr},
    {CONVERGENCE, "CONVERGENCE", nullptr, on_case<compare_rerun>},
};
static_assert(std::size(CHECKS) == CHECK_COUNT, "one row for every check");

static_assert(
    [] {
        for (int n = 0; n < CHECK_COUNT; n++) {
            if (CHECKS[n].check != n) {
                return false;
            }
        }
        return true;
    }(),
    "the rows in the order of the enumerators");

void Findings::ran(Check check) {
    ran(CHECKS[check].name);
}

// The second computations a case is compared with: the name in the verdict and the comparison.
struct CompareRow {
    Compare how;
    const char* name;
    void (*compare)(const SweepCase& c, const Setting& s, Findings& findings);
};

const CompareRow COMPARISONS[] = {
    {Compare::Serial, "SERIAL", compare_serial},
    {Compare::TimeOrder, "TIMEORDER", compare_time_order},
    {Compare::Steady, "STEADY", compare_steady},
    {Compare::Restart, "RESTART", compare_restart},
    {Compare::HalvedStep, "HALVEDSTEP", compare_halved_step},
    {Compare::Mirror, "MIRROR", compare_mirror},
    {Compare::Plain, "PLAIN", compare_plain},
    {Compare::Refined, "REFINED", compare_refined},
    {Compare::FedInflow, "FEDINFLOW", compare_fed_inflow},
    {Compare::MirroredBlocks, "MIRROREDBLOCKS", compare_mirrored_blocks},
    {Compare::FinishedGrid, "FINISHEDGRID", compare_finished_grid},
    {Compare::CoarserLevels, "COARSERLEVELS", compare_coarser_levels},
    {Compare::Reference, "REFERENCE", compare_reference_point},
    {Compare::Unmoved, "UNMOVED", compare_start_surface},
    {Compare::Continued, "CONTINUED", compare_continued},
    {Compare::DefaultVariant, "DEFAULTVARIANT", compare_default_variant},
    {Compare::HeldLevels, "HELDLEVELS", compare_held_levels},
    {Compare::Variant, "VARIANT", compare_variant},
    {Compare::Identical, "IDENTICAL", compare_identical},
    {Compare::DecayRefined, "DECAYREFINED", compare_decay_refined},
    {Compare::InflowFactor, "INFLOWFACTOR", compare_inflow_factor},
    {Compare::BlockTypes, "BLOCKTYPES", compare_block_types},
    {Compare::ResidualScale, "RESIDUALSCALE", compare_residual_scale},
    {Compare::Similar, "SIMILAR", compare_similar},
};

} // namespace sweep

SweepVerdict run_sweep_case(const SweepCase& c) {
    using namespace sweep;
    const Setting s = lay_out(c, "");
    const RunOutcome r = run();
    Findings findings;
    check_outcome(c, r, findings);
    if (c.outcome != Outcome::Runs || r.status != 0) {
        return {findings.faults, findings.checks};
    }
    Judging j(c, s);
    read_flow_run(s, j.flow, findings);
    for (const CheckRow& row : CHECKS) {
        if (row.judge != nullptr && !c.unchecked.has(row.check)) {
            row.judge(j, findings);
        }
    }
    for (const CompareRow& row : COMPARISONS) {
        if (row.how == c.compare) {
            findings.ran(row.name);
            row.compare(c, s, findings);
        }
    }
    for (const CheckRow& row : CHECKS) {
        if (row.again != nullptr && !c.unchecked.has(row.check)) {
            row.again(j, findings);
        }
    }
    return {findings.faults, findings.checks};
}
