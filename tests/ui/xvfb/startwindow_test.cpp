// The program started on a small channel: its main window opens in the text view, and the
// canvas shows the residual lines and the colour legend.
#include "common/exitstatus.h"
#include "windowtest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

TEST(RealWindow, OpensOnTheTextView) {
    WindowTest test("channel");
    test.waitforbatch();
    test.action("repaint", [&] { test.document().UpdateAllViews(nullptr); });
    test.settle();
    Canvas canvas;
    test.capture(canvas, "textview");
    std::string title;
    test.action("frame title", [&] {
        title = std::string(dynamic_cast<wxFrame*>(test.frame().peer)->GetTitle().utf8_str());
    });
    test.run();

    EXPECT_EQ(title, "NORUK for Windows 1.1");
    ASSERT_GT(canvas.width, 400);
    ASSERT_GT(canvas.height, 400);
    // The colour legend: seven crisp horizontal lines from x = 10 to 50, warmest at the top.
    const COLORREF legend[] = {RGB(128, 0, 0),   RGB(255, 0, 0), RGB(255, 128, 128), RGB(0, 255, 0),
                               RGB(0, 255, 255), RGB(0, 0, 255), RGB(0, 0, 128)};
    for (int n = 0; n < 7; n++) {
        const int y = 300 + 10 * n;
        EXPECT_TRUE(canvas.matches(30, y, legend[n], 0))
            << "legend row " << n << " is " << colourname(canvas.at(30, y));
        EXPECT_FALSE(canvas.matches(30, y + 5, legend[n], 0)) << "legend row " << n;
    }
    // The residual lines are blue text from y = 50 down to the status lines.
    const CRect blue = canvas.extent(RGB(0, 0, 255), 60, CRect{0, 0, canvas.width, 290});
    EXPECT_GE(blue.top, 45);
    EXPECT_LE(blue.top, 60);
    EXPECT_LT(blue.bottom, 175);
    EXPECT_GT(blue.right, 150);
}

// A control file with an error ends the program with the reader's code, as noruk-batch ends;
// started from a desktop nobody reads standard error, so the same text is shown in a message
// box first (the harness answers it and prints it).
TEST(RealWindowDeathTest, ControlFileErrorShownBeforeTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowTest test("channel", {"W 1 40 inf 1.0"});
            test.waitfor(
                "the program ends", [] { return false; }, 60.0);
            test.run();
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
        "noruk: exit 1[^\n]*: Input error for W 1 in control.*\\(control, line 6\\)\n"
        "message box: \\[noruk: exit 1[^\n]*: Input error for W 1 in control.*"
        "\\(control, line 6\\)\\]");
}
