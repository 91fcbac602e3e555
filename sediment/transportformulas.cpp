// The transport formulas of data set F 10: for each letter the routine that computes the bed
// concentration with it and what the formula gives. The reader of the control file, the
// sediment thread, the bed-change loops and the sediment set-up all read this table, so that a
// letter is known everywhere or nowhere.
//
// van Rijn's reference concentration (1984) is computed by bedconc; the formulas that give a
// transport capacity or a concentration of the flowing water by sedcapacity, which turns it
// into the bed concentration that a Rouse profile above the bed cell carries (sedcapacity.cpp
// gives each formula with its reference).
#include "sediment/sediment.h"

#include "common/control.h"

#include <string>

namespace {

const TransportFormula FORMULAS[] = {
    {'A', &SedimentLoopRoutines::sedcapacity, "Ackers and White's formula",
     "total load, a concentration by weight of the water that flows (Ackers and White 1973)",
     false},
    {'E', &SedimentLoopRoutines::sedcapacity, "Engelund-Hansen's total load formula",
     "total load per metre width (Engelund and Hansen 1967)", false},
    {'I', &SedimentLoopRoutines::sedcapacity, "Einstein's beload formula",
     "bed load per metre width, carried by the bed cell (Einstein 1950, Brown)", false},
    {'M', &SedimentLoopRoutines::sedcapacity, "Mayer-Peter-Mueller's bedload formula",
     "bed load per metre width (Meyer-Peter and Mueller 1948)", false},
    {'R', &SedimentLoopRoutines::bedconc, "van Rijn's method",
     "reference concentration at the bed cell (van Rijn 1984, coefficients of F 6)", true},
    {'S', &SedimentLoopRoutines::sedcapacity, "Shen and Hung's formula",
     "total load, a concentration by weight of the water that flows (Shen and Hung 1972)", false},
    {'Y', &SedimentLoopRoutines::sedcapacity, "Yang's streampower formula",
     "total load, a concentration by weight of the water that flows (Yang 1973)", false},
};

} // namespace

std::span<const TransportFormula> transport_formulas() {
    return FORMULAS;
}

const TransportFormula* transport_formula(char letter) {
    for (const TransportFormula& formula : FORMULAS) {
        if (formula.letter == letter) {
            return &formula;
        }
    }
    return nullptr;
}

std::string transport_formula_list() {
    std::string list;
    for (const TransportFormula& formula : FORMULAS) {
        list += std::string(list.empty() ? "" : ", ") + formula.letter + " " + formula.gives;
    }
    return list;
}

void bed_concentration() {
    if (sedroutine > 0) {
        sedimentlooproutines.bedconc_dll();
        return;
    }
    if (const TransportFormula* formula = transport_formula(sedformula)) {
        (sedimentlooproutines.*formula->routine)();
    }
}
