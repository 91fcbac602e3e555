// The harness of the real-window tests: the project directory, the program's start-up with
// the wxWidgets back end, the timer that walks the steps, the dialog hook, the failed-check
// handler, the watchdog and the canvas capture from the X server.
#include "windowtest.h"

#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/resultfile.h"
#include "ui/recordingdc.h"
#include "ui/wx/wxhost.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

// Xlib last: its macros (Status, None, Bool) clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace {
// Pause of the step timer after each tick, ms. The timer is armed anew once a tick has
// returned, not at a fixed rate: GLib dispatches only the ready sources of the highest priority,
// and GTK paints at a lower priority than a timer's. A step that captures the window can take
// longer than the interval under load; a timer at a fixed rate would then be due again at once
// after every tick, and the view's repaint (and wxWidgets' idle work, which handles the queued
// commands) would wait for a tick short enough, for ever if none comes. After each tick the loop
// has this pause to paint and to handle what is queued.
constexpr int TICK_MS = 50;
// Ticks that a settled picture waits after the last repaint, so that the X server shows it.
constexpr int SETTLE_TICKS = 3;
// Exit code of a process that the watchdog ends.
constexpr ExitStatus WATCHDOG_EXIT = static_cast<ExitStatus>(3);

double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

std::string utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

// ---- Watchdog: ends a process whose steps hang (a modal loop nobody answers, a lost event).

std::mutex watchmutex;
std::string watchedstep = "start-up";
std::atomic<bool> watchdone{false};

void setwatchedstep(const std::string& name) {
    std::lock_guard<std::mutex> lock(watchmutex);
    watchedstep = name;
}

void startwatchdog(double seconds) {
    std::thread([seconds] {
        const double deadline = now() + seconds;
        while (!watchdone.load()) {
            if (now() > deadline) {
                std::string step;
                {
                    std::lock_guard<std::mutex> lock(watchmutex);
                    step = watchedstep;
                }
                std::fprintf(stderr, "window test: still at step \"%s\" after %.0f s; ended\n",
                             step.c_str(), seconds);
                std::fflush(stderr);
                // The window may be the thing that hangs: no message box for this ending.
                set_exit_notice(nullptr);
                noruk_exit(WATCHDOG_EXIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();
}

// Debian's wxWidgets checks its own use: a failed check would open a modal dialog that no one
// answers. It counts as a failure of the test instead.
void checkfailed(const wxString& file, int line, const wxString& function,
                 const wxString& condition, const wxString& message) {
    ADD_FAILURE_AT(utf8(file).c_str(), line) << "wxWidgets check failed in " << utf8(function)
                                             << ": " << utf8(condition) << " " << utf8(message);
}

class DialogHook : public wxModalDialogHook {
  public:
    explicit DialogHook(WindowTest& test) : test(test) {}

  protected:
    int Enter(wxDialog* dialog) override {
        test.dialogs.push_back(utf8(dialog->GetTitle()));
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            test.messages.push_back(utf8(box->GetMessage()));
            // For a test of a box after which the program ends.
            std::fprintf(stderr, "message box: [%s]\n", test.messages.back().c_str());
            std::fflush(stderr);
            return wxID_OK;
        }
        if (test.answer) {
            const int code = test.answer(*dialog);
            if (code != wxID_NONE) {
                return code;
            }
        }
        test.opendialog = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (test.opendialog == dialog) {
            test.opendialog = nullptr;
        }
    }

  private:
    WindowTest& test;
};

// The control file of the working directory with the changes applied (changed_control).
void rewritecontrol(const std::vector<std::string>& changes) {
    write_file("control", changed_control(read_file("control"), changes));
}

// Whether the toolkit has delivered and handled every input event and queued command so far.
// The simulated keys and mouse events reach the X server on a connection of their own, which
// has been synced when they were sent; a round trip on the program's connection then brings
// every event that the server has made of them into the program's queue. They have been
// handled once neither GTK has an event left to dispatch nor wxWidgets a queued event (a menu
// command, a CallAfter) to process. A modal dialog that an event opens counts as handled once
// its own loop waits.
bool inputhandled() {
    XSync(wxGetX11Display(), False);
    const bool quiet = !wxTheApp->Pending() && !wxTheApp->HasPendingEvents();
    // Pending() takes down wxWidgets' idle callback to see whether GTK has nothing left; the
    // idle processing of the windows (deferred layout, destroyed dialogs) goes on.
    wxTheApp->WakeUpIdle();
    return quiet;
}

// The batch driver and the calculations write into the project directory by relative names
// (the log boogie, the results file every few iterations). A test may end while a run goes on;
// if the directory were left or removed under such a write, the writer could not create or
// rename its file and would end the process with exit code -3. Nothing writes any more once
// the batch driver has finished and no calculation runs, or once the three-dimensional flow
// computation (also the one inside a bed-change loop) holds in its pause (F 156 = 3; only the
// pause writes that status line). A run of another kind that does not end within the time
// keeps its directory: false.
bool projectquiet(double seconds) {
    constexpr auto POLL = std::chrono::milliseconds(20);
    PauseFlag = 3;
    const double deadline = now() + seconds;
    while (now() < deadline) {
        if (batch_end() != BatchEnd::running && !calculation_running() && writebusy == 0) {
            return true;
        }
        if (get_statustext() == "PauseFlag = 3") {
            return true;
        }
        std::this_thread::sleep_for(POLL);
    }
    return false;
}

wxFrame* framewindow(CFrameWnd& frame) {
    return dynamic_cast<wxFrame*>(frame.peer);
}

// The drop-down of the menu bar that holds the menu.
wxMenu* topmenu(wxMenu* menu) {
    while (menu->GetParent() != nullptr) {
        menu = menu->GetParent();
    }
    return menu;
}
} // namespace

// ---- Canvas ----

COLORREF Canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return RGB(255, 255, 255);
    }
    const std::size_t n = 3 * (static_cast<std::size_t>(y) * width + x);
    return RGB(rgb[n], rgb[n + 1], rgb[n + 2]);
}

bool Canvas::matches(int x, int y, COLORREF colour, int tolerance) const {
    const COLORREF pixel = at(x, y);
    return std::abs(GetRValue(pixel) - GetRValue(colour)) <= tolerance &&
           std::abs(GetGValue(pixel) - GetGValue(colour)) <= tolerance &&
           std::abs(GetBValue(pixel) - GetBValue(colour)) <= tolerance;
}

int Canvas::count(COLORREF colour, int tolerance) const {
    int found = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            found += matches(x, y, colour, tolerance) ? 1 : 0;
        }
    }
    return found;
}

namespace {
template <class Test> CRect extentof(const Canvas& canvas, Test test) {
    CRect box{canvas.width, canvas.height, 0, 0};
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            if (test(x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.right == 0 ? CRect{} : box;
}
} // namespace

CRect Canvas::extent(COLORREF colour, int tolerance, CRect within) const {
    if (within.right <= within.left) {
        within = CRect{0, 0, width, height};
    }
    return extentof(*this, [&](int x, int y) {
        return x >= within.left && x < within.right && y >= within.top && y < within.bottom &&
               matches(x, y, colour, tolerance);
    });
}

CRect Canvas::drawnextent() const {
    return extentof(*this, [&](int x, int y) { return at(x, y) != RGB(255, 255, 255); });
}

bool Canvas::save(const std::string& path) const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    wxImage image(width, height);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

std::string colourname(COLORREF colour) {
    char name[32];
    std::snprintf(name, sizeof name, "(%d, %d, %d)", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return name;
}

int differences(const Canvas& a, const Canvas& b, CRect within) {
    int found = 0;
    for (int y = within.top; y < within.bottom; y++) {
        for (int x = within.left; x < within.right; x++) {
            found += a.at(x, y) != b.at(x, y) ? 1 : 0;
        }
    }
    return found;
}

int pixelsof(const Canvas& canvas, COLORREF colour, CRect within) {
    int found = 0;
    for (int y = within.top; y < within.bottom; y++) {
        for (int x = within.left; x < within.right; x++) {
            found += canvas.matches(x, y, colour, 40) ? 1 : 0;
        }
    }
    return found;
}

std::vector<std::string> textviewtexts(CFlowappView& view) {
    RecordingDC dc;
    view.plottext(&dc);
    return dc.texts();
}

std::vector<std::string> paintedtexts(CFlowappView& view) {
    RecordingDC dc;
    view.OnDraw(&dc);
    return dc.texts();
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ---- The test ----

WindowTest::WindowTest(const std::string& example, const std::vector<std::string>& changes) {
    namespace fs = std::filesystem;
    previousdir = fs::current_path().string();
    char pattern[] = "/tmp/noruk-window-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "no temporary directory for the project";
        return;
    }
    dir = pattern;
    const fs::path source = fs::path(NORUK_SOURCE_DIR) / "examples" / example;
    // The example's files only: the example run of setup-and-run.sh leaves its directory run/
    // beside them.
    for (const fs::directory_entry& file : fs::directory_iterator(source)) {
        if (file.is_regular_file()) {
            fs::copy_file(file.path(), fs::path(dir) / file.path().filename());
        }
    }
    fs::current_path(dir);
    rewritecontrol(changes);
}

void WindowTest::changecontrol(const std::vector<std::string>& changes) {
    rewritecontrol(changes);
}

WindowTest::~WindowTest() {
    namespace fs = std::filesystem;
    if (programstarted && !projectquiet(60.0)) {
        std::fprintf(stderr, "window test: a run still writes into %s; it stays\n", dir.c_str());
        return;
    }
    std::error_code ignored;
    fs::current_path(previousdir, ignored);
    if (!dir.empty() && !::testing::Test::HasFailure()) {
        fs::remove_all(dir, ignored);
    }
}

void WindowTest::action(const std::string& name, std::function<void()> act) {
    steps.push_back({name,
                     [act = std::move(act)] {
                         act();
                         return true;
                     },
                     0.0});
}

void WindowTest::waitfor(const std::string& name, std::function<bool()> done, double seconds) {
    steps.push_back({name, std::move(done), seconds});
}

void WindowTest::waitforbatch(double seconds) {
    waitfor(
        "the batch driver finishes", [] { return batch_end() != BatchEnd::running; }, seconds);
    action("the batch driver has completed its steps",
           [] { EXPECT_EQ(batch_end(), BatchEnd::completed) << "see the log boogie"; });
}

void WindowTest::watch(const std::string& name, double seconds) {
    auto start = std::make_shared<double>(-1.0);
    waitfor(
        name,
        [start, seconds] {
            if (*start < 0.0) {
                *start = now();
            }
            return now() - *start >= seconds;
        },
        seconds + 10.0);
}

void WindowTest::lookagain(const std::string& name, int refreshes) {
    struct Look {
        long start = -1;
        int paints = -1; // the view's paints when the last refresh was seen, if it asked one
        bool seen = false;
    };
    auto look = std::make_shared<Look>();
    waitfor(
        name + ": the window refreshes",
        [look, refreshes] {
            if (look->start < 0) {
                look->start = theApp.refreshes;
            }
            return theApp.refreshes - look->start >= refreshes;
        },
        10.0 + 2.0 * refreshes);
    // The repaint that the refresh asked for may have run before this tick; one still to come
    // shows as an invalid view.
    waitfor(name + ": the view paints after it", [this, look] {
        if (!look->seen) {
            look->seen = true;
            look->paints = view().invalid ? view().paints : -1;
        }
        return look->paints < 0 || view().paints > look->paints;
    });
    settle();
}

void WindowTest::key(int keycode, int modifiers) {
    const std::string name =
        "key " + std::to_string(keycode) + " modifiers " + std::to_string(modifiers);
    action(name, [this, keycode, modifiers] {
        wxWindow* window = canvas();
        const wxSize size = window->GetClientSize();
        wxUIActionSimulator user;
        // Without a window manager the keyboard follows the pointer.
        user.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        user.Char(keycode, modifiers);
    });
    waitforinput(name);
}

bool WindowTest::menuenabled(UINT id) {
    wxFrame* window = framewindow(frame());
    wxMenu* holder = nullptr;
    wxMenuItem* item = window->GetMenuBar()->FindItem(wxmenuid(id), &holder);
    if (item == nullptr) {
        return false;
    }
    wxMenuEvent opening(wxEVT_MENU_OPEN, 0, topmenu(holder));
    window->ProcessWindowEvent(opening);
    return item->IsEnabled();
}

void WindowTest::menu(UINT id) {
    action("menu item " + std::to_string(id), [this, id] {
        wxFrame* window = framewindow(frame());
        wxMenuItem* item = window->GetMenuBar()->FindItem(wxmenuid(id));
        if (item == nullptr) {
            ADD_FAILURE() << "the menu bar has no item " << id;
            return;
        }
        if (!menuenabled(id)) {
            ADD_FAILURE() << "menu item " << id << " \"" << utf8(item->GetItemLabelText())
                          << "\" is disabled";
            return;
        }
        window->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxmenuid(id)));
    });
    waitforinput("menu item " + std::to_string(id));
}

void WindowTest::waitforinput(const std::string& what) {
    waitfor(what + " has been handled", inputhandled);
}

void WindowTest::settle() {
    // A repaint that the last input asks for is only known once the input has been handled.
    waitforinput("the input so far");
    auto calm = std::make_shared<int>(0);
    waitfor(
        "the view has repainted",
        [this, calm] {
            if (view().invalid) {
                *calm = 0;
                return false;
            }
            return ++*calm >= SETTLE_TICKS;
        },
        10.0);
}

void capturewindow(wxWindow* window, Canvas& into) {
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display to capture from";
    const int screen = DefaultScreen(display);
    // Only what lies on the screen can be read.
    const int width = std::min(size.x, DisplayWidth(display, screen) - origin.x);
    const int height = std::min(size.y, DisplayHeight(display, screen) - origin.y);
    XImage* image = width > 0 && height > 0
                        ? XGetImage(display, RootWindow(display, screen), origin.x, origin.y, width,
                                    height, AllPlanes, ZPixmap)
                        : nullptr;
    if (image == nullptr) {
        XCloseDisplay(display);
        FAIL() << "the window could not be read from the X server";
    }
    into.width = width;
    into.height = height;
    into.rgb.assign(3 * static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const std::size_t n = 3 * (static_cast<std::size_t>(y) * width + x);
            // A 24-bit true-colour screen: 8 bits each of red, green and blue.
            into.rgb[n] = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
            into.rgb[n + 1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
            into.rgb[n + 2] = static_cast<std::uint8_t>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
}

void WindowTest::capture(Canvas& into, const std::string& name) {
    action("capture " + name, [this, &into, name] {
        capturewindow(canvas(), into);
        if (!name.empty()) {
            into.save(previousdir + "/" + name + ".png");
        }
    });
}

CFrameWnd& WindowTest::frame() {
    return *theApp.m_pMainWnd;
}

CFlowappView& WindowTest::view() {
    return static_cast<CFlowappView&>(*frame().activeview);
}

CFlowappDoc& WindowTest::document() {
    return static_cast<CFlowappDoc&>(*frame().activedocument);
}

wxWindow* WindowTest::canvas() {
    return dynamic_cast<wxWindow*>(view().peer);
}

void WindowTest::setfield(int id, const std::string& text) {
    auto* field =
        opendialog != nullptr ? dynamic_cast<wxTextCtrl*>(opendialog->FindWindow(id)) : nullptr;
    ASSERT_NE(field, nullptr) << "no open dialog with the field " << id;
    field->SetValue(wxString::FromUTF8(text.c_str()));
}

void WindowTest::setcheck(int id, bool checked) {
    auto* box =
        opendialog != nullptr ? dynamic_cast<wxCheckBox*>(opendialog->FindWindow(id)) : nullptr;
    ASSERT_NE(box, nullptr) << "no open dialog with the check box " << id;
    box->SetValue(checked);
}

// The button is clicked with the mouse.
void WindowTest::pressbutton(int id) {
    auto* button =
        opendialog != nullptr ? dynamic_cast<wxButton*>(opendialog->FindWindow(id)) : nullptr;
    ASSERT_NE(button, nullptr) << "no open dialog with the button " << id;
    const wxSize size = button->GetClientSize();
    wxUIActionSimulator user;
    user.MouseMove(button->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    user.MouseClick();
}

void WindowTest::tick() {
    if (ticking) {
        return;
    }
    ticking = true;
    if (finished) {
        // A dialog still open is cancelled first; then the main loop ends.
        if (opendialog != nullptr) {
            opendialog->EndModal(wxID_CANCEL);
        } else if (wxEventLoopBase* loop = wxEventLoopBase::GetActive();
                   loop != nullptr && loop->IsMain()) {
            wxTheApp->ExitMainLoop();
        }
        ticking = false;
        return;
    }
    if (current >= steps.size()) {
        finish();
        ticking = false;
        return;
    }
    Step& step = steps[current];
    setwatchedstep(step.name);
    if (stepstart < 0.0) {
        stepstart = now();
    }
    if (step.done()) {
        current++;
        stepstart = -1.0;
    } else if (now() - stepstart > step.seconds) {
        ADD_FAILURE() << "step \"" << step.name << "\" not done within " << step.seconds << " s";
        finish();
    }
    if (::testing::Test::HasFatalFailure()) {
        finish();
    }
    ticking = false;
}

void WindowTest::finish() {
    finished = true;
    setwatchedstep("the end of the steps");
}

void WindowTest::run(double limitseconds) {
    static bool opened = false;
    ASSERT_FALSE(opened) << "one window test per process (ctest runs each in its own)";
    opened = true;
    wxSetAssertHandler(checkfailed);
    startwatchdog(limitseconds);

    static char programname[] = "noruk";
    static char* arguments[] = {programname, nullptr};
    static int argumentcount = 1;
    wxApp::SetInstance(new NorukApp);
    // The program's own start-up, nothing added: what the tests pass is what a user runs.
    ASSERT_TRUE(wxEntryStart(argumentcount, arguments)) << "no X display (run under xvfb-run)";
    DialogHook hook(*this);
    hook.Register();
    programstarted = true;
    ASSERT_TRUE(wxTheApp->CallOnInit()) << "the program did not start";

    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [this, &timer](wxTimerEvent&) {
        tick();
        timer.StartOnce(TICK_MS);
    });
    timer.StartOnce(TICK_MS);
    wxTheApp->OnRun();
    timer.Stop();
    hook.Unregister();
    watchdone = true;
    EXPECT_EQ(current, steps.size()) << "steps left undone";
}

// Every test program of the window ends here: the batch driver and the window may still hold
// threads and windows, so the process ends through the one process-end helper, with the
// result of the tests, instead of destroying them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    // The status of a test program, 0 or 1 as gtest gives it, not one of the program's.
    noruk_exit(static_cast<ExitStatus>(failed));
}
