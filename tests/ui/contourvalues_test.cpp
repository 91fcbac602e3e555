// The contour values dialog (Scale > ContourLineValues) and View > Black lines: what the dialog
// shows, what OK makes of the fields and check boxes, and that Cancel changes nothing.
#include "uitest.h"

#include "common/control.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
const int FIELDS[7] = {IDC_CONTOUR_1, IDC_CONTOUR_2, IDC_CONTOUR_3, IDC_CONTOUR_4,
                       IDC_CONTOUR_5, IDC_CONTOUR_6, IDC_CONTOUR_7};

// The values of the last picture: automatic ones at 0.5, 1.0, .. 3.5.
void lastpicture() {
    contourmode = 0;
    for (int n = 0; n < 7; n++) {
        contourvalue[n] = 0.5 * (n + 1);
    }
}

struct Dialog {
    ScriptedHost host;
    MainWindow window;
    // Opens the dialog; the user sees its fields and acts.
    void open(std::function<void(CDialog&)> user) {
        host.user = std::move(user);
        window.command(ID_SCALE_CONTOURVALUES);
    }
};
} // namespace

// The fields show the stored values, the seventh at the top; OK without a change makes them
// the user's values, which then no longer follow the field.
TEST(ContourValues, OpensOnTheStoredValues) {
    Dialog dialog;
    lastpicture();
    std::vector<std::string> shown;
    int automatic = -1;
    int interpolate = -1;
    dialog.open([&](CDialog& d) {
        for (int id : FIELDS) {
            shown.push_back(d.GetDlgItemText(id));
        }
        automatic = d.IsDlgButtonChecked(IDC_CONTOUR_AUTOMATIC);
        interpolate = d.IsDlgButtonChecked(IDC_CONTOUR_INTERPOLATE);
        d.pressbutton(IDOK);
    });
    ASSERT_EQ(dialog.host.dialogs, std::vector<std::string>{"Contour line values"});
    EXPECT_EQ(shown, (std::vector<std::string>{"0.5", "1", "1.5", "2", "2.5", "3", "3.5"}));
    EXPECT_EQ(automatic, 0);
    EXPECT_EQ(interpolate, 0);
    EXPECT_EQ(contourmode, 7);
    EXPECT_DOUBLE_EQ(contourvalue[6], 3.5);
}

TEST(ContourValues, OkStoresWhatTheBoxesSay) {
    struct Case {
        const char* what;
        int mode; // contourmode before
        std::function<void(CDialog&)> user;
        int expectedmode;
        double expected[7];
    };
    const Case cases[] = {
        {"typed values",
         0,
         [](CDialog& d) {
             for (int n = 0; n < 7; n++) {
                 d.SetDlgItemText(FIELDS[n], std::to_string(10 * n - 5));
             }
         },
         7,
         {-5, 5, 15, 25, 35, 45, 55}},
        // The step is 0.16666666667 of the span, not a sixth.
        {"interpolated between 0 and 6",
         0,
         [](CDialog& d) {
             d.SetDlgItemText(IDC_CONTOUR_1, "0");
             d.SetDlgItemText(IDC_CONTOUR_4, "99");
             d.SetDlgItemText(IDC_CONTOUR_7, "6");
             d.CheckDlgButton(IDC_CONTOUR_INTERPOLATE, 1);
         },
         7,
         {0, 1.00000000002, 2.00000000004, 3.00000000006, 4.00000000008, 5.0000000001, 6}},
        {"automatic wins over interpolation",
         7,
         [](CDialog& d) {
             d.SetDlgItemText(IDC_CONTOUR_1, "100");
             d.CheckDlgButton(IDC_CONTOUR_AUTOMATIC, 1);
             d.CheckDlgButton(IDC_CONTOUR_INTERPOLATE, 1);
         },
         -1,
         {0.5, 1, 1.5, 2, 2.5, 3, 3.5}},
        {"more than seven values keep seven", 9, [](CDialog&) {}, 7, {0.5, 1, 1.5, 2, 2.5, 3, 3.5}},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        lastpicture();
        contourmode = c.mode;
        contourvalue[7] = 99.0;
        dialog.open([&](CDialog& d) {
            c.user(d);
            d.pressbutton(IDOK);
        });
        EXPECT_EQ(contourmode, c.expectedmode) << c.what;
        for (int n = 0; n < 7; n++) {
            EXPECT_NEAR(contourvalue[n], c.expected[n], 1e-14) << c.what << " " << n;
        }
        EXPECT_DOUBLE_EQ(contourvalue[7], 99.0) << c.what;
    }
}

// A negative count means automatic values: the box is ticked. Cancel changes nothing and the
// view is redrawn all the same.
TEST(ContourValues, CancelChangesNothingButRedraws) {
    Dialog dialog;
    lastpicture();
    contourmode = -1;
    int automatic = 0;
    const int invalidations = dialog.window.view.invalidations;
    dialog.open([&](CDialog& d) {
        automatic = d.IsDlgButtonChecked(IDC_CONTOUR_AUTOMATIC);
        d.SetDlgItemText(IDC_CONTOUR_1, "42");
        d.CheckDlgButton(IDC_CONTOUR_AUTOMATIC, 0);
        d.pressbutton(IDCANCEL);
    });
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(contourmode, -1);
    EXPECT_DOUBLE_EQ(contourvalue[0], 0.5);
    EXPECT_EQ(dialog.window.view.invalidations, invalidations + 1);
}

TEST(ContourValues, AFieldThatIsNoNumberKeepsTheDialogOpen) {
    Dialog dialog;
    lastpicture();
    bool ended = true;
    dialog.open([&](CDialog& d) {
        d.SetDlgItemText(IDC_CONTOUR_3, "1.5 m");
        d.pressbutton(IDOK);
        ended = d.ended();
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(dialog.host.prompts, std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(contourmode, 0);
}

TEST(ContourValues, BlackLinesSwitchAndRedraw) {
    ScriptedHost host;
    MainWindow window;
    for (int expected : {1, 0, 1}) {
        const int invalidations = window.view.invalidations;
        window.command(ID_VIEW_BLACKLINES);
        EXPECT_EQ(blacklines, expected);
        EXPECT_EQ(window.view.invalidations, invalidations + 1);
    }
}
