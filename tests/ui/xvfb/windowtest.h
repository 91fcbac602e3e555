// The window program run for real, in the test's own process, on an X server (Xvfb in CI):
// the program's own start-up (project check, batch driver, main window with the wxWidgets back
// end), then a list of steps that a timer walks through while the event loop runs, as a user
// would act: keys pressed over the canvas, menu items chosen, dialogs answered, and the canvas
// captured from the X server for pixel checks.
//
// Rules of a step: it must not block. A step that starts something (a key, a menu item that
// opens a dialog) only queues it; later steps wait for its effect. Under load a key or a
// queued command can take many ticks to arrive, so key(), menu() and settle() first wait until
// the toolkit has delivered and handled it. A step that waits returns
// false until it is done, and fails the test when its time runs out. Every test runs in a
// process of its own (ctest starts one per test), under `xvfb-run`; a watchdog ends a process
// that hangs, and failed wxWidgets checks count as test failures instead of opening a dialog.
#pragma once

#include "ui/ui.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class wxWindow;

// A picture of the canvas as the X server shows it: client pixels, x to the right, y
// downward, 8-bit red, green and blue.
class Canvas {
  public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // row by row, three bytes a pixel

    COLORREF at(int x, int y) const;
    // Whether a pixel is within the tolerance of the colour in each of its components.
    bool matches(int x, int y, COLORREF colour, int tolerance) const;
    // Pixels of the colour (within the tolerance).
    int count(COLORREF colour, int tolerance = 0) const;
    // The smallest rectangle (right and bottom exclusive) that holds every pixel of the colour
    // (inside the given rectangle, or anywhere when it is empty), or every pixel that is not
    // the background white; all 0 when there is none.
    CRect extent(COLORREF colour, int tolerance = 0, CRect within = {}) const;
    CRect drawnextent() const;
    // Writes the picture as a PNG file (to look at when a check fails).
    bool save(const std::string& path) const;
};

class WindowTest {
  public:
    // Lays out the project in a fresh directory, which becomes the working directory: the
    // files of examples/<example>, then each change applied to the control file (a line whose
    // first two words, such as "K 1", match a line of the file replaces it; any other line is
    // added at the end).
    explicit WindowTest(const std::string& example, const std::vector<std::string>& changes = {});
    // Goes back to the directory of the start and removes the project (kept when the test has
    // failed), once nothing writes into it: a flow computation still running is held first.
    ~WindowTest();
    WindowTest(const WindowTest&) = delete;
    WindowTest& operator=(const WindowTest&) = delete;

    const std::string& directory() const { return dir; }

    // ---- The step list ----
    // A step that runs once.
    void action(const std::string& name, std::function<void()> act);
    // A step that is asked at every tick until it says it is done; the test fails when it is
    // not done within the time.
    void waitfor(const std::string& name, std::function<bool()> done, double seconds = 30.0);

    // The batch driver has finished its step sequence (the grid and the first results exist).
    void waitforbatch(double seconds = 60.0);
    // Waits the time without any input, as a user who watches.
    void watch(const std::string& name, double seconds);
    // Waits without any input until the window's periodic refresh has run the given number of
    // times since this step began, then until the view has painted what the last of them asked
    // for and the X server shows it: "the window has looked again", however loaded the
    // machine. A wait whose point is that time passes (a run goes on) is watch().
    void lookagain(const std::string& name, int refreshes = 1);
    // A key pressed and released over the canvas (a wxWidgets key code and wxMOD_ flags), as
    // the keyboard sends it; the next step comes once the window has handled it.
    void key(int keycode, int modifiers = 0);
    // The drop-down that holds the menu item opens (so that the framework updates its items),
    // the item must be enabled, and it is chosen; the next step comes once the window has
    // handled the command.
    void menu(UINT id);
    // Waits until the toolkit has delivered and handled every input event and queued command
    // so far (the X server synced, no event pending in GTK or wxWidgets): for input that an
    // action sends itself (a mouse drag, a button pressed).
    void waitforinput(const std::string& what);
    // The input so far has been handled, the view has carried out every repaint asked for,
    // and the X server shows it.
    void settle();
    // The canvas as the X server shows it, after settle().
    void capture(Canvas& into, const std::string& name = "");

    // Replaces or adds control-file lines as the constructor does (for a project that a step
    // before the window has changed, such as a run of noruk-batch).
    void changecontrol(const std::vector<std::string>& changes);

    // Opens the program and walks the steps; returns when they are done, one has failed or
    // the time limit is reached (then the watchdog ends the process).
    void run(double limitseconds = 120.0);

    // ---- During the run ----
    CFrameWnd& frame();
    CFlowappView& view();
    CFlowappDoc& document();
    wxWindow* canvas();
    // Whether the menu item is enabled once its drop-down has opened.
    bool menuenabled(UINT id);

    // Dialogs: a message box is answered with OK and its text kept in messages; every other
    // dialog is shown, unless answer gives the code to end it with at once (wxID_NONE: show
    // it). A shown dialog is the open dialog until it closes; steps act on its controls,
    // found by their control ids.
    std::function<int(wxDialog&)> answer;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs; // titles of the dialogs shown or answered
    wxDialog* opendialog = nullptr;
    // Types the text into the field of the open dialog, ticks or clears a check box, presses a
    // button.
    void setfield(int id, const std::string& text);
    void setcheck(int id, bool checked);
    void pressbutton(int id);

  private:
    struct Step {
        std::string name;
        std::function<bool()> done;
        double seconds;
    };
    void tick();
    void finish();

    std::string dir;
    std::string previousdir;
    std::vector<Step> steps;
    std::size_t current = 0;
    double stepstart = -1.0;
    bool ticking = false;
    bool finished = false;
    bool programstarted = false; // the batch driver may write into the project directory
};

// The pixels of a window (its client area) as the X server shows it; a test failure when they
// cannot be read.
void capturewindow(wxWindow* window, Canvas& into);

// A colour, for messages.
std::string colourname(COLORREF colour);

// Pixels that differ between two pictures inside the rectangle.
int differences(const Canvas& a, const Canvas& b, CRect within);
// Text of a colour drawn inside the rectangle: its pixels (within the blending of text).
int pixelsof(const Canvas& canvas, COLORREF colour, CRect within);

// The texts that the text view draws, as the painter hands them to the device context.
std::vector<std::string> textviewtexts(CFlowappView& view);
// The texts of the view's screen paint in its current mode.
std::vector<std::string> paintedtexts(CFlowappView& view);
bool contains(const std::vector<std::string>& texts, const std::string& part);
