// The end dialog, the warning dialog and the data exchange of the dialogs.
#include "uitest.h"

#include "common/exitstatus.h"
#include "common/runstate.h"

#include <gtest/gtest.h>

#include <climits>

// Enter presses the default button, "Yes, quit now": the program ends at once with 0.
TEST(EndDialog, QuitNow) {
    ScriptedHost host;
    MainWindow window;
    writebusy = 1;
    host.user = [](CDialog& dialog) { dialog.pressbutton(dialog.defaultbutton()); };
    EXPECT_EXIT(window.command(ID_APP_EXIT),
                testing::ExitedWithCode(shell_status(ExitStatus::done)), "");
}

TEST(EndDialog, EscapeGoesBackToWork) {
    ScriptedHost host;
    MainWindow window;
    std::intptr_t result = 0;
    host.user = [&result](CDialog& dialog) {
        dialog.pressbutton(IDCANCEL);
        result = dialog.result();
    };
    const int requests = window.view.invalidations;
    window.command(ID_APP_EXIT);
    EXPECT_EQ(host.dialogs, std::vector<std::string>{"Do you really want to end the program?"});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(window.view.invalidations, requests);
}

// While a results file is being written the third button does nothing; pressed again after
// the write it ends the program.
TEST(EndDialog, QuitOnlyWhenNoResultsAreBeingWritten) {
    ScriptedHost host;
    MainWindow window;
    host.user = [](CDialog& dialog) {
        writebusy = 1;
        dialog.pressbutton(IDC_END_IFIDLE);
        EXPECT_FALSE(dialog.ended());
        writebusy = 0;
        dialog.pressbutton(IDC_END_IFIDLE);
    };
    EXPECT_EXIT(window.command(ID_APP_EXIT),
                testing::ExitedWithCode(shell_status(ExitStatus::done)), "");
}

TEST(EndDialog, QuitIfIdleStaysOpenDuringAWrite) {
    ScriptedHost host;
    MainWindow window;
    writebusy = 1;
    host.user = [](CDialog& dialog) { dialog.pressbutton(IDC_END_IFIDLE); };
    window.command(ID_APP_EXIT);
    EXPECT_EQ(host.dialogs.size(), 1u);
}

// Ctrl+Shift+X ends the program without asking, also while results are being written.
TEST(EndDialog, QuickExit) {
    ScriptedHost host;
    MainWindow window;
    writebusy = 1;
    const UINT command = window.frame.translateaccelerator(FCONTROL | FSHIFT, 'X');
    EXPECT_EXIT(window.command(command), testing::ExitedWithCode(shell_status(ExitStatus::done)),
                "");
    EXPECT_TRUE(host.dialogs.empty());
}

// The warning shows the status text of the moment it was made; OK, Enter and Escape close it.
TEST(Warning, ShowsTheStatusText) {
    struct Case {
        bool enter;
        int button;
    };
    for (const Case c : {Case{false, IDOK}, Case{true, IDOK}, Case{false, IDCANCEL}}) {
        ScriptedHost host;
        set_statustext("Can not open koordina file");
        Cwarning warning;
        std::string shown;
        host.user = [&shown, c](CDialog& dialog) {
            set_statustext("changed by a calculation");
            shown = dialog.GetDlgItemText(IDC_WARNING_TEXT);
            dialog.pressbutton(c.enter ? dialog.defaultbutton() : c.button);
        };
        EXPECT_EQ(warning.DoModal(), c.button);
        EXPECT_EQ(shown, "Can not open koordina file");
        EXPECT_EQ(host.dialogs, std::vector<std::string>{"Warning/error message for NORUK"});
    }
}

namespace {
// A dialog of three fields with ranges, as the parameter dialogs have them.
class Fields : public CDialog {
  public:
    Fields() : CDialog(IDD_STARTUP) {}
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1, count);
        DDV_MinMaxInt(pDX, count, 1, 100);
        DDX_Text(pDX, 2, factor);
        DDV_MinMaxDouble(pDX, factor, 0.0, 1.5);
        DDX_Text(pDX, 3, sweeps);
        DDV_MinMaxUInt(pDX, sweeps, 1, 100000000);
        DDX_Text(pDX, 4, label);
        DDV_MaxChars(pDX, label, 5);
        DDX_Check(pDX, 5, ticked);
    }
    int count = 10;
    double factor = 0.8;
    unsigned int sweeps = 3;
    std::string label = "i2j3";
    int ticked = 1;
};
} // namespace

TEST(DataExchange, FieldsShowTheirValues) {
    ScriptedHost host;
    Fields fields;
    fields.factor = 0.1;
    fields.UpdateData(false);
    EXPECT_EQ(fields.GetDlgItemText(1), "10");
    EXPECT_EQ(fields.GetDlgItemText(2), "0.1");
    EXPECT_EQ(fields.GetDlgItemText(3), "3");
    EXPECT_EQ(fields.GetDlgItemText(4), "i2j3");
    EXPECT_EQ(fields.IsDlgButtonChecked(5), 1);
}

// The first field that fails keeps the dialog open with its prompt and takes the focus;
// nothing after it is read. Values are stored only once every field passes.
TEST(DataExchange, FirstFailingFieldIsReported) {
    struct Case {
        int field;
        const char* text;
        const char* prompt; // nullptr: accepted
    };
    const Case cases[] = {
        {1, "12", nullptr},
        {1, " 12 ", nullptr},
        {1, "", "Please enter an integer."},
        {1, "1.5", "Please enter an integer."},
        {1, "12a", "Please enter an integer."},
        {1, "99999999999", "Please enter an integer."},
        {1, "0", "Please enter an integer between 1 and 100."},
        {1, "101", "Please enter an integer between 1 and 100."},
        {2, "1e-1", nullptr},
        {2, "x", "Please enter a number."},
        {2, "2", "Please enter a number between 0 and 1.5."},
        {2, "nan", "Please enter a number."},
        {2, "-inf", "Please enter a number."},
        {2, "1e999", "Please enter a number."},
        {3, "-1", "Please enter a positive integer."},
        {3, "0", "Please enter an integer between 1 and 100000000."},
        {4, "i1000j100", "Please enter no more than 5 characters."},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        Fields fields;
        fields.OnInitDialog();
        fields.SetDlgItemText(c.field, c.text);
        fields.CheckDlgButton(5, 0);
        fields.pressbutton(IDOK);
        if (c.prompt == nullptr) {
            EXPECT_TRUE(fields.ended()) << c.text;
            EXPECT_TRUE(host.prompts.empty()) << c.text;
            EXPECT_EQ(fields.ticked, 0);
        } else {
            EXPECT_FALSE(fields.ended()) << c.text;
            EXPECT_EQ(host.prompts, std::vector<std::string>{c.prompt}) << c.text;
            EXPECT_EQ(fields.focus, c.field);
            EXPECT_EQ(fields.ticked, 1) << "a field after the failing one was read";
        }
    }
}

TEST(DataExchange, CancelChangesNothing) {
    ScriptedHost host;
    Fields fields;
    fields.OnInitDialog();
    fields.SetDlgItemText(1, "55");
    fields.pressbutton(IDCANCEL);
    EXPECT_TRUE(fields.ended());
    EXPECT_EQ(fields.result(), IDCANCEL);
    EXPECT_EQ(fields.count, 10);
}
