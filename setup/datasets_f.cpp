// Data sets F 1 to F 99: run letters and options, time stepping, diffusivity and turbulence
// constants, porous resistance, sediment properties and the bed-change parameters.
//
// Most data sets are rows of plain values with a range each; they are read by read_row from
// the table below. The letter data sets (F 1, F 2, F 7, F 10) and the obsolete F 45 have
// readers of their own. Data sets F 100 and above live in datasets_f100.cpp.
#include "common/control.h"
#include "common/log.h"
#include "sediment/sediment.h"
#include "setup/controlfile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

std::string F_message(int number) {
    // The data sets up to F 133 (and a few later ones) write their message without a line
    // end, the others with one; each keeps the form that its users know from the log.
    bool endsline = number > 133 && number != 142 && number != 199 && number != 200 &&
                    number != 206 && number != 233;
    return "Error for F " + std::to_string(number) + " in control" + (endsline ? "\n" : "");
}

namespace {

// ---- Derived values and further tests of single rows ----

// F 12: one Schmidt number for every sediment size; F 199 may then set single sizes.
void schmidt_all_sizes(int delivered) {
    if (delivered == 1) {
        for (int n = 0; n < NSIZES_TABLE; n++) {
            invschmidt[n] = 1.0 / schmidt;
        }
    }
}

// F 24: the RNG k-epsilon model has its own c_mu; an F 286 read later overrides it.
void rng_cmu(int delivered) {
    if (delivered == 1 && TurbulenceModel == 1) {
        set_cmu(CMU_RNG);
    }
}

void log_sediment_sou(int) {
    control_log("Using SOU scheme for sediment calculations\n");
}

void log_inner_iterations(int) {
    control_log("Transient inner iterations: %d\n", InnerIter);
}

// F 41 and F 42 both place the fixed bed; the grid reader takes the one that stood later.
void fixed_bed_from_depth(int delivered) {
    if (delivered == 1) {
        fixedbedsource = 41;
    }
}

void fixed_bed_from_level(int delivered) {
    if (delivered == 1) {
        fixedbedsource = 42;
    }
}

void F51_given(int delivered) {
    if (delivered == 1) {
        F51set = 1;
    }
}

// F 52: the second and third values together are limited in magnitude.
void F52_sum(int) {
    double magnitude = std::fabs(F52b) + std::fabs(F52c);
    if (!(magnitude <= 2.0)) {
        F_error(52);
    }
}

// F 63: with the second-neighbour arrays the temperature and first water-quality equations
// take the second-order upwind scheme (a later K 6 does not reach entries 8 and 9).
void F63_schemes(int delivered) {
    if (delivered == 1 && F63switch == 1) {
        scheme[8] = 1;
        scheme[9] = 1;
    }
}

// F 16: the bed roughness as given stays in F16value, which the boundary set-up tests on every
// first call; ksbed starts from it and may later take the Manning value in its place.
void F16_roughness(int) {
    ksbed = F16value;
}

// ---- The rows of plain values ----
const std::vector<DataRow>& rows() {
    static const std::vector<DataRow> table = {
        {3, {value(initcriterion)}},
        {4, {value(morphrelax, 0.0, 10.0), value(morphiter), value(morphcriterion)}},
        {5, {value(F5value, 0.0, 100.0)}},
        {6, {value(bedconcA), value(bedconcB), value(bedconcC)}},
        {8, {value(F8value, 0.0, 1.0)}},
        {9, {value(inflowturbfactor, 0.1, 10.0)}},
        {11, {value(sedgravity, 1.0, 10.0), value(shieldscrit, -0.1, 0.1)}},
        {12, {value(schmidt, POSITIVE, 50.0)}, schmidt_all_sizes},
        {13, {value(F13visc, 0.0, 5.0)}},
        {14, {value(artvisc, 0.0, 5e10)}},
        {15, {value(walltype, 0, 20)}},
        {16, {value(F16value, 0.0, 10.0)}, F16_roughness},
        {17, {value(timestep, 1e-10)}},
        {18, {value(F18value, 1e-4, 100.0)}},
        {19, {value(F19value, 0.0, 10.0)}},
        {20, {value(runrounds, 1)}},
        {21, {value(rhiechowrelax, -1.0, 5.0)}},
        {22, {value(porosityA, 0.001, 1.0), value(porosityB, -1.0, 10.0)}},
        {23, {value(accelfactor, 0.0, 1.0), value(accelB, 0.0)}},
        {24, {value(TurbulenceModel, 0, 20)}, rng_cmu},
        {25,
         {value(porosityA, 0.001, 1.0), value(porosityB, -1.0, 10.0), value(porosityC, 0.001, 1.0),
          value(porosityD, 0.001, 1.0), value(vegmodel, 0, 7)}},
        {26, {value(activelayer, 0.0, 15.0)}},
        {27, {value(sedSOU, 0, 10)}, log_sediment_sou},
        {28,
         {value(F28switch, 0, 1), value(F28int2, 0), value(F28int3, 0),
          value(F28factor, 0.0, 100.0)}},
        {30,
         {value(bedconcflags[0], 0, 6), value(bedconcflags[1], 0, 6), value(bedconcflags[2], 0, 6),
          value(bedconcflags[3], 0, 6), value(bedconcflags[4], 0, 6), value(bedconcflags[5], 0, 6)},
         nullptr,
         true},
        {31, {value(porosityscale1, 0.0, 10.0), value(porosityscale2, 0.0, 10.0)}, nullptr, true},
        {32, {value(F32value, 0.0, 1000.0)}, nullptr, true},
        {33, {value(timestep, 1e-20), value(InnerIter, 0)}, log_inner_iterations},
        {34, {value(F34visc, 0.0)}},
        {35, {value(F35value, 0.0, 1.0)}},
        {36, {value(surfacemode, 0, 6)}},
        {37, {value(SedMethod, 0, 2)}},
        {38, {value(reslimit, 0.0)}},
        {39, {value(F39factor, 0.0)}},
        {40, {value(F40value, 0.0, 10.0)}},
        {41, {value(erodibledepth, POSITIVE, 10000.0)}, fixed_bed_from_depth},
        {42, {value(fixedbedlevel, -10000.0, 10000.0)}, fixed_bed_from_level},
        {43, {value(F43switch, 0, 1)}},
        {44, {value(twodim, 0, 1)}},
        {46, {value(pressuresourcemode, 1, 20)}},
        {47, {value(interpolfactor, 0.0)}},
        {48, {value(resultformat, 0, 40)}},
        {49, {value(tempswitch, 0, 1)}},
        {50, {value(nwq, 0, 10)}},
        {51, {value(F51value, -2.0, 2.0)}, F51_given},
        {52, {value(F52a, 1e-7, 1000.0), value(F52b), value(F52c)}, F52_sum},
        {53,
         {value(outinterval1, 1), value(resultinterval, 1), value(forceinterval, 1),
          value(timeointerval, 1)}},
        {54, {value(innercriterion, 0.0)}},
        {55, {value(maxbedconc, 0.0)}},
        {56, {value(slideoption, 0), value(slidefactor, 0.0)}},
        {57, {value(surfacelevelF57, 0.0)}},
        {58,
         {value(surfaceopt1, 0, 1), value(surfaceopt2, 0, 1), value(surfaceopt3, 0, 1),
          value(surfaceopt4, 0, 1), value(surfacecoef5, 0.0), value(surfacecoef6, 0.0, 5.0),
          value(surfacecoef7, 0.0, 5.0), value(surfacecoef8, -1e-4, 5.0),
          value(surfacecoef9, -1e-4, 5.0), value(surfacelevelF57, 0.0)}},
        {59, {value(gssweeps, 1)}},
        {60, {value(bedconcoption, 0, 1), value(F60int2, 0, 1)}},
        {63, {value(F63switch, 0, 10)}, F63_schemes},
        {68, {value(F68mode, 0, 10)}},
        {69,
         {value(F69values[0]), value(F69values[1]), value(F69values[2]), value(F69values[3]),
          value(F69values[4]), value(F69values[5]), value(F69values[6])}},
        {73, {value(F73switch, 0, 100)}},
        {78, {value(bedloadvectors, 0), value(F78value)}},
        {81, {value(timeirows, 1)}},
        {83, {value(bedloadA), value(bedloadB), value(bedloadC), value(bedloadD)}},
        {84, {value(bedloadoption, 0)}},
        {90, {value(shearoption, 0, 10)}},
    };
    return table;
}

// ---- Letter data sets ----

// F 1 and F 10 read the next visible character, wherever it stands: when the letter is
// missing, the key of the next data set is taken for it.
void read_letter(char& target) {
    char letter = 0;
    if (std::fscanf(controlfile, " %c", &letter) == 1) {
        target = letter;
    }
}

// F 10: a letter of the table of transport formulas; a refusal lists them.
void read_F10() {
    read_letter(sedformula);
    if (transport_formula(sedformula) == nullptr) {
        const char shown = std::isgraph(static_cast<unsigned char>(sedformula)) ? sedformula : '?';
        control_error(ExitStatus::input,
                      "%s\n  F 10 %c names no transport formula; the letters are %s",
                      F_message(10).c_str(), shown, transport_formula_list().c_str());
    }
}

// F 7: each option letter acts as soon as it is read. F and S are no valid options: the run
// stops where the letter stands rather than go on without what was asked for.
void option_letter(char letter) {
    switch (letter) {
    case 'A':
        optionA = 0;
        break;
    case 'B':
        optionB = 1;
        break;
    case 'C':
        optionC = 0;
        break;
    case 'D':
        optionD = 1;
        break;
    case 'E':
        optionE = 1;
        break;
    case 'G':
        optionG = 1;
        break;
    case 'I':
        optionI = 1;
        break;
    case 'J':
        optionJ = 1;
        break;
    case 'N':
        optionN = 1;
        break;
    case 'P':
        optionP = 1;
        break;
    case 'V':
        optionV = 1;
        break;
    case 'X':
        optionX = 1;
        break;
    case 'Z':
        optionZ = 1;
        break;
    case 'F':
    case 'S':
        control_error(ExitStatus::project_data, "Error for F 7 data set in control file\n");
    default:
        break;
    }
}

} // namespace

void F_error(int number) {
    control_error(ExitStatus::input, "%s", F_message(number).c_str());
}

int read_row(const DataRow& row, const char* message) {
    int delivered = 0;
    for (const DataValue& entry : row.values) {
        if (!(entry.integer != nullptr ? read_int(*entry.integer) : read_real(*entry.real))) {
            break;
        }
        delivered++;
    }
    expect_values(static_cast<int>(row.values.size()));
    for (const DataValue& entry : row.values) {
        double stored = entry.integer != nullptr ? *entry.integer : *entry.real;
        if (outside(stored, entry.low, entry.high)) {
            control_error(ExitStatus::input, "%s", message);
        }
    }
    if (row.trailingspace) {
        skip_space();
    }
    if (row.after != nullptr) {
        row.after(delivered);
    }
    return delivered;
}

bool read_F(int number) {
    switch (number) {
    case 1:
        read_letter(debugmode);
        return true;
    case 2:
        read_runletters(runletters);
        return true;
    case 7:
        read_runoptions(runoptions, option_letter);
        return true;
    case 10:
        read_F10();
        return true;
    case 45:
        control_error(ExitStatus::input, "Data set F 45 in control is not used any more\n"
                                         "Instead, use data set F 58 \n");
    default:
        break;
    }
    if (number >= 100) {
        return read_F100(number);
    }
    for (const DataRow& row : rows()) {
        if (row.number == number) {
            read_row(row, F_message(number).c_str());
            return true;
        }
    }
    return false;
}
