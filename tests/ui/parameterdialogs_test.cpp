// The parameter dialogs of Input Edit: what they show, the order in which OK checks their
// fields, what OK stores and what Cancel keeps, and the round trip of an edited parameter
// through control.new.
#include "uitest.h"

#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {
// The edit fields of the water-flow dialog, in the order of its data exchange.
const std::vector<int> waterparfields = {
    IDC_WATERPAR_INNER,     IDC_WATERPAR_SWEEPS[6], IDC_WATERPAR_SWEEPS[5], IDC_WATERPAR_SWEEPS[4],
    IDC_WATERPAR_SWEEPS[1], IDC_WATERPAR_SWEEPS[2], IDC_WATERPAR_SWEEPS[3], IDC_WATERPAR_RELAX[5],
    IDC_WATERPAR_RELAX[6],  IDC_WATERPAR_RELAX[4],  IDC_WATERPAR_RHIECHOW,  IDC_WATERPAR_RELAX[1],
    IDC_WATERPAR_RELAX[2],  IDC_WATERPAR_RELAX[3],  IDC_WATERPAR_ROUGHNESS, IDC_WATERPAR_TIMESTEP,
    IDC_WATERPAR_TOTAL};

// The main window with the parameters of a project read: the dialogs are refused before.
struct ParameterWindow {
    ParameterWindow() {
        control_defaults();
        xnumber = ynumber = znumber = 5;
        nsizes = 1;
        gridready = 1;
        waterparroughness = 0.0;
    }
    ScriptedHost host;
    MainWindow window;
};

// Plays a user who writes every edit field as given (or leaves it), ticks the boxes as given
// and presses OK until the dialog ends, at most `tries` times; the fields that the refused
// presses reported, in order.
std::vector<int> refusedfields(CDialog& dialog, const std::vector<int>& fields, int tries) {
    std::vector<int> refused;
    for (int n = 0; n < tries && !dialog.ended(); n++) {
        dialog.pressbutton(IDOK);
        if (!dialog.ended()) {
            refused.push_back(dialog.focus);
            dialog.SetDlgItemText(dialog.focus, "1");
        }
    }
    return refused;
}
} // namespace

// OK reads the fields in the order of the exchange and stops at the first that fails: every
// field filled with text that is no number is reported in turn, with the prompt of its kind.
TEST(WaterParameters, OkChecksTheFieldsInTheOrderOfTheExchange) {
    ParameterWindow w;
    std::vector<int> refused;
    w.host.user = [&refused](CDialog& dialog) {
        for (int id : waterparfields) {
            dialog.SetDlgItemText(id, "x");
        }
        refused = refusedfields(dialog, waterparfields, 30);
        EXPECT_TRUE(dialog.ended());
    };
    w.window.command(ID_INPUT_WATERPARAMETERS);
    EXPECT_EQ(refused, waterparfields);
    ASSERT_EQ(w.host.prompts.size(), waterparfields.size());
    for (std::size_t n = 0; n < 7; n++) {
        EXPECT_EQ(w.host.prompts[n], "Please enter a positive integer.") << n;
    }
    for (std::size_t n = 7; n < 16; n++) {
        EXPECT_EQ(w.host.prompts[n], "Please enter a number.") << n;
    }
    EXPECT_EQ(w.host.prompts[16], "Please enter a positive integer.");
    EXPECT_EQ(w.host.dialogs, std::vector<std::string>{"Waterflow Calculation Parameters"});
}

// Values outside their ranges are refused with the range prompt; the dialog stays open and no
// parameter changes.
TEST(WaterParameters, RangesOfTheFields) {
    struct Case {
        int field;
        const char* text;
        const char* prompt; // nullptr: accepted
    };
    const Case cases[] = {
        {IDC_WATERPAR_TOTAL, "0", "Please enter an integer between 1 and 100000000."},
        {IDC_WATERPAR_TOTAL, "100000001", "Please enter an integer between 1 and 100000000."},
        {IDC_WATERPAR_TOTAL, "100000000", nullptr},
        {IDC_WATERPAR_SWEEPS[1], "0", nullptr},
        {IDC_WATERPAR_SWEEPS[1], "-1", "Please enter a positive integer."},
        {IDC_WATERPAR_INNER, "-3", "Please enter a positive integer."},
        {IDC_WATERPAR_RELAX[4], "2.0001", "Please enter a number between 0 and 2."},
        {IDC_WATERPAR_RELAX[1], "-0.1", "Please enter a number between 0 and 2."},
        {IDC_WATERPAR_RELAX[6], "2", nullptr},
        {IDC_WATERPAR_RHIECHOW, "1.5", "Please enter a number between 0 and 1."},
        {IDC_WATERPAR_ROUGHNESS, "-2", "Please enter a number between -1.1 and 100."},
        {IDC_WATERPAR_ROUGHNESS, "-1.1", nullptr},
        {IDC_WATERPAR_TIMESTEP, "-1", "Please enter a number between 0 and 1000000000."},
        {IDC_WATERPAR_TIMESTEP, "1e9", nullptr},
    };
    for (const Case& c : cases) {
        ParameterWindow w;
        const double relax1 = relax[1];
        w.host.user = [&c](CDialog& dialog) {
            dialog.SetDlgItemText(c.field, c.text);
            dialog.pressbutton(IDOK);
        };
        w.window.command(ID_INPUT_WATERPARAMETERS);
        if (c.prompt == nullptr) {
            EXPECT_TRUE(w.host.prompts.empty()) << c.field << " " << c.text;
            EXPECT_EQ(initarraysflag, 1);
        } else {
            EXPECT_EQ(w.host.prompts, std::vector<std::string>{c.prompt})
                << c.field << " " << c.text;
            EXPECT_EQ(initarraysflag, 0);
            EXPECT_EQ(relax[1], relax1);
        }
    }
}

// A box is ticked only for the value 1; OK stores 1 or 0 by the box, so other values of block
// correction and scheme become 0. The pressure's scheme has no box and keeps its value.
TEST(WaterParameters, CheckBoxesShowOneAndStoreOneOrZero) {
    ParameterWindow w;
    blockcorr[1] = 4;
    blockcorr[3] = 1;
    scheme[2] = 3;
    scheme[4] = 2;
    scheme[5] = 1;
    optionE = 1;
    w.host.user = [](CDialog& dialog) {
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WATERPAR_BLOCK[1]), 0);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WATERPAR_BLOCK[3]), 1);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WATERPAR_SOU[2]), 0);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WATERPAR_SOU[5]), 1);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WATERPAR_OUTFLOW), 1);
        dialog.CheckDlgButton(IDC_WATERPAR_SOU[6], 1);
        dialog.CheckDlgButton(IDC_WATERPAR_OUTFLOW, 0);
        dialog.pressbutton(IDOK);
    };
    w.window.command(ID_INPUT_WATERPARAMETERS);
    EXPECT_EQ(blockcorr[1], 0);
    EXPECT_EQ(blockcorr[3], 1);
    EXPECT_EQ(scheme[2], 0);
    EXPECT_EQ(scheme[4], 2);
    EXPECT_EQ(scheme[5], 1);
    EXPECT_EQ(scheme[6], 1);
    EXPECT_EQ(optionE, 0);
    EXPECT_EQ(initarraysflag, 1);
}

// OK stores every field; the time step of a steady run comes back unchanged; the roughness
// field is the dialog's own and is shown again at the next opening.
TEST(WaterParameters, OkStoresTheFieldsAndAsksForArrays) {
    ParameterWindow w;
    timestep = 1e-20;
    rhiechowrelax = -0.5;
    w.host.user = [](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(IDC_WATERPAR_TIMESTEP), "1e-20");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_WATERPAR_RHIECHOW), "-0.5");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_WATERPAR_ROUGHNESS), "0");
        dialog.pressbutton(IDOK); // F 21 below 0: refused
        EXPECT_FALSE(dialog.ended());
        for (int e = 1; e <= 6; e++) {
            dialog.SetDlgItemText(IDC_WATERPAR_RELAX[e], std::to_string(0.1 * e));
            dialog.SetDlgItemText(IDC_WATERPAR_SWEEPS[e], std::to_string(10 + e));
        }
        dialog.SetDlgItemText(IDC_WATERPAR_RHIECHOW, "0.9");
        dialog.SetDlgItemText(IDC_WATERPAR_INNER, "7");
        dialog.SetDlgItemText(IDC_WATERPAR_TOTAL, "1234");
        dialog.SetDlgItemText(IDC_WATERPAR_ROUGHNESS, "0.25");
        dialog.pressbutton(IDOK);
    };
    w.window.command(ID_INPUT_WATERPARAMETERS);
    EXPECT_EQ(w.host.prompts, std::vector<std::string>{"Please enter a number between 0 and 1."});
    for (int e = 1; e <= 6; e++) {
        EXPECT_DOUBLE_EQ(relax[e], 0.1 * e);
        EXPECT_EQ(nsweeps[e], 10 + e);
    }
    EXPECT_EQ(timestep, 1e-20);
    EXPECT_EQ(rhiechowrelax, 0.9);
    EXPECT_EQ(InnerIter, 7);
    EXPECT_EQ(MaxIter, 1234);
    EXPECT_EQ(initarraysflag, 1);
    // The roughness field changes no bed roughness.
    const double bedroughness = ksbed;
    initarraysflag = 0;
    std::string shown;
    w.host.user = [&shown](CDialog& dialog) {
        shown = dialog.GetDlgItemText(IDC_WATERPAR_ROUGHNESS);
        dialog.pressbutton(IDCANCEL);
    };
    w.window.command(ID_INPUT_WATERPARAMETERS);
    EXPECT_EQ(shown, "0.25");
    EXPECT_EQ(ksbed, bedroughness);
    EXPECT_EQ(initarraysflag, 0);
}

TEST(WaterParameters, CancelChangesNothing) {
    ParameterWindow w;
    relax[1] = 0.7;
    blockcorr[1] = 4;
    const int requests = w.window.view.invalidations;
    w.host.user = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_WATERPAR_RELAX[1], "0.3");
        dialog.CheckDlgButton(IDC_WATERPAR_BLOCK[1], 1);
        dialog.pressbutton(IDCANCEL);
    };
    w.window.command(ID_INPUT_WATERPARAMETERS);
    EXPECT_EQ(relax[1], 0.7);
    EXPECT_EQ(blockcorr[1], 4);
    EXPECT_EQ(initarraysflag, 0);
    EXPECT_EQ(w.window.view.invalidations, requests);
}

// Before the control file has been read the values are not yet those of the project (and the
// reader would overwrite what OK stored): the dialogs do not open.
TEST(ParameterDialogs, WaitForTheProject) {
    for (UINT command : {ID_INPUT_WATERPARAMETERS, ID_INPUT_SEDIMENTPARAMETERS}) {
        ParameterWindow w;
        gridready = 0;
        w.window.command(command);
        EXPECT_TRUE(w.host.dialogs.empty());
        EXPECT_NE(get_statustext().find("not done: the project is still being read"),
                  std::string::npos)
            << get_statustext();
    }
}

// Sediment data: OK reads the fall velocities, then the inflow concentrations, then the sizes,
// each from row 1 to row 7.
TEST(SedimentParameters, OkChecksTheFieldsInTheOrderOfTheExchange) {
    ParameterWindow w;
    std::vector<int> expected;
    for (const int* ids : {IDC_SEDIDATA_FALL, IDC_SEDIDATA_INFLOW, IDC_SEDIDATA_SIZE}) {
        for (int row = 1; row <= 7; row++) {
            expected.push_back(ids[row]);
        }
    }
    std::vector<int> refused;
    w.host.user = [&](CDialog& dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "Sediment data");
        for (int id : expected) {
            dialog.SetDlgItemText(id, "1,5");
        }
        refused = refusedfields(dialog, expected, 30);
    };
    w.window.command(ID_INPUT_SEDIMENTPARAMETERS);
    EXPECT_EQ(refused, expected);
    EXPECT_EQ(w.host.prompts, std::vector<std::string>(expected.size(), "Please enter a number."));
}

// Only the rows of existing sizes are shown and stored; sizes above seven keep their values.
TEST(SedimentParameters, RowsOfTheExistingSizes) {
    for (int sizes : {1, 3, 10}) {
        SCOPED_TRACE(sizes);
        ParameterWindow w;
        nsizes = sizes;
        for (int n = 1; n <= 10; n++) {
            diameter[n] = 0.001 * n;
            fallvelocity[n] = 0.01 * n;
            inflowconc[n] = 0.1 * n;
        }
        w.host.user = [sizes](CDialog& dialog) {
            for (int row = 1; row <= 7; row++) {
                const bool shown = row <= sizes;
                EXPECT_EQ(std::stod(dialog.GetDlgItemText(IDC_SEDIDATA_SIZE[row])),
                          shown ? 0.001 * row : 0.0);
                // Shown with 15 significant digits.
                EXPECT_DOUBLE_EQ(std::stod(dialog.GetDlgItemText(IDC_SEDIDATA_INFLOW[row])),
                                 shown ? 0.1 * row : 0.0);
                dialog.SetDlgItemText(IDC_SEDIDATA_SIZE[row], "0.5");
                dialog.SetDlgItemText(IDC_SEDIDATA_FALL[row], "2");
                dialog.SetDlgItemText(IDC_SEDIDATA_INFLOW[row], "3");
            }
            dialog.pressbutton(IDOK);
        };
        w.window.command(ID_INPUT_SEDIMENTPARAMETERS);
        for (int n = 1; n <= 10; n++) {
            const bool stored = n <= sizes && n <= 7;
            EXPECT_EQ(diameter[n], stored ? 0.5 : 0.001 * n) << n;
            EXPECT_EQ(fallvelocity[n], stored ? 2.0 : 0.01 * n) << n;
            EXPECT_EQ(inflowconc[n], stored ? 3.0 : 0.1 * n) << n;
        }
        EXPECT_TRUE(w.host.prompts.empty());
    }
}

// A size or fall velocity of zero or below has no meaning for a grain (the sediment formulas
// divide by both): OK refuses it in the rows of existing sizes, names the field, and stores
// nothing. The empty rows of missing sizes keep their 0; an inflow of 0 is no inflow.
TEST(SedimentParameters, SizesAndFallVelocitiesMustBePositive) {
    struct Case {
        int field;
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {IDC_SEDIDATA_SIZE[1], "0", true},     {IDC_SEDIDATA_SIZE[2], "-0.001", true},
        {IDC_SEDIDATA_FALL[1], "0", true},     {IDC_SEDIDATA_FALL[2], "-0.02", true},
        {IDC_SEDIDATA_SIZE[2], "1e-6", false}, {IDC_SEDIDATA_INFLOW[1], "0", false},
        {IDC_SEDIDATA_SIZE[3], "0", false}, // no third size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        ParameterWindow w;
        nsizes = 2;
        for (int n = 1; n <= 2; n++) {
            diameter[n] = 0.001 / n;
            fallvelocity[n] = 0.05 / n;
            inflowconc[n] = 1.0;
        }
        int focus = 0;
        bool ended = false;
        w.host.user = [&](CDialog& dialog) {
            dialog.SetDlgItemText(c.field, c.text);
            dialog.pressbutton(IDOK);
            focus = dialog.focus;
            ended = dialog.ended();
            if (!ended) {
                dialog.pressbutton(IDCANCEL);
            }
        };
        w.window.command(ID_INPUT_SEDIMENTPARAMETERS);
        EXPECT_EQ(ended, !c.refused);
        if (c.refused) {
            EXPECT_EQ(w.host.prompts,
                      std::vector<std::string>{"Please enter a number greater than 0."});
            EXPECT_EQ(focus, c.field);
            EXPECT_EQ(diameter[1], 0.001);
            EXPECT_EQ(diameter[2], 0.0005);
            EXPECT_EQ(fallvelocity[1], 0.05);
            EXPECT_EQ(fallvelocity[2], 0.025);
        } else {
            EXPECT_TRUE(w.host.prompts.empty());
        }
        for (int n = 1; n <= 2; n++) {
            EXPECT_GT(diameter[n], 0.0);
            EXPECT_GT(fallvelocity[n], 0.0);
        }
    }
}

TEST(SedimentParameters, CancelChangesNothing) {
    ParameterWindow w;
    diameter[1] = 0.002;
    w.host.user = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_SEDIDATA_SIZE[1], "0.5");
        dialog.pressbutton(IDCANCEL);
    };
    w.window.command(ID_INPUT_SEDIMENTPARAMETERS);
    EXPECT_EQ(diameter[1], 0.002);
}

// A parameter changed in the dialogs reaches control.new, and the file read as a control file
// gives the changed values back.
TEST(ParameterDialogs, EditedValuesSurviveControlNew) {
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
    read_fresh_control(
        "G 3 0 25 50 75 100\nW 1 50 1 1\nS 1 0.002 0.1\nK 3 0.5 0.5 0.5 0.2 0.5 0.5\n");
    gridready = 1;
    host.user = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_WATERPAR_RELAX[2], "0.35");
        dialog.SetDlgItemText(IDC_WATERPAR_TOTAL, "777");
        dialog.CheckDlgButton(IDC_WATERPAR_SOU[1], 1);
        dialog.pressbutton(IDOK);
    };
    window.command(ID_INPUT_WATERPARAMETERS);
    host.user = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_SEDIDATA_SIZE[1], "0.0035");
        dialog.SetDlgItemText(IDC_SEDIDATA_FALL[1], "0.21");
        dialog.pressbutton(IDOK);
    };
    window.command(ID_INPUT_SEDIMENTPARAMETERS);
    window.command(ID_FILE_WRITECONTROL);
    ASSERT_TRUE(file_exists("control.new"));

    write_file("control", read_file("control.new"));
    clearpointers();
    kread();
    EXPECT_EQ(relax[2], 0.35);
    EXPECT_EQ(relax[4], 0.2);
    EXPECT_EQ(MaxIter, 777);
    EXPECT_EQ(scheme[1], 1);
    EXPECT_EQ(diameter[1], 0.0035);
    EXPECT_EQ(fallvelocity[1], 0.21);
}
