// Support of the window tests: a host that plays the user of the dialogs and keeps what the
// window painted, and the main window opened as the program's start-up opens it.
#pragma once

#include "ui/recordingdc.h"
#include "ui/ui.h"

#include <functional>
#include <string>
#include <vector>

// End code that runmodal returns when the user's script leaves the dialog open.
inline constexpr std::intptr_t DIALOG_LEFT_OPEN = -99;

class ScriptedHost : public UiHost {
  public:
    ScriptedHost() { setuihost(this); }
    ~ScriptedHost() override { setuihost(nullptr); }

    // Plays the user of the next dialogs: gets the dialog after its controls have been filled.
    std::function<void(CDialog&)> user;
    std::vector<std::string> dialogs; // titles of the dialogs shown
    std::vector<std::string> prompts; // validation prompts shown
    RecordingDC screen;               // where headless repaints go

    std::intptr_t runmodal(CDialog& dialog) override;
    void messagebox(const std::string& text) override { prompts.push_back(text); }
    bool createframe(CFrameWnd& frame, CView& view) override { return true; }
    CDC* headlessdc() override { return &screen; }
};

// The main window opened by the application object (document, frame and view), without the
// start-up check and the batch driver.
struct MainWindow {
    MainWindow();
    CFrameWnd& frame;
    CFlowappView& view;
    CFlowappDoc& document;
    // Sends a command as a menu item or an accelerator does.
    void command(UINT id) { frame.OnCmdMsg(id); }
    // Paints the view into a fresh recording context and returns it.
    RecordingDC paint();
    // Text and enabled state of a top-level entry of the menu bar.
    std::string entry(int position) const;
    bool entryenabled(int position) const;
};

// Names of the calls recorded so far (calllog).
std::vector<std::string> recorded();
