// The end dialog as the toolkit shows it: its question stands in the body as well as in the
// title, which a window manager may draw small or not at all, above the three buttons with
// their own texts; "No, cancel" leaves the program running.
#include "windowtest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(RealWindow, EndDialogAsksItsQuestion) {
    WindowTest test("channel");
    const std::string question = "Do you really want to end the program?";
    std::string title;
    std::vector<std::string> texts; // the static texts of the body
    int questionbottom = -1;        // lower edge of the question, pixels in the dialog
    std::vector<std::pair<std::string, int>> buttons; // text and upper edge
    bool shown = false;
    test.waitforbatch();
    test.menu(ID_APP_EXIT);
    test.waitfor("the dialog is open", [&] { return test.opendialog != nullptr; });
    test.action("read the dialog", [&] {
        title = std::string(test.opendialog->GetTitle().utf8_str());
        for (wxWindow* child : test.opendialog->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                const std::string text(label->GetLabel().utf8_str());
                texts.push_back(text);
                if (text == question) {
                    shown = label->IsShownOnScreen();
                    questionbottom = label->GetPosition().y + label->GetSize().y;
                }
            } else if (auto* button = dynamic_cast<wxButton*>(child)) {
                buttons.emplace_back(std::string(button->GetLabel().utf8_str()),
                                     button->GetPosition().y);
            }
        }
    });
    test.action("No, cancel", [&] { test.pressbutton(IDCANCEL); });
    test.waitfor("the dialog has closed", [&] { return test.opendialog == nullptr; });
    test.run();

    EXPECT_EQ(title, question);
    EXPECT_EQ(texts, std::vector<std::string>{question});
    EXPECT_TRUE(shown);
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<std::string> labels;
    for (const auto& [text, top] : buttons) {
        labels.push_back(text);
        EXPECT_GE(top, questionbottom) << text;
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"End only if results files are not being written",
                                                "No, cancel", "Yes, quit now"}));
}
