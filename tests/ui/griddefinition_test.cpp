// The grid-definition commands of the Define menu: the coordinates of the picked grid point
// and the attraction functions of the elliptic generator, and the way both reach control.new.
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

namespace {
struct DefineWindow {
    DefineWindow() {
        EXPECT_TRUE(build_channel(straight_channel()));
        gridready = 1;
        plotmode = PLOT_GRIDEDITOR;
        nattract = 0;
    }
    ScriptedHost host;
    MainWindow window;
};

// What the attraction dialog showed.
struct Shown {
    std::string section, line, number, c1, c2, sectionlabel, linelabel;
};

Shown shownby(const CDialog& dialog) {
    return {dialog.GetDlgItemText(IDC_ATTRACT_SECTION),
            dialog.GetDlgItemText(IDC_ATTRACT_LINE),
            dialog.GetDlgItemText(IDC_ATTRACT_NUMBER),
            dialog.GetDlgItemText(IDC_ATTRACT_C1),
            dialog.GetDlgItemText(IDC_ATTRACT_C2),
            dialog.GetDlgItemText(IDC_ATTRACT_SECTIONLABEL),
            dialog.GetDlgItemText(IDC_ATTRACT_LINELABEL)};
}

// Runs an attraction command whose user types the given numbers (empty: keeps them) and
// presses the button; returns what the dialog showed.
Shown attract(DefineWindow& w, UINT command, const char* section, const char* line, const char* c1,
              const char* c2, int button = IDOK) {
    Shown shown;
    w.host.user = [&](CDialog& dialog) {
        shown = shownby(dialog);
        for (auto [id, text] :
             {std::pair{IDC_ATTRACT_SECTION, section}, std::pair{IDC_ATTRACT_LINE, line},
              std::pair{IDC_ATTRACT_C1, c1}, std::pair{IDC_ATTRACT_C2, c2}}) {
            if (*text != '\0') {
                dialog.SetDlgItemText(id, text);
            }
        }
        dialog.pressbutton(button);
    };
    w.window.command(command);
    return shown;
}
} // namespace

// Give coordinates shows the picked point with 15 significant digits and its label; OK
// writes the three fields back to the plan position and the bed level of that point only.
TEST(GiveCoordinates, ShowsAndWritesThePickedPoint) {
    DefineWindow w;
    hiti = 3;
    hitj = 2;
    xc[3][2] = 1234.56789012345678;
    zc[3][2][1] = -0.125;
    const double surface = zc[3][2][znumber];
    std::vector<std::string> shown;
    w.host.user = [&shown](CDialog& dialog) {
        for (int id :
             {IDC_COORDINATE_X, IDC_COORDINATE_Y, IDC_COORDINATE_Z, IDC_COORDINATE_POINT}) {
            shown.push_back(dialog.GetDlgItemText(id));
        }
        dialog.SetDlgItemText(IDC_COORDINATE_X, "5.5");
        dialog.SetDlgItemText(IDC_COORDINATE_Y, "-2");
        dialog.SetDlgItemText(IDC_COORDINATE_Z, "0.75");
        dialog.pressbutton(IDOK);
    };
    const int requests = w.window.view.invalidations;
    w.window.command(ID_DEFINE_COORDINATES);
    EXPECT_EQ(w.host.dialogs, std::vector<std::string>{"Give coordinates for point"});
    EXPECT_EQ(shown,
              (std::vector<std::string>{"1234.56789012346", "0.5", "-0.125", "point (3,2)"}));
    EXPECT_EQ(xc[3][2], 5.5);
    EXPECT_EQ(yc[3][2], -2.0);
    EXPECT_EQ(zc[3][2][1], 0.75);
    EXPECT_EQ(zc[3][2][znumber], surface);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);
}

// Without a picked point the fields show 0 and OK stores nothing; a label longer than 15
// characters refuses OK; Cancel stores nothing. Every case redraws.
TEST(GiveCoordinates, NothingStoredWithoutAPickOrOk) {
    DefineWindow w;
    struct Case {
        int hiti;
        const char* label; // typed into the label, nullptr: kept
        int button;
        const char* prompt;
    };
    const Case cases[] = {{0, nullptr, IDOK, nullptr},
                          {2, "point (1000,100)", IDOK, "Please enter no more than 15 characters."},
                          {2, nullptr, IDCANCEL, nullptr}};
    for (const Case& c : cases) {
        ScriptedHost host;
        hiti = c.hiti;
        hitj = 2;
        const double x = xc[2][2];
        std::string shownx;
        bool ended = false;
        host.user = [&](CDialog& dialog) {
            shownx = dialog.GetDlgItemText(IDC_COORDINATE_X);
            dialog.SetDlgItemText(IDC_COORDINATE_X, "77");
            if (c.label != nullptr) {
                dialog.SetDlgItemText(IDC_COORDINATE_POINT, c.label);
            }
            dialog.pressbutton(c.button);
            ended = dialog.ended();
        };
        const int requests = w.window.view.invalidations;
        w.window.command(ID_DEFINE_COORDINATES);
        EXPECT_EQ(xc[2][2], x) << c.hiti;
        EXPECT_EQ(ended, c.prompt == nullptr);
        if (c.prompt != nullptr) {
            EXPECT_EQ(host.prompts, std::vector<std::string>{c.prompt});
        }
        if (c.hiti == 0) {
            EXPECT_EQ(shownx, "0");
        }
        EXPECT_EQ(w.window.view.invalidations, requests + 1);
    }
}

// Text that is no finite number is refused in the coordinates, where a NaN or an infinity
// would reach the grid metric at the next implementation: the point keeps its place.
TEST(GiveCoordinates, RefusesTextThatIsNoNumber) {
    DefineWindow w;
    hiti = 3;
    hitj = 2;
    for (const char* text : {"nan", "inf", "-1e400"}) {
        const double x = xc[3][2];
        const double z = zc[3][2][1];
        ScriptedHost host;
        bool ended = true;
        host.user = [&](CDialog& dialog) {
            dialog.SetDlgItemText(IDC_COORDINATE_X, "5.5");
            dialog.SetDlgItemText(IDC_COORDINATE_Z, text);
            dialog.pressbutton(IDOK);
            ended = dialog.ended();
        };
        w.window.command(ID_DEFINE_COORDINATES);
        EXPECT_FALSE(ended) << text;
        EXPECT_EQ(host.prompts, std::vector<std::string>{"Please enter a number."}) << text;
        EXPECT_EQ(xc[3][2], x) << text;
        EXPECT_EQ(zc[3][2][1], z) << text;
    }
}

// The dialog of an empty list offers function number 1 with both coefficients 1; OK appends
// the record of the numbers as typed. Defining the function of the same cross-section again
// shows and replaces its coefficients; another cross-section number appends.
TEST(AttractionFunctions, DefineAndReplace) {
    DefineWindow w;
    hiti = 3;
    hitj = 4;
    attracttype = 9;
    Shown shown = attract(w, ID_DEFINE_ATTRACTSECTION, "", "", "2.5", "0.5");
    EXPECT_EQ(w.host.dialogs,
              std::vector<std::string>{"Define attraction functions for elliptic generation"});
    EXPECT_EQ(shown.section, "3");
    EXPECT_EQ(shown.line, "4");
    EXPECT_EQ(shown.number, "No.  1");
    EXPECT_EQ(shown.c1, "1");
    EXPECT_EQ(shown.c2, "1");
    EXPECT_EQ(shown.sectionlabel, "Cross-section no.");
    EXPECT_EQ(shown.linelabel, " ");
    EXPECT_EQ(attracttype, 2);
    ASSERT_EQ(nattract, 1);
    // A cross-section record keeps the j that the dialog showed.
    EXPECT_EQ(Attract[1].i, 3);
    EXPECT_EQ(Attract[1].j, 4);
    EXPECT_EQ(Attract[1].type, 2);
    EXPECT_EQ(Attract[1].c1, 2.5);
    EXPECT_EQ(Attract[1].c2, 0.5);

    hitj = 2; // same cross-section, another point on it
    shown = attract(w, ID_DEFINE_ATTRACTSECTION, "", "", "4", "");
    EXPECT_EQ(shown.number, "No.  1");
    EXPECT_EQ(shown.c1, "2.5");
    EXPECT_EQ(shown.c2, "0.5");
    ASSERT_EQ(nattract, 1);
    EXPECT_EQ(Attract[1].c1, 4.0);
    EXPECT_EQ(Attract[1].j, 2);

    // Another number typed: a record of its own, with the coefficients the dialog showed for
    // the picked point's cross-section.
    attract(w, ID_DEFINE_ATTRACTSECTION, "5", "", "", "");
    ASSERT_EQ(nattract, 2);
    EXPECT_EQ(Attract[2].i, 5);
    EXPECT_EQ(Attract[2].c1, 4.0);
    EXPECT_EQ(Attract[1].i, 3);
}

// The four commands, their types, keys and labels: the point types match on i and j, a
// longitudinal line on j alone.
TEST(AttractionFunctions, TypesAndKeys) {
    DefineWindow w;
    hiti = 3;
    hitj = 4;
    struct Case {
        UINT command;
        int type;
        const char* sectionlabel;
        const char* linelabel;
    };
    const Case cases[] = {
        {ID_DEFINE_ATTRACTSTREAM, 0, "Cross-section no.", "Long. section no."},
        {ID_DEFINE_ATTRACTCROSS, 1, "Cross-section no.", "Long. section no."},
        {ID_DEFINE_ATTRACTPROFILE, 3, " ", "Long. section no."},
    };
    for (const Case& c : cases) {
        const int count = nattract;
        Shown shown = attract(w, c.command, "", "", "3", "");
        EXPECT_EQ(shown.sectionlabel, c.sectionlabel);
        EXPECT_EQ(shown.linelabel, c.linelabel);
        ASSERT_EQ(nattract, count + 1);
        EXPECT_EQ(Attract[nattract].type, c.type);
    }
    // A longitudinal line matches on j: another i on it finds the record.
    hiti = 5;
    Shown shown = attract(w, ID_DEFINE_ATTRACTPROFILE, "", "", "", "", IDCANCEL);
    EXPECT_EQ(shown.c1, "3");
    EXPECT_EQ(shown.number, "No.  3");
    // A point function does not: it offers a new one.
    shown = attract(w, ID_DEFINE_ATTRACTSTREAM, "", "", "", "", IDCANCEL);
    EXPECT_EQ(shown.c1, "1");
    EXPECT_EQ(shown.number, "No.  4");
    EXPECT_EQ(nattract, 3);
}

// Two records of one key come only from the control file: the later one is shown and
// updated. Without a picked point OK stores nothing; every case redraws.
TEST(AttractionFunctions, LaterRecordAndNoPick) {
    DefineWindow w;
    nattract = 2;
    Attract[1] = {3, 1, 2, 7.0, 7.0};
    Attract[2] = {3, 5, 2, 8.0, 8.0};
    hiti = 3;
    hitj = 2;
    Shown shown = attract(w, ID_DEFINE_ATTRACTSECTION, "", "", "9", "");
    EXPECT_EQ(shown.c1, "8");
    EXPECT_EQ(shown.number, "No.  2");
    EXPECT_EQ(Attract[1].c1, 7.0);
    EXPECT_EQ(Attract[2].c1, 9.0);

    hiti = 0;
    const int requests = w.window.view.invalidations;
    attract(w, ID_DEFINE_ATTRACTSECTION, "4", "", "", "");
    EXPECT_EQ(nattract, 2);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);
    attract(w, ID_DEFINE_ATTRACTSECTION, "4", "", "", "", IDCANCEL);
    EXPECT_EQ(w.window.view.invalidations, requests + 2);
}

// The list holds 1999 functions: a new one beyond is refused with the warning of too many
// W 7 data sets; a function already listed is still replaced.
TEST(AttractionFunctions, FullListRefusesANewFunction) {
    DefineWindow w;
    nattract = ATTRACT_RECORDS;
    for (int n = 1; n <= ATTRACT_RECORDS; n++) {
        Attract[n] = {n, 1, 0, 1.0, 1.0};
    }
    hiti = 3;
    hitj = 2;
    std::vector<std::string> texts;
    w.host.user = [&texts](CDialog& dialog) {
        if (dialog.GetWindowText() == "Warning/error message for NORUK") {
            texts.push_back(dialog.GetDlgItemText(IDC_WARNING_TEXT));
        }
        dialog.pressbutton(IDOK);
    };
    w.window.command(ID_DEFINE_ATTRACTSECTION);
    EXPECT_EQ(nattract, ATTRACT_RECORDS);
    EXPECT_EQ(texts, std::vector<std::string>{"Error, too many W 7 data sets"});
    EXPECT_EQ(Attract[ATTRACT_RECORDS].i, ATTRACT_RECORDS);

    hitj = 1;
    attract(w, ID_DEFINE_ATTRACTSTREAM, "", "", "6", "");
    EXPECT_EQ(Attract[3].c1, 6.0);
    EXPECT_EQ(nattract, ATTRACT_RECORDS);
}

// NoMove points set with the mouse and attraction functions defined in the dialog reach
// control.new as W 6 and W 7 data sets, and read back as the same lists.
TEST(GridDefinition, ListsSurviveControlNew) {
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
    read_fresh_control("G 3 0 25 50 75 100\nW 1 50 1 1\n");
    gridready = 1;
    plotmode = PLOT_GRIDEDITOR;
    window.paint(); // the transform of the mouse
    window.command(ID_DEFINE_NOMOVE);
    for (auto [i, j] : {std::pair{2, 3}, std::pair{4, 4}}) {
        const CPoint p = grideditorpoint(xc[i][j], yc[i][j]);
        window.view.OnLButtonDown(0, {p.x, static_cast<int>(plotheight) + p.y});
    }
    ASSERT_EQ(nnomove, 2);
    hiti = 3;
    hitj = 2;
    host.user = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_ATTRACT_C1, "0.3");
        dialog.SetDlgItemText(IDC_ATTRACT_C2, "0.05");
        dialog.pressbutton(IDOK);
    };
    window.command(ID_DEFINE_ATTRACTPROFILE);
    window.command(ID_FILE_WRITECONTROL);

    write_file("control", read_file("control.new"));
    nnomove = 0;
    nattract = 0;
    clearpointers();
    kread();
    ASSERT_EQ(nnomove, 2);
    EXPECT_EQ(nomovei[1], 2);
    EXPECT_EQ(nomovej[1], 3);
    EXPECT_EQ(nomovei[2], 4);
    EXPECT_EQ(nomovej[2], 4);
    ASSERT_EQ(nattract, 1);
    EXPECT_EQ(Attract[1].type, 3);
    EXPECT_EQ(Attract[1].i, 3);
    EXPECT_EQ(Attract[1].j, 2);
    EXPECT_EQ(Attract[1].c1, 0.3);
    EXPECT_EQ(Attract[1].c2, 0.05);
}
